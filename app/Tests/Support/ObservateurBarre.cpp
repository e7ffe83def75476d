/*
 * Stands in for the tray watcher service on a named session-bus connection of its own and records
 * the name of each item that registers. It also offers helpers that read an item's properties and
 * decode its icon and tooltip structures. ObservateurEnFil registers the watcher on the calling
 * thread, then moves it to a thread of its own, so incoming calls are served while the test thread
 * waits. The mutex guards the list shared between those threads.
 */
#include "ObservateurBarre.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMutexLocker>
#include <QTest>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

namespace {
const QString serviceObservateur = u"org.kde.StatusNotifierWatcher"_s;
}

ObservateurBarre::ObservateurBarre()
    : m_connexion(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"observateur"_s))
{
}

ObservateurBarre::~ObservateurBarre()
{
    m_connexion.unregisterObject(u"/StatusNotifierWatcher"_s);
    m_connexion.unregisterService(serviceObservateur);
    QDBusConnection::disconnectFromBus(u"observateur"_s);
}

bool ObservateurBarre::enregistrer()
{
    return m_connexion.registerObject(u"/StatusNotifierWatcher"_s, this,
                                      QDBusConnection::ExportScriptableContents | QDBusConnection::ExportAllProperties)
        && m_connexion.registerService(serviceObservateur);
}

bool ObservateurBarre::lacherLeNom()
{
    return m_connexion.unregisterService(serviceObservateur);
}

bool ObservateurBarre::reprendreLeNom()
{
    return m_connexion.registerService(serviceObservateur);
}

QStringList ObservateurBarre::elements() const
{
    QMutexLocker verrou(&m_verrou);
    return m_elements;
}

QString ObservateurBarre::dernier() const
{
    const QStringList liste = elements();
    return liste.isEmpty() ? QString() : liste.constLast();
}

void ObservateurBarre::RegisterStatusNotifierItem(const QString &service)
{
    // An item that registers by object path sends a path and not a service, so the caller's unique
    // bus name, taken from the current message, is recorded instead.
    const QString nom = service.startsWith(u'/') ? message().service() : service;
    QMutexLocker verrou(&m_verrou);
    m_elements.append(nom);
}

ObservateurEnFil::ObservateurEnFil()
{
    m_enregistre = m_observateur->enregistrer();
    m_fil.start();
    // Registration happens before the move, while the object still belongs to the constructing
    // thread.
    m_observateur->moveToThread(&m_fil);
}

ObservateurEnFil::~ObservateurEnFil()
{
    // Gone in its own thread, as QtDBus wants.
    QMetaObject::invokeMethod(m_observateur, [this] { delete m_observateur; }, Qt::BlockingQueuedConnection);
    m_fil.quit();
    m_fil.wait();
}

QVariant proprieteBarre(ObservateurBarre &observateur, const QString &nom)
{
    // Asks the most recently registered item for the property.
    QDBusMessage appel = QDBusMessage::createMethodCall(observateur.dernier(), u"/StatusNotifierItem"_s,
                                                        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    appel << u"org.kde.StatusNotifierItem"_s << nom;
    QDBusPendingCallWatcher attente(observateur.connexion().asyncCall(appel));
    if (!QTest::qWaitFor([&] { return attente.isFinished(); }, 5000) || attente.isError())
        return {};
    return attente.reply().arguments().value(0).value<QDBusVariant>().variant();
}

QList<ImageBarre> imagesBarre(const QDBusArgument &argument)
{
    QList<ImageBarre> liste;
    argument.beginArray();
    while (!argument.atEnd()) {
        ImageBarre image;
        argument.beginStructure();
        argument >> image.largeur >> image.hauteur >> image.octets;
        argument.endStructure();
        liste.append(image);
    }
    argument.endArray();
    return liste;
}

QString titreInfobulle(const QDBusArgument &argument)
{
    QString icone;
    QString titre;
    QString texte;
    argument.beginStructure();
    argument >> icone;
    // The icon pixmaps lie between the icon name and the title; they are read only to move past
    // them to the title.
    imagesBarre(argument);
    argument >> titre >> texte;
    argument.endStructure();
    return titre;
}

} // namespace Ilvaren::Tests
