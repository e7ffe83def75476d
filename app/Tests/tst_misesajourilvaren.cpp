/*
 * Tests the application's self-update. It covers when the information dictionary and the launch
 * mode allow it, how the updater is started once and counts its changes, and how a controller
 * checks an appcast served over loopback TLS. Banc gathers a TLS test server, a temporary settings
 * file, a spying delegate, a clock set by the test, and the lists of results shown and pages
 * opened; its fabriquer builds and starts a controller from them. DelegueEspion records each
 * delegate call as a line of text, so order and arguments compare as one list. Further tests cover
 * the notification reminder, its wording in each language and its withdrawal, the schedule of
 * checks, and the settings kept across controllers.
 */
#include "ApplicationFactice.h"
#include "CentreFactice.h"
#include "Finir.h"
#include "InfosBundle.h"
#include "MaisonDeTest.h"
#include "MisesAJourIlvaren.h"
#include "ReseauDeTest.h"
#include "ReseauFactice.h"
#include "ServeurHttpTest.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Ilvaren;
using Tessolin::Tests::ReponseHttp;
using Tessolin::Tests::ServeurHttpTest;
using Ilvaren::Tests::CentreFactice;

Q_DECLARE_METATYPE(std::optional<QVariantMap>)
Q_DECLARE_METATYPE(Ilvaren::Language)

namespace {

// 32 bytes, 31 and 33, in base64.
const QString cle32 = QString::fromLatin1(QByteArray(32, 'k').toBase64());
// Each key encodes to 44 base64 characters: 32 bytes end in one '=', 31 bytes in two and 33 bytes
// in none, so only the decoded length tells them apart.
const QString cle31 = QString::fromLatin1(QByteArray(31, 'k').toBase64());
const QString cle33 = QString::fromLatin1(QByteArray(33, 'k').toBase64());

// An invalid QVariant leaves its key out of the dictionary, which is how the rows test a missing
// key or a missing feed. The build number is always 120.
QVariantMap infos(const QVariant &cle, const QVariant &flux)
{
    QVariantMap dictionnaire{{u"CFBundleVersion"_s, u"120"_s}};
    if (cle.isValid())
        dictionnaire.insert(u"SUPublicEDKey"_s, cle);
    if (flux.isValid())
        dictionnaire.insert(u"SUFeedURL"_s, flux);
    return dictionnaire;
}

// A minimal RSS appcast with a single item. The link element is written only when a link is given,
// and an empty short version still writes an empty element.
QByteArray appcast(const QByteArray &version, const QByteArray &court, const QByteArray &lien = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\"><channel>"
           "<item><sparkle:version>"_ba
        + version + "</sparkle:version><sparkle:shortVersionString>"_ba + court
        + "</sparkle:shortVersionString>"_ba + (lien.isEmpty() ? QByteArray() : "<link>"_ba + lien + "</link>"_ba)
        + "</item></channel></rss>"_ba;
}

// What the updater told its delegate, in order.
class DelegueEspion : public DeleguePiloteMisesAJour
{
public:
    // The answer to supportsGentleScheduledUpdateReminders. Setting it to false makes a scheduled
    // find show as the driver's own.
    bool rappels = true;
    QStringList appels;

    bool supportsGentleScheduledUpdateReminders() const override { return rappels; }
    void standardUserDriverWillHandleShowingUpdate(bool montree, const MiseAJourIlvaren &miseAJour,
                                                   bool demandee) override
    {
        // Recorded as montrer, then the displayed version, then pilote or rappel from montree,
        // then demandée or planifiée.
        appels.append(u"montrer %1 %2 %3"_s.arg(miseAJour.affichage, montree ? u"pilote"_s : u"rappel"_s,
                                                 demandee ? u"demandée"_s : u"planifiée"_s));
    }
    void standardUserDriverDidReceiveUserAttention(const MiseAJourIlvaren &miseAJour) override
    {
        appels.append(u"attention "_s + miseAJour.affichage);
    }
    void standardUserDriverWillFinishUpdateSession() override { appels.append(u"fin"_s); }
};

// An updater over a loopback TLS server that serves `/appcast.xml`, with a clock of its own.
struct Banc {
    // Declared before controleur, so it is destroyed after the controller that sends it requests.
    ServeurHttpTest serveur{ServeurHttpTest::Mode::tls};
    QTemporaryDir dossier;
    // Relies on dossier being built first, which declaration order ensures.
    QSettings reglages{dossier.filePath(u"reglages.ini"_s), QSettings::IniFormat};
    DelegueEspion delegue;
    // The controller reads the time only through this field, so a test moves time by changing it.
    QDateTime maintenant = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    QList<IssueVerification> montrees;
    QList<QUrl> ouvertes;
    std::unique_ptr<ControleurMisesAJour> controleur;

    // By default the installed build is 120 and the first delay is one minute. The tests that want
    // a scheduled check shorten that delay to 1 ms.
    void fabriquer(const QString &flux, const QString &versionInstallee = u"120"_s,
                   std::chrono::milliseconds premierDelai = std::chrono::minutes(1))
    {
        ControleurMisesAJour::Configuration configuration;
        configuration.premierDelai = premierDelai;
        configuration.flux = flux;
        configuration.versionInstallee = versionInstallee;
        // This network sends Ilvaren as its user agent, which verificationDemandee checks on the
        // server's side.
        configuration.reseau = std::make_shared<Tessolin::Tests::ReseauDeTest>(u"Ilvaren"_s);
        configuration.reglages = &reglages;
        configuration.maintenant = [this] { return maintenant; };
        configuration.ouvrir = [this](const QUrl &adresse) { ouvertes.append(adresse); };
        controleur = std::make_unique<ControleurMisesAJour>(std::move(configuration), &delegue);
        // Set before demarrer, so no result can be shown before the list records it.
        controleur->montrer = [this](const IssueVerification &issue) { montrees.append(issue); };
        controleur->demarrer();
    }

    QString flux() const { return serveur.url(u"/appcast.xml"_s).toString(); }

    // A check that has to wait for the network cannot be started again meanwhile.
    void verifierEtAttendre(bool reseau = true)
    {
        QVERIFY(controleur->canCheckForUpdates());
        controleur->checkForUpdates();
        // A check that never reaches the network, such as one on a refused http address, is
        // already over at this point.
        QCOMPARE(controleur->canCheckForUpdates(), !reseau);
        QVERIFY(controleur->derniereTache);
        // finir runs the check's task to its end and must report success.
        QVERIFY(Tessolin::Tests::finir(std::move(*controleur->derniereTache)));
        QVERIFY(controleur->canCheckForUpdates());
    }
};

} // namespace

class TestMisesAJourIlvaren : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The test authority must be trusted before any TLS request to the loopback server.
    void initTestCase() { Tessolin::Tests::faireConfianceAutoriteDeTest(); }

    void disponible_data()
    {
        QTest::addColumn<std::optional<QVariantMap>>("dictionnaire");
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("aPart");
        QTest::addColumn<bool>("attendu");

        const QString https = u"https://mises-a-jour.exemple/appcast.xml"_s;
        QTest::newRow("complet") << std::optional(infos(cle32, https)) << false << false << true;
        QTest::newRow("pas de dictionnaire") << std::optional<QVariantMap>() << false << false << false;
        QTest::newRow("sans clé") << std::optional(infos({}, https)) << false << false << false;
        QTest::newRow("clé de 31 octets") << std::optional(infos(cle31, https)) << false << false << false;
        QTest::newRow("clé de 33 octets") << std::optional(infos(cle33, https)) << false << false << false;
        // Surrounding spaces and a newline are trimmed away. A line break inside the key, missing
        // padding, the URL alphabet, or a byte array instead of text are all rejected.
        QTest::newRow("clé entourée d'espaces et d'un saut de ligne")
            << std::optional(infos(u"  "_s + cle32 + u"\n"_s, https)) << false << false << true;
        QTest::newRow("clé coupée d'un saut de ligne")
            << std::optional(infos(cle32.left(20) + u"\n"_s + cle32.mid(20), https)) << false << false << false;
        QTest::newRow("clé sans son remplissage")
            << std::optional(infos(cle32.chopped(1), https)) << false << false << false;
        QTest::newRow("clé en alphabet d'URL")
            << std::optional(infos(QString::fromLatin1(QByteArray(32, '\xfb').toBase64(QByteArray::Base64UrlEncoding)),
                                   https))
            << false << false << false;
        QTest::newRow("clé qui n'est pas un texte")
            << std::optional(infos(QByteArray(32, 'k'), https)) << false << false << false;
        // Only a feed that starts with lowercase https is taken; http and uppercase HTTPS both
        // fail.
        QTest::newRow("flux http") << std::optional(infos(cle32, u"http://mises-a-jour.exemple/appcast.xml"_s))
                                   << false << false << false;
        QTest::newRow("flux HTTPS en capitales")
            << std::optional(infos(cle32, u"HTTPS://mises-a-jour.exemple/appcast.xml"_s)) << false << false << false;
        QTest::newRow("sans flux") << std::optional(infos(cle32, {})) << false << false << false;
        // Either a separate data folder or a test run turns updates off, even with a complete
        // dictionary.
        QTest::newRow("dossier à part") << std::optional(infos(cle32, https)) << false << true << false;
        QTest::newRow("sous test") << std::optional(infos(cle32, https)) << true << false << false;
    }

    void disponible()
    {
        QFETCH(std::optional<QVariantMap>, dictionnaire);
        QFETCH(bool, sousTest);
        QFETCH(bool, aPart);
        QFETCH(bool, attendu);
        // The row's sousTest and aPart go to ModeLancement in that order.
        QCOMPARE(MisesAJourIlvaren::disponible(dictionnaire, ModeLancement(sousTest, aPart)), attendu);
    }

    // The default build carries no feed address and no key: it does not update itself.
    void constructionParDefaut()
    {
        const auto &principales = InfosBundle::principales();
        QVERIFY(principales);
        QCOMPARE(principales->value(u"CFBundleIdentifier"_s), QVariant(u"com.oranthe.ilvaren"_s));
        QVERIFY(!principales->value(u"CFBundleShortVersionString"_s).toString().isEmpty());
        QVERIFY(!principales->value(u"CFBundleVersion"_s).toString().isEmpty());
        // Even with real identifiers and versions, the default dictionary fails disponible.
        QVERIFY(!MisesAJourIlvaren::disponible(principales, ModeLancement::normal()));
    }

    void demarrerUneFois()
    {
        const auto reglages = Tests::reglagesDeTest();
        Tests::ApplicationFactice application;
        MisesAJourIlvaren misesAJour(*reglages, {}, {}, application);
        int fabriques = 0;
        // Replaces the controller factory, so the test can count how many controllers get built.
        misesAJour.fabrique = [&fabriques](const QVariantMap &, DeleguePiloteMisesAJour *delegue) {
            ++fabriques;
            ControleurMisesAJour::Configuration configuration;
            configuration.flux = u"https://127.0.0.1:9/appcast.xml"_s;
            return std::make_unique<ControleurMisesAJour>(std::move(configuration), delegue);
        };
        const auto dictionnaire = infos(cle32, u"https://127.0.0.1:9/appcast.xml"_s);

        // A test launch builds no controller and leaves the revision at 0.
        misesAJour.demarrer(dictionnaire, ModeLancement::deTest());
        QVERIFY(!misesAJour.controleur());
        QCOMPARE(misesAJour.revision(), 0);

        // The first normal start builds the controller and counts one revision.
        misesAJour.demarrer(dictionnaire, ModeLancement::normal());
        ControleurMisesAJour *const controleur = misesAJour.controleur();
        QVERIFY(controleur);
        QVERIFY(controleur->canCheckForUpdates());
        QCOMPARE(misesAJour.revision(), 1);

        // A second start keeps the existing controller, so the factory ran only once.
        misesAJour.demarrer(dictionnaire, ModeLancement::normal());
        QCOMPARE(fabriques, 1);
        QCOMPARE(misesAJour.controleur(), controleur);

        // Every change of the updater is counted, once it is done.
        controleur->setAutomaticallyChecksForUpdates(false);
        // The change is counted after the call rather than during it: the revision is still 1
        // right after, and becomes 2 once the event loop has run.
        QCOMPARE(misesAJour.revision(), 1);
        QTRY_COMPARE(misesAJour.revision(), 2);
    }

    // The information dictionary decides whether anything is ever asked of the appcast's server.
    void demarrerContreLeServeur_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<bool>("https");
        QTest::addColumn<int>("requetes");

        // Only a 32-byte key together with an https feed lets a request reach either server.
        QTest::newRow("clé et flux https") << cle32 << true << 1;
        QTest::newRow("mauvaise clé") << cle31 << true << 0;
        QTest::newRow("flux http") << cle32 << false << 0;
    }

    void demarrerContreLeServeur()
    {
        QFETCH(QString, cle);
        QFETCH(bool, https);
        QFETCH(int, requetes);

        ServeurHttpTest chiffre(ServeurHttpTest::Mode::tls);
        ServeurHttpTest clair;
        // Both servers serve the same appcast, so only the feed's scheme and the key decide which
        // server, if any, gets the request.
        for (ServeurHttpTest *serveur : {&chiffre, &clair})
            serveur->servir(u"/appcast.xml"_s, ReponseHttp::avec(200, appcast("130", "1.3")));
        const QUrl flux = (https ? chiffre : clair).url(u"/appcast.xml"_s);

        const auto reglages = Tests::reglagesDeTest();
        Tests::ApplicationFactice application;
        MisesAJourIlvaren misesAJour(*reglages, {}, {}, application);
        misesAJour.fabrique = [](const QVariantMap &dictionnaire, DeleguePiloteMisesAJour *delegue) {
            ControleurMisesAJour::Configuration configuration;
            configuration.flux = dictionnaire.value(u"SUFeedURL"_s).toString();
            configuration.versionInstallee = dictionnaire.value(u"CFBundleVersion"_s).toString();
            configuration.reseau = std::make_shared<Tessolin::Tests::ReseauDeTest>(u"Ilvaren"_s);
            return std::make_unique<ControleurMisesAJour>(std::move(configuration), delegue);
        };
        CentreFactice centre;
        // The delegate posts and withdraws notifications through this centre, where the test can
        // see them.
        misesAJour.delegueSparkle.centre = [&centre] { return &centre; };

        misesAJour.demarrer(infos(cle, flux.toString()), ModeLancement::normal());
        // With no controller, demarrer refused the dictionary, and only the request count of 0
        // remains to check.
        if (ControleurMisesAJour *const controleur = misesAJour.controleur()) {
            misesAJour.verifierMaintenant();
            // The started controller was at revision 1, and beginning the check the user asked for
            // raises it to 2 before the task ends.
            QCOMPARE(misesAJour.revision(), 2);
            QVERIFY(controleur->derniereTache);
            QVERIFY(Tessolin::Tests::finir(std::move(*controleur->derniereTache)));
            // The found version 1.3 reaches the fake application as a single result.
            QCOMPARE(application.issues.size(), 1);
            QCOMPARE(application.issues.first().miseAJour->affichage, u"1.3"_s);
            // The user asked: no notification, and none left behind.
            QVERIFY(centre.envoyees.isEmpty());
            QCOMPARE(centre.retirees, QStringList{u"ilvaren.miseAJour"_s});
        }
        QCOMPARE(chiffre.requetes().size() + clair.requetes().size(), requetes);
    }

    void verifierMaintenantSansControleur()
    {
        const auto reglages = Tests::reglagesDeTest();
        Tests::ApplicationFactice application;
        MisesAJourIlvaren misesAJour(*reglages, {}, {}, application);
        // With no controller started, the request does nothing and the revision stays at 0.
        misesAJour.verifierMaintenant();
        QCOMPARE(misesAJour.revision(), 0);
    }

    void vaMontrer_data()
    {
        QTest::addColumn<bool>("demandee");
        QTest::addColumn<bool>("notifications");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("corps");

        // A check the user asked for sends no notification, and neither does any check while
        // notifications are off.
        QTest::newRow("demandée") << true << true << Language::fr << QString() << QString();
        QTest::newRow("notifications coupées") << false << false << Language::fr << QString() << QString();
        QTest::newRow("fr") << false << true << Language::fr << u"Nouvelle version d'Ilvaren"_s
                            << u"Ilvaren 2.1 est disponible. Cliquez pour la voir."_s;
        QTest::newRow("en") << false << true << Language::en << u"New version of Ilvaren"_s
                            << u"Ilvaren 2.1 is available. Click to see it."_s;
        QTest::newRow("es") << false << true << Language::es << u"Nueva versión de Ilvaren"_s
                            << u"Ilvaren 2.1 ya está disponible. Haga clic para verla."_s;
        QTest::newRow("de") << false << true << Language::de << u"Neue Version von Ilvaren"_s
                            << u"Ilvaren 2.1 ist verfügbar. Zum Ansehen klicken."_s;
    }

    void vaMontrer()
    {
        QFETCH(bool, demandee);
        QFETCH(bool, notifications);
        QFETCH(Language, langue);
        QFETCH(QString, titre);
        QFETCH(QString, corps);

        QTemporaryDir dossier;
        AppSettings reglages(std::make_unique<QSettings>(dossier.filePath(u"r.ini"_s), QSettings::IniFormat));
        reglages.setNotifications(notifications);
        reglages.setLanguageChoice(nom(langue));
        CentreFactice centre;

        // An empty title in the row means no notification is expected.
        RappelsMisesAJour::vaMontrer(u"2.1"_s, demandee, reglages, &centre);
        if (titre.isEmpty()) {
            QVERIFY(centre.envoyees.isEmpty());
            return;
        }
        // The notification carries a title, a body, and the fixed identifier later used to
        // withdraw it.
        QCOMPARE(centre.envoyees, (QList<TexteNotification>{{titre, corps, u"ilvaren.miseAJour"_s}}));
    }

    // The reminder goes through the process's centre; looking at the update or ending its session
    // withdraws it, and there is nothing to withdraw without a centre.
    void delegueSparkle()
    {
        CentreFactice centre;
        const auto reglages = Tests::reglagesDeTest();
        reglages->setNotifications(true);
        reglages->setLanguageChoice(u"en"_s);
        // The centre comes from a function called at each use, so replacing that function later
        // takes effect.
        DelegueSparkle delegue(*reglages, [&centre] { return &centre; });
        QVERIFY(delegue.supportsGentleScheduledUpdateReminders());

        const MiseAJourIlvaren miseAJour{u"210"_s, u"2.1"_s, QUrl(u"https://x.test/"_s)};
        // Only the first of these two calls, for a check nobody asked for, posts a notification.
        // The call with demandee true posts nothing.
        delegue.standardUserDriverWillHandleShowingUpdate(true, miseAJour, false);
        delegue.standardUserDriverWillHandleShowingUpdate(false, miseAJour, true);
        QCOMPARE(centre.envoyees.size(), 1);
        QCOMPARE(centre.envoyees.first().corps, u"Ilvaren 2.1 is available. Click to see it."_s);

        // Both the user's attention and the end of the session withdraw the same identifier, so it
        // is listed twice.
        delegue.standardUserDriverDidReceiveUserAttention(miseAJour);
        delegue.standardUserDriverWillFinishUpdateSession();
        QCOMPARE(centre.retirees, (QStringList{u"ilvaren.miseAJour"_s, u"ilvaren.miseAJour"_s}));

        // With no centre, ending the session withdraws nothing, and the count stays at 2.
        delegue.centre = [] { return nullptr; };
        delegue.standardUserDriverWillFinishUpdateSession();
        QCOMPARE(centre.retirees.size(), 2);
    }

    // A check the user asked for, against the appcast of a loopback TLS server.
    void verificationDemandee_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("versionInstallee");
        QTest::addColumn<int>("cas");
        QTest::addColumn<QString>("affichage");
        QTest::addColumn<QString>("page");

        const int trouvee = static_cast<int>(IssueVerification::Cas::trouvee);
        const int aJour = static_cast<int>(IssueVerification::Cas::aJour);
        QTest::newRow("plus récente") << appcast("130", "1.3", "https://ilvaren.exemple/1.3") << u"120"_s << trouvee
                                      << u"1.3"_s << u"https://ilvaren.exemple/1.3"_s;
        // A build number that is not above 120, or one that does not compare with it, such as
        // 2025.1, reads as up to date.
        QTest::newRow("la même") << appcast("120", "1.2") << u"120"_s << aJour << QString() << QString();
        QTest::newRow("plus ancienne") << appcast("110", "1.1") << u"120"_s << aJour << QString() << QString();
        QTest::newRow("incomparable") << appcast("2025.1", "2025.1") << u"120"_s << aJour << QString() << QString();
        // A page the desktop's opener should not be handed gives way to the feed's site.
        QTest::newRow("page hors du web") << appcast("130", "1.3", "file:///etc/passwd") << u"120"_s << trouvee
                                          << u"1.3"_s << u"https://127.0.0.1:PORT/"_s;
        QTest::newRow("page en http") << appcast("130", "1.3", "http://ilvaren.exemple/1.3") << u"120"_s << trouvee
                                      << u"1.3"_s << u"https://127.0.0.1:PORT/"_s;
        // With no short version, the build number 130 is displayed instead. PORT in these rows is
        // replaced by the server's real port when the values are compared.
        QTest::newRow("sans version courte") << appcast("130", "") << u"120"_s << trouvee << u"130"_s
                                             << u"https://127.0.0.1:PORT/"_s;
    }

    void verificationDemandee()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, versionInstallee);
        QFETCH(int, cas);
        QFETCH(QString, affichage);
        QFETCH(QString, page);

        Banc banc;
        banc.serveur.servir(u"/appcast.xml"_s, ReponseHttp::avec(200, document));
        banc.fabriquer(banc.flux(), versionInstallee);
        // The check emits one lastUpdateCheckDateChanged, dated by the bench's clock.
        QSignalSpy dates(banc.controleur.get(), &ControleurMisesAJour::lastUpdateCheckDateChanged);

        banc.verifierEtAttendre();
        QCOMPARE(banc.serveur.requetes().size(), 1);
        QCOMPARE(banc.serveur.requetes().first().entete("user-agent"), std::optional("Ilvaren"_ba));
        QCOMPARE(dates.size(), 1);
        QCOMPARE(banc.controleur->lastUpdateCheckDate(), banc.maintenant);
        QCOMPARE(banc.montrees.size(), 1);
        const IssueVerification issue = banc.montrees.first();
        QCOMPARE(static_cast<int>(issue.cas), cas);
        // When the installed build is up to date, the delegate hears nothing and no session stays
        // open.
        if (issue.cas != IssueVerification::Cas::trouvee) {
            QVERIFY(banc.delegue.appels.isEmpty());
            QVERIFY(!banc.controleur->session());
            return;
        }
        QCOMPARE(issue.miseAJour->affichage, affichage);
        // The expected page gets its PORT marker replaced by the test server's port.
        QCOMPARE(issue.miseAJour->page.toString(),
                 QString(page).replace(u"PORT"_s, QString::number(banc.serveur.port())));
        // A check the user asked for goes straight to the driver: first shown by the driver as
        // asked, then the user's attention.
        QCOMPARE(banc.delegue.appels, (QStringList{u"montrer %1 pilote demandée"_s.arg(affichage),
                                                   u"attention "_s + affichage}));

        // Its page opened, the session is over.
        banc.controleur->ouvrirPage();
        // Opening hands the page to the configured opener, then ends the session with fin.
        QCOMPARE(banc.ouvertes, QList<QUrl>{issue.miseAJour->page});
        QCOMPARE(banc.delegue.appels.last(), u"fin"_s);
        QVERIFY(!banc.controleur->session());
    }

    void verificationEnEchec_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("http");
        QTest::addColumn<int>("requetes");

        // An http feed is refused before any request, so the check is already over when
        // verifierEtAttendre looks at it. A path the server does not serve still costs one
        // request.
        QTest::newRow("adresse en http refusée") << u"/appcast.xml"_s << true << 0;
        QTest::newRow("introuvable") << u"/absent.xml"_s << false << 1;
    }

    void verificationEnEchec()
    {
        QFETCH(QString, chemin);
        QFETCH(bool, http);
        QFETCH(int, requetes);

        Banc banc;
        ServeurHttpTest clair;
        for (ServeurHttpTest *serveur : {&banc.serveur, &clair})
            serveur->servir(u"/appcast.xml"_s, ReponseHttp::avec(200, appcast("130", "1.3")));
        banc.fabriquer((http ? clair.url(chemin) : banc.serveur.url(chemin)).toString());

        banc.verifierEtAttendre(requetes > 0);
        QCOMPARE(banc.serveur.requetes().size() + clair.requetes().size(), requetes);
        QCOMPARE(banc.montrees.size(), 1);
        // Both failures are shown with the echec case, and nothing reaches the delegate.
        QCOMPARE(banc.montrees.first().cas, IssueVerification::Cas::echec);
        QVERIFY(banc.delegue.appels.isEmpty());
    }

    // A find of the schedule is a reminder; the user's own check later shows the update, which
    // takes the reminder's place; closing the window ends the session.
    void trouvaillePlanifiee()
    {
        Banc banc;
        banc.serveur.servir(u"/appcast.xml"_s, ReponseHttp::avec(200, appcast("130", "1.3")));
        // A last check made two days ago makes the next one due at once, and the 1 ms first delay
        // starts it almost immediately.
        banc.reglages.setValue(ControleurMisesAJour::cleDerniereVerification, banc.maintenant.addDays(-2));
        banc.fabriquer(banc.flux(), u"120"_s, std::chrono::milliseconds(1));

        // With gentle reminders on, a scheduled find goes to the delegate as a reminder and is not
        // shown.
        QTRY_COMPARE(banc.delegue.appels, QStringList{u"montrer 1.3 rappel planifiée"_s});
        QVERIFY(banc.montrees.isEmpty());
        QVERIFY(banc.controleur->session());
        QTRY_VERIFY(banc.controleur->canCheckForUpdates());
        // The next check is set one day after the check just made at maintenant.
        QCOMPARE(banc.controleur->prochaineVerification(), banc.maintenant.addDays(1));

        banc.verifierEtAttendre();
        // The user's own check adds the driver's showing and the attention after the reminder.
        QCOMPARE(banc.delegue.appels, (QStringList{u"montrer 1.3 rappel planifiée"_s, u"montrer 1.3 pilote demandée"_s,
                                                   u"attention 1.3"_s}));
        banc.controleur->fermerSession();
        // Closing twice still ends the session only once, so there is a single fin.
        banc.controleur->fermerSession();
        QCOMPARE(banc.delegue.appels.last(), u"fin"_s);
        QCOMPARE(banc.delegue.appels.count(u"fin"_s), 1);
        // Closing the session opens no page.
        QVERIFY(banc.ouvertes.isEmpty());
    }

    // Without gentle reminders a find of the schedule is shown as one the user asked for.
    void trouvaillePlanifieeSansRappels()
    {
        Banc banc;
        banc.delegue.rappels = false;
        banc.serveur.servir(u"/appcast.xml"_s, ReponseHttp::avec(200, appcast("130", "1.3")));
        banc.fabriquer(banc.flux(), u"120"_s, std::chrono::milliseconds(1));

        // Without reminders the scheduled find is both shown and handed to the delegate as the
        // driver's own, still marked planifiée.
        QTRY_COMPARE(banc.montrees.size(), 1);
        QCOMPARE(banc.delegue.appels, (QStringList{u"montrer 1.3 pilote planifiée"_s, u"attention 1.3"_s}));
    }

    // The next check of the schedule: a day after the last one, never sooner than a while after
    // the start, and none while automatic checks are off.
    void calendrier_data()
    {
        QTest::addColumn<QVariant>("derniere"); // hours before now, or nothing
        QTest::addColumn<QVariant>("automatique");
        QTest::addColumn<QVariant>("prochaine"); // minutes after now, or nothing

        QTest::newRow("jamais vérifié") << QVariant() << QVariant() << QVariant(1);
        // A check made 2 h ago puts the next one 24 − 2 = 22 h later, that is 1320 minutes. Past
        // 24 h, never checked, or a date in the future all fall back to the 1-minute first delay.
        QTest::newRow("il y a 2 h") << QVariant(2) << QVariant() << QVariant(22 * 60);
        QTest::newRow("il y a 30 h") << QVariant(30) << QVariant() << QVariant(1);
        QTest::newRow("dans le futur") << QVariant(-5) << QVariant() << QVariant(1);
        QTest::newRow("automatique coupé") << QVariant(2) << QVariant(false) << QVariant();
        // The text false turns checks off just as the boolean does, while unreadable text leaves
        // them on.
        QTest::newRow("automatique en texte") << QVariant(2) << QVariant(u"false"_s) << QVariant();
        QTest::newRow("automatique illisible") << QVariant(2) << QVariant(u"peut-être"_s) << QVariant(22 * 60);
    }

    void calendrier()
    {
        QFETCH(QVariant, derniere);
        QFETCH(QVariant, automatique);
        QFETCH(QVariant, prochaine);

        Banc banc;
        if (derniere.isValid())
            banc.reglages.setValue(ControleurMisesAJour::cleDerniereVerification,
                                   banc.maintenant.addSecs(-3600 * derniere.toInt()));
        if (automatique.isValid())
            banc.reglages.setValue(ControleurMisesAJour::cleVerificationsAuto, automatique);
        ControleurMisesAJour::Configuration configuration;
        configuration.reglages = &banc.reglages;
        configuration.maintenant = [&banc] { return banc.maintenant; };
        // Without a delegate or a network, only the settings and the clock decide the schedule,
        // and this controller is never started.
        ControleurMisesAJour controleur(std::move(configuration), nullptr);

        const std::optional<QDateTime> attendue =
            prochaine.isValid() ? std::optional(banc.maintenant.addSecs(60 * prochaine.toInt())) : std::nullopt;
        QCOMPARE(controleur.prochaineVerification(), attendue);
        // Automatic checks read as on exactly when a next date exists.
        QCOMPARE(controleur.automaticallyChecksForUpdates(), prochaine.isValid());
    }

    // The automatic choice and the last check's time outlive the process.
    void reglagesGardes()
    {
        Banc banc;
        banc.serveur.servir(u"/appcast.xml"_s, ReponseHttp::avec(200, appcast("110", "1.1")));
        banc.fabriquer(banc.flux());
        QSignalSpy changements(banc.controleur.get(), &ControleurMisesAJour::automaticallyChecksForUpdatesChanged);
        banc.controleur->setAutomaticallyChecksForUpdates(false);
        // Setting the same value twice emits only one change signal.
        banc.controleur->setAutomaticallyChecksForUpdates(false);
        QCOMPARE(changements.size(), 1);
        // With automatic checks off there is no next date.
        QVERIFY(!banc.controleur->prochaineVerification());
        // Appcast 1.1 is older than the installed build, so the check ends up to date but still
        // records its time.
        banc.verifierEtAttendre();

        ControleurMisesAJour::Configuration configuration;
        configuration.reglages = &banc.reglages;
        // A second controller on the same settings file, never started, reads back both saved
        // values.
        const ControleurMisesAJour relu(std::move(configuration), nullptr);
        QVERIFY(!relu.automaticallyChecksForUpdates());
        QCOMPARE(relu.lastUpdateCheckDate(), banc.maintenant);
        QVERIFY(!relu.canCheckForUpdates()); // not started
    }
};

QTEST_MAIN(TestMisesAJourIlvaren)
#include "tst_misesajourilvaren.moc"
