// The whole application, twice: the real executable as a user starts it, on this test's own X
// server and session bus with a home of Mac bundles; then the delegate's launch in this process
// as a normal run, its store pointed at loopback services and a scripted package tool.

#include "AccesBarre.h"
#include "AccesStore.h"
#include "AppDelegate.h"
#include "AppDelegatePourTests.h"
#include "Composition.h"
#include "MaisonDeTest.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "FenetrePrincipale.h"
#include "IconeBarre.h"
#include "ModeleApps.h"
#include "ModeleTableau.h"
#include "MoniteurMontrer.h"
#include "ObservateurBarre.h"
#include "Finir.h"
#include "MisesAJourDeTest.h"
#include "ReseauDeTest.h"
#include "ServeurHttpTest.h"
#include "SupportApp.h"
#include "SupportTests.h"
#include "UneSeuleIlvaren.h"

#include "Store/Etat.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Ilvaren;
using namespace Tessolin::Tests;
using Ilvaren::Tests::AccesBarre;

namespace {

// One cask of the catalogue, newer than the bundle the home holds.
const QByteArray catalogue = R"([{"token": "palette", "version": "5.0", "artifacts": [{"app": ["Palette.app"]}]}])"_ba;

// The processes whose command line names `marque`, this one left out.
QList<qint64> processusAvec(const QString &marque)
{
    QList<qint64> pids;
    const QByteArray cherche = QFile::encodeName(marque);
    QDirIterator dossiers(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (dossiers.hasNext()) {
        const QString dossier = dossiers.next();
        bool nombre = false;
        const qint64 pid = dossiers.fileName().toLongLong(&nombre);
        if (!nombre || pid == ::getpid())
            continue;
        QFile ligne(dossier + u"/cmdline"_s);
        if (ligne.open(QIODevice::ReadOnly) && ligne.readAll().split('\0').contains(cherche))
            pids.append(pid);
    }
    return pids;
}

// Records the show requests on the bus.
bool surLeBus(qint64 pid)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(UneSeuleIlvaren::prefixeNom.toString()
                                                                          + QString::number(pid));
}

} // namespace

class TestBoutEnBout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_donnees;
    // Where the status items register, as on a desktop with a tray.
    Tests::ObservateurEnFil m_observateur;

    QString infobulle()
    {
        return Tests::titreInfobulle(Tests::proprieteBarre(*m_observateur, u"ToolTip"_s).value<QDBusArgument>());
    }

    std::unique_ptr<QProcess> lancer()
    {
        auto ilvaren = std::make_unique<QProcess>();
        ilvaren->setProcessChannelMode(QProcess::ForwardedChannels);
        ilvaren->setProcessEnvironment(Tests::environnementEnfant());
        ilvaren->start(QStringLiteral(ILVAREN_EXECUTABLE), {u"-IlvarenDossier"_s, m_donnees.path()});
        return ilvaren;
    }

    // Ended cleanly, and nothing of it is left running.
    bool finie(QProcess &ilvaren)
    {
        return ilvaren.waitForFinished(30000) && ilvaren.exitStatus() == QProcess::NormalExit
            && ilvaren.exitCode() == 0 && processusAvec(m_donnees.path()).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_donnees.isValid());
        QVERIFY(m_observateur.enregistre());
        faireConfianceAutoriteDeTest();
    }

    void executable()
    {
        // Nothing here may depend on what a machine holds in its own /Applications.
        if (QFileInfo::exists(u"/Applications"_s))
            QSKIP("this machine has a /Applications folder, which the executable would list");
        const QString maison = QDir::homePath();
        QVERIFY(maison.startsWith(racineTemporaire()));
        using FabriqueBundles::infos;
        QVERIFY(FabriqueBundles::app(maison + u"/Applications/Palette.app"_s, infos(u"com.exemple.palette"_s, u"4.2"_s)));
        // An appcast nobody serves: its look-up fails, and the check still ends.
        QVariantMap lueur = infos(u"com.exemple.lueur"_s, u"2.0"_s, u"200"_s);
        lueur.insert(u"SUFeedURL"_s, u"https://127.0.0.1:9/appcast.xml"_s);
        QVERIFY(FabriqueBundles::app(maison + u"/Applications/Lueur.app"_s, lueur));
        // A fresh catalogue cache keeps the check off the network; the welcome window is done.
        QVERIFY(ecrireFichier(m_donnees.filePath(u"cask.json"_s), catalogue));
        {
            QSettings suite(QSettings::IniFormat, QSettings::UserScope, u"oranthe"_s, DossierDonnees::suite);
            suite.setValue(u"ilvaren.premierLancementFait"_s, true);
            suite.setValue(u"ilvaren.langue"_s, u"fr"_s);
        }

        Tests::MoniteurMontrer moniteur;
        QVERIFY(moniteur.pret());
        auto premiere = lancer();
        QVERIFY(premiere->waitForStarted(10000));
        const QString etat = m_donnees.filePath(u"etat.json"_s);
        QTRY_VERIFY_WITH_TIMEOUT(Tessolin::lireEtat(etat).derniereVerification.has_value(), 60000);
        const Tessolin::Etat lu = Tessolin::lireEtat(etat);
        const QString palette = maison + u"/Applications/Palette.app"_s;
        QCOMPARE(lu.proposees.value(palette).proposee.version, u"5.0"_s);
        QVERIFY(!lu.proposees.contains(maison + u"/Applications/Lueur.app"_s));
        QVERIFY(surLeBus(premiere->processId()));
        // Its status item, as a desktop's tray reads it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_observateur->dernier().isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(infobulle(), u"Ilvaren. Mises à jour : 1"_s, 10000);

        // Started again: the new copy hands over to the running one and ends.
        auto seconde = lancer();
        QVERIFY(seconde->waitForFinished(30000));
        QCOMPARE(seconde->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(moniteur.montres(), QStringList{QString::number(premiere->processId())}, 10000);
        QCOMPARE(premiere->state(), QProcess::Running);

        ::kill(static_cast<pid_t>(premiere->processId()), SIGTERM);
        QVERIFY(finie(*premiere));

        // Asked to quit by another copy, with nothing running: it quits at once.
        auto troisieme = lancer();
        QVERIFY(troisieme->waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(surLeBus(troisieme->processId()), 30000);
        QDBusMessage quitter = QDBusMessage::createMethodCall(
            UneSeuleIlvaren::prefixeNom.toString() + QString::number(troisieme->processId()),
            UneSeuleIlvaren::chemin.toString(), UneSeuleIlvaren::interfaceCopie.toString(), u"Quitter"_s);
        QVERIFY(QDBusConnection::sessionBus().send(quitter));
        QVERIFY(finie(*troisieme));
        QVERIFY(!surLeBus(troisieme->processId()));
    }

    void delegueDansLeProcessus()
    {
        // The outside services, on loopback.
        ServeurHttpTest serveurStore;
        ServeurHttpTest serveurCasks;
        ServeurHttpTest serveurMicrosoft;
        ServeurHttpTest serveurEditeurs{ServeurHttpTest::Mode::tls};
        const QByteArray casks =
            R"([{"token": "cadran", "version": "2.0", "artifacts": [{"app": ["Cadran.app"]}]}])"_ba;
        serveurCasks.servir(u"/api/cask.json"_s, ReponseHttp::avec(200, casks));
        serveurStore.servir(
            u"/lookup"_s,
            ReponseHttp::avec(
                200, R"({"resultCount": 1, "results": [{"bundleId": "com.exemple.notespro", "trackId": 123456, "version": "1.1"}]})"_ba));
        serveurEditeurs.servir(
            u"/lueur/appcast.xml"_s,
            ReponseHttp::avec(200, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                   "<rss version=\"2.0\" xmlns:sparkle=\"https://exemple.com/xml-namespaces/sparkle\">"
                                   "<channel><item><title>2.1</title><enclosure url=\"https://127.0.0.1/lueur.zip\" "
                                   "sparkle:version=\"210\" sparkle:shortVersionString=\"2.1\"/></item></channel></rss>\n"_ba));
        Tessolin::Hotes hotes;
        hotes.rechercheAppStore = serveurStore.origine();
        hotes.catalogueCasks = serveurCasks.origine();
        hotes.fluxMicrosoft = serveurMicrosoft.origine();

        // The applications of a Mac, and the store over them with the scripted package tool.
        QTemporaryDir mac;
        const QString applications = mac.filePath(u"Applications"_s);
        const QString caskroom = mac.filePath(u"Caskroom"_s);
        using FabriqueBundles::infos;
        const QString cadran = applications + u"/Cadran.app"_s;
        QVERIFY(FabriqueBundles::app(cadran, infos(u"com.exemple.cadran"_s, u"1.0"_s, u"1.0"_s)));
        QVERIFY(FabriqueBundles::lienCask(caskroom, u"cadran"_s, u"1.0"_s, cadran));
        const QString notes = applications + u"/Notes Pro.app"_s;
        QVERIFY(FabriqueBundles::app(notes, infos(u"com.exemple.notespro"_s, u"1.0"_s, u"100"_s)));
        QVERIFY(FabriqueBundles::recu(notes));
        QVariantMap lueur = infos(u"com.exemple.lueur"_s, u"2.0"_s, u"200"_s);
        lueur.insert(u"SUFeedURL"_s, serveurEditeurs.url(u"/lueur/appcast.xml"_s).toString());
        QVERIFY(FabriqueBundles::app(applications + u"/Lueur.app"_s, lueur));

        BancStore banc({.configurer =
                            [&](Tessolin::VaviVaVidStore::Configuration &configuration) {
                                configuration.hotes = hotes;
                                configuration.dossiers = {applications};
                                configuration.caskrooms = {caskroom};
                                configuration.demarrerSousTest = true;
                            },
                        .inventaireReel = true});
        banc.store->reseau = std::make_shared<ReseauDeTest>(u"Tessolin"_s, hotes.urlCatalogue());
        banc.store->pays = u"fr"_s;
        // The upgrade replaces the bundle's Info.plist, as the real tool does.
        banc.brew->effet = [cadran] {
            FabriqueBundles::app(cadran, FabriqueBundles::infos(u"com.exemple.cadran"_s, u"2.0"_s, u"2.0"_s));
        };

        // A normal run of the delegate over a composition of this store: the guard passed (an
        // installed copy), the first launch done.
        Composition::Options options = Ilvaren::Tests::optionsDeTest(banc.store.get());
        options.mode = ModeLancement::normal();
        options.dansApplications = [] { return true; };
        options.infos = std::nullopt;
        int terminer = 0;
        options.terminer = [&terminer] { ++terminer; };
        Composition maison(std::move(options));
        AppSettings &reglages = maison.preparerCommuns().reglages;
        reglages.setPremierLancementFait(true);
        reglages.setLanguageChoice(u"fr"_s);
        AppDelegate &delegue = maison.delegue();
        delegue.applicationWillFinishLaunching();
        delegue.applicationDidFinishLaunching();
        QVERIFY(maison.storeEtFenetres());
        QVERIFY(!Ilvaren::Tests::AppDelegatePourTests::enAttenteDeReponse(delegue));
        IconeBarre &icone = maison.storeEtFenetres()->icone;
        FenetrePrincipale &principale = maison.storeEtFenetres()->principale;

        Tessolin::VaviVaVidStore &store = *banc.store;
        QTRY_VERIFY_WITH_TIMEOUT(store.etat().derniereVerification.has_value() && !store.verificationEnCours(), 30000);
        QCOMPARE(noms(store.aMettreAJour()), (QStringList{u"Cadran"_s, u"Lueur"_s, u"Notes Pro"_s}));
        QVERIFY(AccesBarre::item(icone));
        QTRY_COMPARE_WITH_TIMEOUT(AccesBarre::pastille(icone)->texte(), u"3"_s, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(infobulle(), u"Ilvaren. Mises à jour : 3"_s, 10000);

        // A show request brings up the main window, whose table lists the three.
        delegue.montrerDemande();
        QVERIFY(principale.fenetre());
        QTRY_VERIFY_WITH_TIMEOUT(principale.fenetre()->isVisible(), 10000);
        ModeleTableau &tableau = *principale.tableau();
        tableau.setFiltre(static_cast<int>(Tessolin::FiltreApps::aMettreAJour));
        QTRY_COMPARE_WITH_TIMEOUT(tableau.nombreLignes(), 3, 10000);

        // The update starts as the row's button starts it.
        auto *lignes = qobject_cast<ModeleApps *>(tableau.source());
        QVERIFY(lignes);
        lignes->mettreAJour(cadran);
        QTRY_COMPARE_WITH_TIMEOUT(banc.brew->appels.size(), 1, 10000);
        QCOMPARE(banc.brew->appels.first().last(), u"cadran"_s);
        QTRY_COMPARE_WITH_TIMEOUT(noms(store.aMettreAJour()), (QStringList{u"Lueur"_s, u"Notes Pro"_s}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(infobulle(), u"Ilvaren. Mises à jour : 2"_s, 10000);

        // What the state file and the journal keep.
        const Tessolin::Etat lu = Tessolin::lireEtat(store.fichierEtat());
        QCOMPARE(lu.proposees.value(applications + u"/Lueur.app"_s).proposee.affichage, u"2.1"_s);
        QCOMPARE(lu.proposees.value(notes).proposee.version, u"1.1"_s);
        QVERIFY(lu.resultats.contains(cadran));
        QVERIFY(lu.resultats.value(cadran).resultat.cas() == Tessolin::ResultatAction::Cas::fait);
        const QStringList journal = banc.journal();
        QVERIFY2(journal.contains(u"brew upgrade --cask --greedy cadran : lancé"_s)
                     && journal.contains(u"brew upgrade --cask --greedy cadran : code 0"_s),
                 qPrintable(journal.join(u'\n')));

        // Quitting with nothing running: at once; the store stops.
        delegue.quitter();
        QCOMPARE(terminer, 1);
        delegue.applicationWillTerminate();
        QCOMPARE(AccesStore::minuteur(store), nullptr);
    }
};

QTEST_MAIN(TestBoutEnBout)
#include "tst_boutenbout.moc"
