#pragma once

#include <QMetaObject>
#include <QObject>

class QQmlEngine;

// The application's objects that QML reads as singletons (the settings, the appearance, the
// icons...), held by each QML engine. Whoever makes an engine gives it the objects its screens
// read: the application's owner gives its own to the engine of the windows, a test gives its own
// to the engine it builds. A singleton's factory, and a QML-made object that needs one of them,
// take the one their engine holds; nothing is found through a static.
namespace Ilvaren::ObjetsQml {

// From now on `objet` is the engine's object of its class. It must outlive the engine.
void donner(QQmlEngine &moteur, QObject &objet);

// The engine's object of this class; null when it was given none.
QObject *objet(const QQmlEngine *moteur, const QMetaObject &classe);

// The engine's object of class T; the process ends with a message when it was given none, as a
// screen without its objects could only show something wrong.
template<class T>
T &de(const QQmlEngine *moteur)
{
    QObject *const trouve = objet(moteur, T::staticMetaObject);
    if (!trouve)
        qFatal("Ilvaren : le moteur QML n'a pas reçu d'objet %s", T::staticMetaObject.className());
    return *static_cast<T *>(trouve);
}

// The engine's object of this class for a QML-made object, found through the engine that made
// it, or through the window of an item, or through its parents; null when none can be found.
QObject *pour(const QObject *objetQml, const QMetaObject &classe);
template<class T>
T *pour(const QObject *objetQml)
{
    return static_cast<T *>(pour(objetQml, T::staticMetaObject));
}

} // namespace Ilvaren::ObjetsQml
