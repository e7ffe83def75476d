/*
 * Plays the notification server for a test. The constructor opens a session-bus connection of its
 * own under a name unique in the process. enregistrer exports the scriptable slots and signals at
 * the standard path and then claims the service name, and the destructor undoes both before it
 * drops the connection. Notify and CloseNotification record the application's requests in the
 * public lists, and CloseNotification and cliquer emit the signals a real server would send back.
 */
#include "ServeurNotificationsTest.h"

#include <QAtomicInt>

using namespace Qt::StringLiterals;

namespace Ilvaren::Tests {

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString chemin = u"/org/freedesktop/Notifications"_s;

// Each server gets its own connection name (…-0, then …-1), so two servers made in one process
// never share a connection. The atomic counter keeps the numbers distinct even across threads.
QString nouveauNomDeConnexion()
{
    static QAtomicInt compteur;
    return u"serveur-notifications-test-%1"_s.arg(compteur.fetchAndAddRelaxed(1));
}

} // namespace

ServeurNotificationsTest::ServeurNotificationsTest(QStringList capacites, QObject *parent)
    : QObject(parent)
    , m_nomConnexion(nouveauNomDeConnexion())
    , m_connexion(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_nomConnexion))
    , m_capacites(std::move(capacites))
{
}

ServeurNotificationsTest::~ServeurNotificationsTest()
{
    // Only a server that won the name gives it and its object back. The connection is closed in
    // every case.
    if (m_enregistre) {
        m_connexion.unregisterObject(chemin);
        m_connexion.unregisterService(service);
    }
    QDBusConnection::disconnectFromBus(m_nomConnexion);
}

bool ServeurNotificationsTest::enregistrer()
{
    if (!m_connexion.isConnected())
        return false;
    // The object is exported before the name is claimed, so it can already be reached when the
    // name appears. A failure here returns false without trying the name.
    if (!m_connexion.registerObject(chemin, this,
                                    QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return false;
    m_enregistre = m_connexion.registerService(service);
    return m_enregistre;
}

void ServeurNotificationsTest::cliquer(uint id, const QString &action)
{
    Q_EMIT ActionInvoked(id, action);
}

QStringList ServeurNotificationsTest::GetCapabilities()
{
    return m_capacites;
}

uint ServeurNotificationsTest::Notify(const QString &application, uint remplace, const QString &icone,
                                      const QString &titre, const QString &corps, const QStringList &actions,
                                      const QVariantMap &indications, int delai)
{
    // A non-zero `remplace` keeps the caller's number; otherwise numbers run 1, 2, 3… and are
    // never 0. Example: Notify with remplace 0, then 0, then 1 answers 1, 2, 1, and all three land
    // in `envois`.
    const uint id = remplace != 0 ? remplace : ++m_dernierId;
    envois.append({application, remplace, icone, titre, corps, actions, indications, delai, id});
    return id;
}

void ServeurNotificationsTest::CloseNotification(uint id)
{
    retraits.append(id);
    // The id is recorded before the signal is emitted, so a handler connected to
    // NotificationClosed already sees it in `retraits`.
    Q_EMIT NotificationClosed(id, 3);
}

QString ServeurNotificationsTest::GetServerInformation(QString &vendeur, QString &version, QString &versionSpec)
{
    vendeur = u"Ilvaren tests"_s;
    version = u"1"_s;
    versionSpec = u"1.2"_s;
    return u"serveur de test"_s;
}

} // namespace Ilvaren::Tests
