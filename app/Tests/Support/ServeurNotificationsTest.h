#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Ilvaren::Tests {

// A notification server (org.freedesktop.Notifications) that a test registers on its process's
// private session bus, through a connection of its own, to see what the application sends,
// withdraws and to click on what it showed.
class ServeurNotificationsTest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as received.
    struct Envoi {
        QString application;
        uint remplace = 0;
        QString icone;
        QString titre;
        QString corps;
        QStringList actions;
        QVariantMap indications;
        int delai = 0;
        // The number the server answered.
        uint id = 0;
    };

    // `capacites` is what GetCapabilities answers ("body-markup" among them or not).
    explicit ServeurNotificationsTest(QStringList capacites = {QStringLiteral("actions"), QStringLiteral("body")}, QObject *parent = nullptr);
    ~ServeurNotificationsTest() override;

    // Takes the service's name on the bus; false when another owner holds it.
    bool enregistrer();

    QList<Envoi> envois;
    // The numbers of CloseNotification calls, in order.
    QList<uint> retraits;

    // The user clicks notification `id`.
    void cliquer(uint id, const QString &action = QStringLiteral("default"));

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString &application, uint remplace, const QString &icone, const QString &titre,
                             const QString &corps, const QStringList &actions, const QVariantMap &indications,
                             int delai);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString &vendeur, QString &version, QString &versionSpec);

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString &action_key);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    QString m_nomConnexion;
    QDBusConnection m_connexion;
    QStringList m_capacites;
    uint m_dernierId = 0;
    bool m_enregistre = false;
};

} // namespace Ilvaren::Tests
