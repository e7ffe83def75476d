#include "CentreFactice.h"
#include "Finir.h"
#include "Notifications.h"
#include "ServeurNotificationsTest.h"
#include "SupportApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tests::ServeurNotificationsTest;

namespace {

StatutNotifications statut(SystemeReel &systeme)
{
    return Tessolin::Tests::finir(systeme.statut()).valeur.value_or(
        StatutNotifications::nonDetermine);
}

// Adds and answers the failure's description, or nothing when it went through.
std::optional<QString> ajouter(SystemeReel &systeme, const RequeteNotification &requete)
{
    std::optional<QString> echec;
    auto tache = [](SystemeReel *s, RequeteNotification r, std::optional<QString> *e) -> QCoro::Task<> {
        try {
            co_await s->ajouter(std::move(r));
        } catch (const ErreurNotification &erreur) {
            *e = erreur.description();
        }
    };
    if (!Tessolin::Tests::finir(tache(&systeme, requete, &echec)))
        return u"pas de réponse"_s;
    return echec;
}

} // namespace

class TestSystemeReel : public QObject
{
    Q_OBJECT

    // What the systems journal: no click or closing that cannot be followed.
    QStringList m_journal;
    const std::function<void(const QString &)> journal = [this](const QString &ligne) { m_journal.append(ligne); };

private Q_SLOTS:
    void cleanup() { QCOMPARE(m_journal, QStringList()); }

    void busPrive()
    {
        // The session bus of this process is its own, not the one of whoever runs the tests.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), Tests::busPrive());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s));
    }

    void sansServeur()
    {
        SystemeReel systeme(QDBusConnection::sessionBus(), ModeLancement::normal(), journal);
        QCOMPARE(statut(systeme), StatutNotifications::aucunServeur);
        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"T"_s, u"C"_s}), u"aucun serveur de notifications"_s);

        // What the centre journals then: its own words, not those of a refusal.
        auto lignes = std::make_shared<QStringList>();
        CentreSysteme centre(
            std::make_shared<SystemeReel>(QDBusConnection::sessionBus(), ModeLancement::normal(), journal),
            [lignes](const QString &ligne) { lignes->append(ligne); }, Tests::sansClic(), ModeLancement::deTest());
        centre.envoyer(u"T"_s, u"C"_s, u"verEdur.a"_s);
        QVERIFY(Tessolin::Tests::finir(std::move(*centre.derniereTache)));
        QCOMPARE(*lignes, QStringList{u"Notification « verEdur.a » non envoyée : aucun serveur de notifications"_s});

        bool puis = false;
        centre.demanderAutorisation([&puis] { puis = true; });
        QTRY_VERIFY_WITH_TIMEOUT(puis, 10000);
        QCOMPARE(lignes->last(), u"Notifications : demande d'accord en échec (aucun serveur de notifications)"_s);
    }

    void sousTest()
    {
        // Under a test run nothing goes to the bus, even with a server there.
        ServeurNotificationsTest serveur;
        QVERIFY(serveur.enregistrer());
        SystemeReel systeme(QDBusConnection::sessionBus(), ModeLancement::deTest(), journal);
        QCOMPARE(statut(systeme), StatutNotifications::refuse);
        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"T"_s, u"C"_s}), std::nullopt);
        QVERIFY(serveur.envois.isEmpty());
    }

    void envoiRemplacementRetrait()
    {
        ServeurNotificationsTest serveur;
        QVERIFY(serveur.enregistrer());
        SystemeReel systeme(QDBusConnection::sessionBus(), ModeLancement::normal(), journal);
        QCOMPARE(statut(systeme), StatutNotifications::autorise);

        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"Mise à jour disponible"_s, u"Alpha : 1.0 → 2.0"_s}), std::nullopt);
        QCOMPARE(serveur.envois.size(), 1);
        const auto envoi = serveur.envois.constFirst();
        QCOMPARE(envoi.application, u"Ilvaren"_s);
        QCOMPARE(envoi.remplace, 0u);
        QCOMPARE(envoi.titre, u"Mise à jour disponible"_s);
        QCOMPARE(envoi.corps, u"Alpha : 1.0 → 2.0"_s);
        QVERIFY(envoi.actions.contains(u"default"_s));
        QCOMPARE(envoi.indications.value(u"desktop-entry"_s), u"com.oranthe.ilvaren"_s);
        QCOMPARE(envoi.delai, -1);

        // The same identifier again replaces what the server shows for it; another one does not.
        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"T"_s, u"2"_s}), std::nullopt);
        QCOMPARE(ajouter(systeme, {u"verEdur.b"_s, u"T"_s, u"3"_s}), std::nullopt);
        QCOMPARE(serveur.envois.size(), 3);
        QCOMPARE(serveur.envois[1].remplace, envoi.id);
        QCOMPARE(serveur.envois[2].remplace, 0u);

        systeme.retirer(u"verEdur.a"_s);
        QTRY_COMPARE(serveur.retraits, QList<uint>{envoi.id});
        // Gone from the server: a new send starts afresh, and withdrawing twice sends nothing more.
        systeme.retirer(u"verEdur.a"_s);
        systeme.retirer(u"jamais.envoyee"_s);
        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"T"_s, u"4"_s}), std::nullopt);
        QCOMPARE(serveur.envois.last().remplace, 0u);
        QCOMPARE(serveur.retraits, QList<uint>{envoi.id});
    }

    void balisage_data()
    {
        QTest::addColumn<QStringList>("capacites");
        QTest::addColumn<QString>("corps");
        const QString nom = u"<b>Alpha</b> & <a href=\"http://x\">Beta</a>: 1.0 → 2.0"_s;
        QTest::newRow("sans balisage") << QStringList{u"body"_s} << nom;
        QTest::newRow("avec balisage") << QStringList{u"body"_s, u"body-markup"_s}
                                       << u"&lt;b&gt;Alpha&lt;/b&gt; &amp; &lt;a href=&quot;http://x&quot;&gt;Beta&lt;/a&gt;: "
                                          "1.0 → 2.0"_s;
    }

    void balisage()
    {
        QFETCH(QStringList, capacites);
        QFETCH(QString, corps);
        ServeurNotificationsTest serveur(capacites);
        QVERIFY(serveur.enregistrer());
        SystemeReel systeme(QDBusConnection::sessionBus(), ModeLancement::normal(), journal);
        const QString titre = u"2 updates available"_s;
        QCOMPARE(ajouter(systeme, {u"verEdur.plusieurs"_s, titre,
                                   u"<b>Alpha</b> & <a href=\"http://x\">Beta</a>: 1.0 → 2.0"_s}),
                 std::nullopt);
        QCOMPARE(serveur.envois.size(), 1);
        QCOMPARE(serveur.envois[0].corps, corps);
        QCOMPARE(serveur.envois[0].titre, titre);
    }

    void clics()
    {
        ServeurNotificationsTest serveur;
        QVERIFY(serveur.enregistrer());
        SystemeReel systeme(QDBusConnection::sessionBus(), ModeLancement::normal(), journal);
        // As the centre's installation does, outside a test run.
        int principale = 0;
        int propre = 0;
        const DelegueNotifications delegue([&principale] { ++principale; }, [&propre] { ++propre; });
        QStringList cliquees;
        systeme.auClic = [&](const QString &id) {
            cliquees.append(id);
            delegue.recevoir(id);
        };

        QCOMPARE(ajouter(systeme, {u"ilvaren.miseAJour"_s, u"T"_s, u"C"_s}), std::nullopt);
        QCOMPARE(ajouter(systeme, {u"verEdur.a"_s, u"T"_s, u"C"_s}), std::nullopt);
        const uint propreId = serveur.envois[0].id;
        const uint appId = serveur.envois[1].id;

        serveur.cliquer(appId);
        QTRY_COMPARE(principale, 1);
        serveur.cliquer(propreId);
        QTRY_COMPARE(propre, 1);

        // Another button, or a notification of another application: no click of ours.
        serveur.cliquer(appId, u"autre"_s);
        serveur.cliquer(appId + 100);
        // Only the server's owner is heard: the same signal from another connection is not.
        QDBusConnection intrus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"intrus"_s);
        intrus.send(QDBusMessage::createSignal(u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s,
                                               u"ActionInvoked"_s)
                    << appId << u"default"_s);
        // Answered after the daemon has routed the signal above: it cannot come after the last click.
        QVERIFY(intrus.interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s));
        // A last click of the server proves the ones before it were all delivered.
        serveur.cliquer(propreId);
        QTRY_COMPARE(propre, 2);
        QCOMPARE(principale, 1);
        QCOMPARE(cliquees, (QStringList{u"verEdur.a"_s, u"ilvaren.miseAJour"_s, u"ilvaren.miseAJour"_s}));

        QDBusConnection::disconnectFromBus(u"intrus"_s);
    }

    // The centre's installation routes the clicks on what it sends, outside a test run; in this
    // one it leaves them alone.
    void installation()
    {
        ServeurNotificationsTest serveur;
        QVERIFY(serveur.enregistrer());
        int principale = 0;
        int propre = 0;
        auto systeme = std::make_shared<SystemeReel>(QDBusConnection::sessionBus(), ModeLancement::normal(), journal);

        CentreSysteme enTest(systeme, [](const QString &) {}, Tests::sansClic(), ModeLancement::deTest());
        enTest.installer();
        QVERIFY(!systeme->auClic);

        CentreSysteme centre(systeme, [](const QString &ligne) { QFAIL(qPrintable(ligne)); },
                             DelegueNotifications([&principale] { ++principale; }, [&propre] { ++propre; }),
                             ModeLancement::normal());
        centre.installer();
        centre.envoyer(u"T"_s, u"C"_s, u"verEdur.a"_s);
        QVERIFY(Tessolin::Tests::finir(std::move(*centre.derniereTache)));
        centre.envoyer(u"T"_s, u"C"_s, u"ilvaren.miseAJour"_s);
        QVERIFY(Tessolin::Tests::finir(std::move(*centre.derniereTache)));
        QCOMPARE(serveur.envois.size(), 2);

        serveur.cliquer(serveur.envois[0].id);
        QTRY_COMPARE(principale, 1);
        serveur.cliquer(serveur.envois[1].id);
        QTRY_COMPARE(propre, 1);
        QCOMPARE(principale, 1);
    }
};

QTEST_MAIN(TestSystemeReel)
#include "tst_systemereel.moc"
