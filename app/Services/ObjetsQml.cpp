/*
 * Stores each object on a QML engine as a dynamic property keyed by class name, and finds it again
 * from an engine or by walking up from a QML-made object.
 */
#include "ObjetsQml.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace Ilvaren::ObjetsQml {

namespace {

QByteArray cle(const QMetaObject &classe)
{
    return QByteArrayLiteral("_ilvaren_") + classe.className();
}

} // namespace

void donner(QQmlEngine &moteur, QObject &objet)
{
    // The key comes from the object's most-derived class, so it is found only by asking for that
    // exact class, not a base class.
    moteur.setProperty(cle(*objet.metaObject()).constData(), QVariant::fromValue(&objet));
}

QObject *objet(const QQmlEngine *moteur, const QMetaObject &classe)
{
    if (!moteur)
        return nullptr;
    return moteur->property(cle(classe).constData()).value<QObject *>();
}

QObject *pour(const QObject *objetQml, const QMetaObject &classe)
{
    // The walk stops at the first level that yields an object; a null start returns null at once.
    for (const QObject *ici = objetQml; ici; ici = ici->parent()) {
        if (QObject *const trouve = objet(qmlEngine(ici), classe))
            return trouve;
        // A window's own content item was made by the window, which an engine may have made.
        if (const auto *const item = qobject_cast<const QQuickItem *>(ici); item && item->window()) {
            if (QObject *const trouve = objet(qmlEngine(item->window()), classe))
                return trouve;
        }
    }
    return nullptr;
}

} // namespace Ilvaren::ObjetsQml
