// The launch of the application: which run this is, the delegate's steps and their order as far
// as their effects show, the guard and the quit confirmation, the one quit path, and the windows
// that follow the activation policy.

#include "AccesStore.h"
#include "AppDelegate.h"
#include "AppDelegatePourTests.h"
#include "AppLauncher.h"
#include "BoitesAlerte.h"
#include "Captures.h"
#include "Composition.h"
#include "MaisonDeTest.h"
#include "Demarrage.h"
#include "Dock.h"
#include "Emplacement.h"
#include "FenetreAPropos.h"
#include "FenetresQml.h"
#include "FenetreReglages.h"
#include "MenuPrincipal.h"
#include "MisesAJourIlvaren.h"
#include "ModeleReglages.h"
#include "Notifications.h"
#include "PaletteBureau.h"
#include "MisesAJourDeTest.h"
#include "Quitter.h"
#include "ReseauFactice.h"
#include "Alertes.h"
#include "SupportApp.h"
#include "TestHostDelegate.h"
#include "UneSeuleIlvaren.h"

#include "Store/Etat.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Ilvaren;
using Tessolin::Tests::AccesStore;
using AppLauncher::Route;

// These declarations let the types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Ilvaren::AppLauncher::Route)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(Ilvaren::Alerte)

namespace {

// Tells a data row which alert it is about: the quit confirmation or the Applications-folder
// guard.
enum class Genre { quitter, garde };

// Alerts answered by the test, in the order they were shown.
struct AlertesFactices : Alertes {
    QList<Alerte> montrees;
    QList<std::function<void(int)>> enAttente;

    // Shows nothing. It records the alert and keeps its reply function until the test answers.
    void presenter(const Alerte &alerte, std::function<void(int)> reponse) override
    {
        montrees.append(alerte);
        enAttente.append(std::move(reponse));
    }
    // Answers the oldest pending alert with a button rank. Ranks start at 0, and -1 stands for an
    // alert closed without a choice.
    void repondre(int rang) { enAttente.takeFirst()(rang); }
};

// The message box shown now, if any.
QMessageBox *boiteOuverte()
{
    // Scans the top-level widgets and returns the first visible QMessageBox, or null when none is
    // shown.
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (QWidget *const fenetre : fenetres) {
        if (auto *const boite = qobject_cast<QMessageBox *>(fenetre); boite && boite->isVisible())
            return boite;
    }
    return nullptr;
}

// A store that starts under the test run, with no network and a scripted package tool.
std::unique_ptr<Tessolin::Tests::BancMisesAJour> nouveauBanc()
{
    auto banc = std::make_unique<Tessolin::Tests::BancMisesAJour>();
    // The fake network keeps the store from making real requests.
    banc->store->reseau = std::make_shared<Tessolin::Tests::ReseauFactice>();
    return banc;
}

// A store that starts its timer and watcher under the test run, with no network.
std::unique_ptr<Tessolin::Tests::BancStore> bancQuiDemarre()
{
    auto banc = std::make_unique<Tessolin::Tests::BancStore>(Tessolin::Tests::OptionsBanc{
        .configurer = [](Tessolin::VaviVaVidStore::Configuration &configuration) {
            // Lets the store start its timer and watcher even though the process runs under a
            // test.
            configuration.demarrerSousTest = true;
        }});
    banc->store->reseau = std::make_shared<Tessolin::Tests::ReseauFactice>();
    return banc;
}

} // namespace

Q_DECLARE_METATYPE(Genre)

class TestLancement : public QObject
{
    Q_OBJECT

    int m_terminer = 0;
    // Made fresh in init and passed to each composition through options, so every alert the code
    // shows arrives here.
    std::shared_ptr<AlertesFactices> m_alertes;

    // The options of a normal run of this process over `store`, but for what the test gives:
    // alerts it answers, an end it counts, no information dictionary.
    Composition::Options options(Tessolin::VaviVaVidStore &store, ModeLancement mode = ModeLancement::normal())
    {
        Composition::Options options = Tests::optionsDeTest(&store);
        options.mode = mode;
        // By default the application counts as installed in Applications, so the guard lets the
        // launch go on unless a test says otherwise.
        options.dansApplications = [] { return true; };
        options.infos = std::nullopt;
        // Counts ends instead of ending the process, so tests can check how many times and when
        // the end came.
        options.terminer = [this] { ++m_terminer; };
        options.alertes = m_alertes;
        return options;
    }

    // Its composition, with the settings of a launch after the first one, in French.
    std::unique_ptr<Composition> maison(Composition::Options options)
    {
        auto maison = std::make_unique<Composition>(std::move(options));
        AppSettings &reglages = maison->preparerCommuns().reglages;
        // Settings as after a first launch: French, first launch done, Dock shown. Tests that
        // check menu titles expect French unless they change it.
        reglages.setLanguageChoice(u"fr"_s);
        reglages.setPremierLancementFait(true);
        reglages.setMontrerDansLeDock(true);
        return maison;
    }
    std::unique_ptr<Composition> maison(Tessolin::VaviVaVidStore &store, ModeLancement mode = ModeLancement::normal())
    {
        return maison(options(store, mode));
    }

    // Its screens, made before the launch and told to show nothing: the test looks at the
    // delegate's steps, not at windows.
    static void ecransSansAffichage(Composition &maison)
    {
        // Makes the screens now, before the delegate would, so their modes can be set to test and
        // nothing gets displayed.
        Composition::StoreEtFenetres &ecrans = maison.preparerStoreEtFenetres();
        ecrans.icone.mode = ModeLancement::deTest();
        ecrans.principale.mode = ModeLancement::deTest();
        ecrans.aPropos.mode = ModeLancement::deTest();
        ecrans.miseAJourIlvaren.mode = ModeLancement::deTest();
        ecrans.accueil.services.mode = ModeLancement::deTest();
    }

private Q_SLOTS:
    void init()
    {
        m_terminer = 0;
        m_alertes = std::make_shared<AlertesFactices>();
    }

    void route_data()
    {
        QTest::addColumn<bool>("testRun");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<std::optional<QString>>("identifiant");
        QTest::addColumn<Route>("attendue");
        const std::optional<QString> application = u"com.oranthe.ilvaren"_s;
        const std::optional<QString> hote = u"com.oranthe.ilvaren.testhost"_s;
        // A test run wins over a preview, and a preview wins over the host identifier. The host
        // identifier alone gives idleTestHost, and only an exact match counts: "testhost2" is
        // normal.
        QTest::newRow("normale") << false << false << application << Route::normal;
        QTest::newRow("sans identifiant") << false << false << std::optional<QString>() << Route::normal;
        QTest::newRow("tests") << true << false << application << Route::testRun;
        QTest::newRow("tests et aperçu") << true << true << application << Route::testRun;
        QTest::newRow("tests dans l'hôte") << true << false << hote << Route::testRun;
        QTest::newRow("aperçu") << false << true << application << Route::preview;
        QTest::newRow("aperçu dans l'hôte") << false << true << hote << Route::preview;
        QTest::newRow("hôte lancé à la main") << false << false << hote << Route::idleTestHost;
        QTest::newRow("identifiant voisin") << false << false << std::optional(u"com.oranthe.ilvaren.testhost2"_s)
                                            << Route::normal;
    }

    void route()
    {
        QFETCH(bool, testRun);
        QFETCH(bool, preview);
        QFETCH(std::optional<QString>, identifiant);
        QTEST(AppLauncher::route(testRun, preview, identifiant), "attendue");
    }

    void isPreview_data()
    {
        QTest::addColumn<std::optional<QString>>("valeur");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("absente") << std::optional<QString>() << false;
        QTest::newRow("1") << std::optional(u"1"_s) << true;
        QTest::newRow("0") << std::optional(u"0"_s) << false;
        // Only the exact text "1" counts; "0", "true", empty and " 1" do not.
        QTest::newRow("true") << std::optional(u"true"_s) << false;
        QTest::newRow("vide") << std::optional(QString()) << false;
        QTest::newRow("1 entouré") << std::optional(u" 1"_s) << false;
    }

    void isPreview()
    {
        QFETCH(std::optional<QString>, valeur);
        QProcessEnvironment environnement;
        // An unrelated variable set to 1 must not be taken for the preview key.
        environnement.insert(u"AUTRE"_s, u"1"_s);
        if (valeur)
            environnement.insert(u"XCODE_RUNNING_FOR_PREVIEWS"_s, *valeur);
        QTEST(AppLauncher::isPreview(environnement), "attendu");
    }

    void hoteDeTests_data()
    {
        QTest::addColumn<bool>("charge");
        QTest::newRow("tests jamais chargés") << false;
        QTest::newRow("tests chargés") << true;
    }

    void hoteDeTests()
    {
        QFETCH(bool, charge);
        bool demande = false;
        int fin = 0;
        // The first function asks whether tests were loaded and the second ends the process. The
        // delegate asks once after its wait and ends only when the answer is no.
        TestHostDelegate delegue(
            [&] {
                demande = true;
                return charge;
            },
            [&fin] { ++fin; });
        // With a 20 ms wait, the question must not be asked during this call.
        delegue.applicationDidFinishLaunching(20ms);
        QVERIFY(!demande);
        QTRY_VERIFY_WITH_TIMEOUT(demande, 5000);
        QCOMPARE(fin, charge ? 0 : 1);

        // Gone before its wait is over, it asks nothing.
        auto parti = std::make_unique<TestHostDelegate>(
            [&fin] {
                ++fin;
                return false;
            },
            [&fin] { ++fin; });
        // Even a zero wait is deferred. Destroying the delegate before the event loop runs must
        // leave both functions uncalled.
        parti->applicationDidFinishLaunching(0ms);
        parti.reset();
        bool apres = false;
        // This later single shot lets pending events run. If the destroyed delegate had left
        // anything queued, fin would have moved by then.
        QTimer::singleShot(10ms, [&apres] { apres = true; });
        QTRY_VERIFY_WITH_TIMEOUT(apres, 5000);
        QCOMPARE(fin, charge ? 0 : 1);
    }

    void executableHoteDeTests()
    {
        // A test key of any value, even empty: the executable shows nothing, applies no one-copy
        // rule, and ends by itself since no test is ever loaded into it.
        QProcess ilvaren;
        auto environnement = QProcessEnvironment::systemEnvironment();
        // The key is present but empty, which the executable must still treat as a test host.
        environnement.insert(u"XCTestBundlePath"_s, QString());
        ilvaren.setProcessEnvironment(environnement);
        ilvaren.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer duree;
        duree.start();
        // The build defines ILVAREN_EXECUTABLE as the path of the real application executable.
        ilvaren.start(QStringLiteral(ILVAREN_EXECUTABLE), {});
        QVERIFY(ilvaren.waitForStarted(10000));
        QVERIFY(ilvaren.waitForFinished(30000));
        // The run must last at least 4900 ms, so the process does not end at once but waits for
        // tests that never load.
        QVERIFY2(duree.elapsed() >= 4900, qPrintable(QString::number(duree.elapsed())));
        QCOMPARE(ilvaren.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ilvaren.exitCode(), 0);
        // The name the one-copy rule would use, prefix plus the child's process id, must not be on
        // the session bus.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            UneSeuleIlvaren::prefixeNom.toString() + QString::number(ilvaren.processId())));
    }

    void textesDesAlertes_data()
    {
        QTest::addColumn<Genre>("genre");
        QTest::addColumn<Language>("langue");
        QTest::addColumn<Ilvaren::Alerte>("alerte");
        // Quit alerts list Quit then Cancel. Guard alerts list Quit then the button that goes on.
        QTest::newRow("quitter fr") << Genre::quitter << Language::fr
                                    << Ilvaren::Alerte{u"Une mise à jour est en cours. Quitter quand même ?"_s,
                                                       u"Ilvaren quittera une fois la mise à jour en cours terminée, "
                                                       u"et notera son résultat."_s,
                                                       {u"Quitter"_s, u"Annuler"_s}};
        QTest::newRow("quitter en") << Genre::quitter << Language::en
                                    << Ilvaren::Alerte{u"An update is in progress. Quit anyway?"_s,
                                                       u"Ilvaren will quit once the running update has ended, "
                                                       u"and will record its result."_s,
                                                       {u"Quit"_s, u"Cancel"_s}};
        QTest::newRow("quitter es") << Genre::quitter << Language::es
                                    << Ilvaren::Alerte{u"Hay una actualización en curso. ¿Salir de todos modos?"_s,
                                                       u"Ilvaren se cerrará cuando termine la actualización en curso "
                                                       u"y anotará su resultado."_s,
                                                       {u"Salir"_s, u"Cancelar"_s}};
        QTest::newRow("quitter de") << Genre::quitter << Language::de
                                    << Ilvaren::Alerte{u"Ein Update läuft gerade. Trotzdem beenden?"_s,
                                                       u"Ilvaren wird beendet, sobald das laufende Update abgeschlossen ist, "
                                                       u"und hält sein Ergebnis fest."_s,
                                                       {u"Beenden"_s, u"Abbrechen"_s}};
        QTest::newRow("garde fr") << Genre::garde << Language::fr
                                  << Ilvaren::Alerte{
                                         u"Placez Ilvaren dans le dossier Applications"_s,
                                         u"Ilvaren doit être dans le dossier Applications pour s'ouvrir au démarrage "
                                         u"et se mettre à jour. Glissez-la dans Applications, puis ouvrez-la de là."_s,
                                         {u"Quitter"_s, u"Continuer quand même"_s}};
        QTest::newRow("garde en") << Genre::garde << Language::en
                                  << Ilvaren::Alerte{
                                         u"Move Ilvaren to the Applications folder"_s,
                                         u"Ilvaren must be in the Applications folder to open at login and update "
                                         u"itself. Drag it to Applications, then open it from there."_s,
                                         {u"Quit"_s, u"Continue anyway"_s}};
        QTest::newRow("garde es") << Genre::garde << Language::es
                                  << Ilvaren::Alerte{
                                         u"Mueva Ilvaren a la carpeta Aplicaciones"_s,
                                         u"Ilvaren debe estar en la carpeta Aplicaciones para abrirse al iniciar "
                                         u"sesión y actualizarse. Arrástrela a Aplicaciones y ábrala desde allí."_s,
                                         {u"Salir"_s, u"Continuar de todos modos"_s}};
        QTest::newRow("garde de") << Genre::garde << Language::de
                                  << Ilvaren::Alerte{
                                         u"Ilvaren in den Ordner „Programme“ verschieben"_s,
                                         u"Ilvaren muss im Ordner „Programme“ liegen, um sich bei der Anmeldung zu "
                                         u"öffnen und sich selbst zu aktualisieren. Ziehen Sie es in „Programme“ und "
                                         u"öffnen Sie es dort."_s,
                                         {u"Beenden"_s, u"Trotzdem fortfahren"_s}};
    }

    void textesDesAlertes()
    {
        QFETCH(Genre, genre);
        QFETCH(Language, langue);
        QFETCH(Ilvaren::Alerte, alerte);
        // The text builders alone, without showing anything.
        QCOMPARE(genre == Genre::quitter ? Quitter::alerte(langue) : Emplacement::alerte(langue), alerte);

        // Shown for real in each scheme, every text whole, in the scheme's colours and as wide
        // as its lines; the picture goes with the captures of the screens.
        for (const Schema schema : {Schema::clair, Schema::sombre}) {
            // AlertesSysteme shows real message boxes, coloured by a palette built for the scheme.
            AlertesSysteme systeme(ModeLancement::normal(), nullptr, [schema] { return paletteBureau(schema); });
            std::optional<bool> reponse;
            if (genre == Genre::quitter)
                Quitter::demander(ModeLancement::normal(), langue, systeme, [&](bool r) { reponse = r; });
            else
                Emplacement::demanderReel(ModeLancement::normal(), langue, systeme, [&](bool r) { reponse = r; });
            QPointer<QMessageBox> boite = boiteOuverte();
            QVERIFY(boite);
            QVERIFY(QTest::qWaitForWindowExposed(boite));
            QCOMPARE(boite->text(), alerte.message);
            QCOMPARE(boite->informativeText(), alerte.informatif);
            const QString fautes = Tests::fautesDeBoite(*boite, schema);
            QVERIFY2(fautes.isEmpty(), qPrintable(fautes));
            const QString fichier = (genre == Genre::quitter ? u"quitter-"_s : u"garde-"_s)
                + (schema == Schema::sombre ? u"nuit-"_s : u"jour-"_s) + nom(langue);
            QVERIFY(Tests::capturerBoite(*boite, u"lancement"_s, fichier));
            // The second button is Cancel for quit, which answers false, and Continue for the
            // guard, which answers true. The comparison just below relies on this.
            QAbstractButton *const second = boite->buttons().value(1);
            QVERIFY(second);
            QCOMPARE(second->text(), alerte.boutons.value(1));
            QTest::mouseClick(second, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(reponse.has_value(), 5000);
            QCOMPARE(*reponse, genre == Genre::garde);
            // The QPointer becomes null once the box is deleted, so this waits for it to be gone
            // before the next scheme.
            QTRY_VERIFY_WITH_TIMEOUT(!boite, 5000);
        }
    }

    void reponsesDesAlertes_data()
    {
        QTest::addColumn<Genre>("genre");
        // The rank of the button chosen; -1 when the alert went away unanswered.
        QTest::addColumn<int>("rang");
        QTest::addColumn<bool>("reponse");
        QTest::newRow("quitter : Quitter") << Genre::quitter << 0 << true;
        QTest::newRow("quitter : Annuler ou Échap") << Genre::quitter << 1 << false;
        QTest::newRow("quitter : sans réponse") << Genre::quitter << -1 << false;
        QTest::newRow("garde : Quitter") << Genre::garde << 0 << false;
        QTest::newRow("garde : Continuer") << Genre::garde << 1 << true;
        QTest::newRow("garde : sans réponse") << Genre::garde << -1 << false;
    }

    void reponsesDesAlertes()
    {
        QFETCH(Genre, genre);
        QFETCH(int, rang);
        QFETCH(bool, reponse);
        std::optional<bool> recue;
        // The guard makes one system call per real request, and the quit confirmation makes none.
        const int appels = Emplacement::appelsAuSysteme();
        if (genre == Genre::quitter)
            Quitter::demander(ModeLancement::normal(), Language::en, *m_alertes, [&](bool r) { recue = r; });
        else
            Emplacement::demanderReel(ModeLancement::normal(), Language::en, *m_alertes, [&](bool r) { recue = r; });
        QCOMPARE(Emplacement::appelsAuSysteme(), appels + (genre == Genre::garde ? 1 : 0));
        QCOMPARE(m_alertes->montrees.size(), 1);
        // The answer arrives only when the test replies, not while the alert is being shown.
        QVERIFY(!recue);
        m_alertes->repondre(rang);
        QCOMPARE(recue, std::optional(reponse));

        // Under a test run nothing is shown: the confirmation says no, the guard goes on.
        std::optional<bool> sousTest;
        if (genre == Genre::quitter)
            Quitter::demander(ModeLancement::deTest(), Language::en, *m_alertes, [&](bool r) { sousTest = r; });
        else
            Emplacement::demanderReel(ModeLancement::deTest(), Language::en, *m_alertes, [&](bool r) { sousTest = r; });
        // Under test the quit answers false and the guard answers true at once. The alert count
        // stays at 1, since nothing was shown.
        QCOMPARE(sousTest, std::optional(genre == Genre::garde));
        QCOMPARE(m_alertes->montrees.size(), 1);
    }

    void garde_data()
    {
        QTest::addColumn<bool>("sousTest");
        QTest::addColumn<bool>("aPart");
        QTest::addColumn<bool>("dansApplications");
        QTest::addColumn<bool>("montree");
        // The guard shows only outside Applications, outside test runs and outside the
        // separate-folder mode.
        QTest::newRow("hors Applications") << false << false << false << true;
        QTest::newRow("installée") << false << false << true << false;
        QTest::newRow("dossier à part") << false << true << false << false;
        QTest::newRow("sous test") << true << false << false << false;
    }

    void garde()
    {
        QFETCH(bool, sousTest);
        QFETCH(bool, aPart);
        QFETCH(bool, dansApplications);
        QFETCH(bool, montree);
        const auto banc = nouveauBanc();
        // ModeLancement takes the test flag and the separate-folder flag.
        Composition::Options reglage = options(*banc->store, ModeLancement(sousTest, aPart));
        reglage.dansApplications = [dansApplications] { return dansApplications; };
        const auto maison = this->maison(std::move(reglage));
        AppDelegate &delegue = maison->delegue();
        delegue.applicationWillFinishLaunching();
        delegue.applicationDidFinishLaunching();
        QCOMPARE(m_alertes->montrees.size(), montree ? 1 : 0);
        // While the guard waits for an answer, the delegate reports waiting and the screens are
        // not made yet.
        QCOMPARE(Tests::AppDelegatePourTests::enAttenteDeReponse(delegue), montree);
        // The screens, the store's among them, are made once the guard has let the launch go on.
        QCOMPARE(maison->storeEtFenetres() != nullptr, !montree);
    }

    void gardeQuitter()
    {
        // Quitting at the guard ends the launch there: no store, no listener.
        const auto banc = nouveauBanc();
        Composition::Options reglage = options(*banc->store);
        reglage.dansApplications = [] { return false; };
        const auto maison = this->maison(std::move(reglage));
        AppDelegate &delegue = maison->delegue();
        delegue.applicationDidFinishLaunching();
        QCOMPARE(m_alertes->montrees, QList{Emplacement::alerte(Language::fr)});
        // Rank 0 is Quit: one end, nothing made, no listener, and horsApplications stays false.
        m_alertes->repondre(0);
        QCOMPARE(m_terminer, 1);
        QCOMPARE(maison->storeEtFenetres(), nullptr);
        QCOMPARE(Tests::AppDelegatePourTests::ecouteMontrer(delegue), nullptr);
        QVERIFY(!maison->communs()->horsApplications);
        // applicationWillTerminate still runs after a quit at the guard, as the end of a real run
        // would call it.
        delegue.applicationWillTerminate();
    }

    void gardeContinuer()
    {
        // Going on from outside refuses opening at login later, and the launch goes on.
        const auto banc = nouveauBanc();
        Composition::Options reglage = options(*banc->store);
        reglage.dansApplications = [] { return false; };
        const auto maison = this->maison(std::move(reglage));
        AppDelegate &delegue = maison->delegue();
        delegue.applicationDidFinishLaunching();
        QCOMPARE(maison->storeEtFenetres(), nullptr);
        // Rank 1 is Continue: horsApplications is set and the screens are made over the bench's
        // own store.
        m_alertes->repondre(1);
        QVERIFY(maison->communs()->horsApplications);
        QVERIFY(maison->storeEtFenetres());
        QCOMPARE(&maison->storeEtFenetres()->store, banc->store.get());
        QCOMPARE(m_terminer, 0);

        // The login item of the run, as the settings window works with it.
        const Demarrage::Contexte demarrage = maison->contexteDemarrage();
        // Turning opening at login on is refused, with the reason horsApplications recorded.
        // Turning it off still succeeds.
        QVERIFY(!Demarrage::regler(true, demarrage));
        QCOMPARE(maison->communs()->dernierRefus, std::optional(RefusOuverture::horsApplications));
        QVERIFY(Demarrage::regler(false, demarrage));
        delegue.applicationWillTerminate();
    }

    void quitterPendantLaGarde()
    {
        // A quit while the guard asks needs no question, and the answer that comes later does
        // nothing more.
        const auto banc = nouveauBanc();
        Composition::Options reglage = options(*banc->store);
        reglage.dansApplications = [] { return false; };
        const auto maison = this->maison(std::move(reglage));
        AppDelegate &delegue = maison->delegue();
        delegue.applicationDidFinishLaunching();
        // The quit needs no confirmation here, since no update runs yet: one end, no new alert.
        delegue.quitter();
        QCOMPARE(m_terminer, 1);
        delegue.applicationWillTerminate();
        // The late Continue must not build the screens after the quit.
        m_alertes->repondre(1);
        QCOMPARE(maison->storeEtFenetres(), nullptr);
    }

    void etapes_data()
    {
        QTest::addColumn<bool>("premierLancementFait");
        QTest::addColumn<bool>("dock");
        QTest::newRow("premier lancement, sans Dock") << false << false;
        QTest::newRow("lancement suivant, sans Dock") << true << false;
        QTest::newRow("lancement suivant, Dock") << true << true;
    }

    void etapes()
    {
        QFETCH(bool, premierLancementFait);
        QFETCH(bool, dock);
        const auto banc = bancQuiDemarre();
        const auto maison = this->maison(*banc->store);
        Composition::Communs &services = *maison->communs();
        services.reglages.setPremierLancementFait(premierLancementFait);
        services.reglages.setMontrerDansLeDock(dock);
        services.reglages.setLanguageChoice(u"de"_s);
        // The policy starts opposite to the Dock setting, so the launch must change it with
        // exactly one Dock system call.
        services.activation.setPolitique(dock ? Activation::Politique::accessoire : Activation::Politique::reguliere);
        ecransSansAffichage(*maison);
        const int politiques = Dock::appelsAuSysteme();

        AppDelegate &delegue = maison->delegue();
        delegue.applicationWillFinishLaunching();
        delegue.applicationDidFinishLaunching();

        QVERIFY(maison->storeEtFenetres());
        // German "Bearbeiten" as the second menu title shows the menu was installed in the chosen
        // language.
        QCOMPARE(services.menu.installee().value(1).titre, u"Bearbeiten"_s);
        QCOMPARE(Dock::appelsAuSysteme(), politiques + 1);
        QCOMPARE(services.activation.politique(),
                 dock ? Activation::Politique::reguliere : Activation::Politique::accessoire);
        // annoncer is set only when the first launch was already done.
        QCOMPARE(static_cast<bool>(banc->store->annoncer), premierLancementFait);
        // The timer and watcher are running because the bench allows starting under test.
        QVERIFY(AccesStore::minuteur(*banc->store));
        QVERIFY(AccesStore::surveillance(*banc->store));
        QVERIFY(Tests::AppDelegatePourTests::ecouteMontrer(delegue));
        // No embedded key or feed here: the own updater stays off, and its check does nothing.
        QCOMPARE(services.misesAJour.controleur(), nullptr);
        const int revision = services.misesAJour.revision();
        // With no updater controller, neither the menu action nor the update notification changes
        // the revision.
        services.menu.declencher(MenuPrincipal::Action::verifierMisesAJour);
        QVERIFY(services.centre);
        services.centre->delegue.recevoir(Notifier::idMiseAJourIlvaren.toString());
        QCOMPARE(services.misesAJour.revision(), revision);
        // Waits until no store check is running before going on to the teardown steps.
        QTRY_VERIFY_WITH_TIMEOUT(!banc->store->verificationEnCours(), 10000);

        // Under a test run nothing registers a listener.
        const auto autre = this->maison(*banc->store, ModeLancement::deTest());
        AppDelegate &sousTest = autre->delegue();
        sousTest.applicationDidFinishLaunching();
        QCOMPARE(Tests::AppDelegatePourTests::ecouteMontrer(sousTest), nullptr);

        // Ending the launch stops the store's timer and watcher.
        delegue.applicationWillTerminate();
        QCOMPARE(AccesStore::minuteur(*banc->store), nullptr);
        QCOMPARE(AccesStore::surveillance(*banc->store), nullptr);
    }

    void changementDeLangue()
    {
        const auto banc = nouveauBanc();
        const auto maison = this->maison(*banc->store, ModeLancement::deTest());
        AppDelegate &delegue = maison->delegue();
        delegue.applicationDidFinishLaunching();
        Composition::Communs &services = *maison->communs();
        Composition::StoreEtFenetres &ecrans = *maison->storeEtFenetres();
        // "Fenêtre" as the third menu title is the French from the shared settings.
        QCOMPARE(services.menu.installee().value(2).titre, u"Fenêtre"_s);

        // The choice made in the settings window reaches the delegate.
        ecrans.reglages.preparer(RubriqueReglages::general);
        // The settings window's choice reaches the menu without an explicit call. The about window
        // is only built when asked for.
        ecrans.reglages.vue()->choisirLangue(u"es"_s);
        QCOMPARE(services.menu.installee().value(2).titre, u"Ventana"_s);
        // The about window was never opened: it is still not made.
        QCOMPARE(ecrans.aPropos.fenetre(), nullptr);

        ecrans.aPropos.preparer();
        services.reglages.setLanguageChoice(u"de"_s);
        // Here the choice is set directly, so changementDeLangue is called by hand. The
        // already-built about window retitles itself.
        delegue.changementDeLangue();
        QCOMPARE(ecrans.aPropos.fenetre()->title(), u"Über Ilvaren"_s);
        QCOMPARE(services.menu.installee().value(2).titre, u"Fenster"_s);
    }

    void quitter()
    {
        auto banc = nouveauBanc();
        const auto maison = this->maison(*banc->store);
        ecransSansAffichage(*maison);
        AppDelegate &delegue = maison->delegue();
        delegue.applicationDidFinishLaunching();

        // Nothing runs: at once, without a word.
        delegue.quitter();
        // With nothing running, the end comes at once and no alert is shown.
        QCOMPARE(m_terminer, 1);
        QVERIFY(m_alertes->montrees.isEmpty());

        // An update runs: the user is asked, once however many times the request comes.
        const Tessolin::AppDuMac cadran = Tessolin::Tests::appBrew(u"Cadran"_s, u"cadran"_s);
        banc->installerAvecMiseAJour({cadran});
        // retenir holds the package tool's command until liberer, so the update stays running.
        banc->brew->retenir = true;
        auto miseAJour = banc->store->mettreAJour(cadran);
        // The store outlives its update, whatever this test finds.
        const auto fin = qScopeGuard([&] {
            banc->brew->liberer();
            Tessolin::Tests::finir(std::move(miseAJour));
        });
        QTRY_COMPARE_WITH_TIMEOUT(banc->brew->enAttente(), 1, 10000);
        QVERIFY(!banc->store->enCours().isEmpty());
        delegue.quitter();
        // Two requests give a single alert.
        delegue.quitter();
        QCOMPARE(m_alertes->montrees, QList{Quitter::alerte(Language::fr)});
        QVERIFY(Tests::AppDelegatePourTests::enAttenteDeReponse(delegue));
        // Rank 1 is Cancel: no end, and the delegate no longer waits for an answer.
        m_alertes->repondre(1);
        QCOMPARE(m_terminer, 1);
        QVERIFY(!Tests::AppDelegatePourTests::enAttenteDeReponse(delegue));

        // Under a test run the confirmation answers no by itself.
        {
            // Scoped so that this composition is gone before the confirmation that follows.
            const auto autre = this->maison(*banc->store, ModeLancement::deTest());
            AppDelegate &sousTest = autre->delegue();
            sousTest.applicationDidFinishLaunching();
            sousTest.quitter();
            QCOMPARE(m_alertes->montrees.size(), 1);
            QCOMPARE(m_terminer, 1);
        }

        // Confirmed: nothing new starts and the end waits for the update, whose result is kept.
        delegue.quitter();
        QCOMPARE(m_alertes->montrees.size(), 2);
        // Rank 0 confirms: the delegate enters its exit, the store closes, and the end waits for
        // the held update.
        m_alertes->repondre(0);
        QTRY_VERIFY(delegue.enSortie());
        QCOMPARE(m_terminer, 1);
        QVERIFY(banc->store->ferme());
        // Another copy launched now is told this one is leaving.
        QVERIFY(maison->copie().sortante());
        // Another copy's request to show, sent with this process id, is refused while this one is
        // leaving.
        QVERIFY(!maison->copie().Montrer(QString::number(maison->options().pid)));
        // Asked again meanwhile: the running commands are stopped, without another question.
        QVERIFY(!banc->store->commandesInterrompues());
        // A third request during the exit interrupts running commands and shows no alert.
        delegue.quitter();
        QVERIFY(banc->store->commandesInterrompues());
        QCOMPARE(m_alertes->montrees.size(), 2);
        banc->brew->liberer();
        // Once the command is freed, the update ends and the second end comes. The update's result
        // is found in the state file.
        QTRY_COMPARE(m_terminer, 2);
        QVERIFY(Tessolin::lireEtat(banc->store->fichierEtat()).resultats.contains(cadran.chemin()));

    }

    void uneSeuleSortie_data()
    {
        QTest::addColumn<QString>("demande");
        QTest::newRow("SIGTERM") << u"SIGTERM"_s;
        QTest::newRow("SIGINT") << u"SIGINT"_s;
        QTest::newRow("Quitter() d'une autre copie") << u"bus"_s;
        QTest::newRow("menu") << u"menu"_s;
    }

    void uneSeuleSortie()
    {
        QFETCH(QString, demande);
        const auto banc = bancQuiDemarre();
        Composition::Options reglage = options(*banc->store, ModeLancement::deTest());
        // Ending quits the event loop, so executer returns.
        reglage.terminer = [] { QCoreApplication::quit(); };
        const auto maison = this->maison(std::move(reglage));
        AppDelegate &delegue = maison->delegue();

        const int signal = demande == u"SIGINT" ? SIGINT : SIGTERM;
        // The handler is saved before and compared after: executer must leave the signal's
        // handling as it found it.
        struct sigaction avant = {};
        ::sigaction(signal, nullptr, &avant);
        bool demarre = false;
        // A zero-delay single shot runs once executer has started the event loop. It records that
        // the store's timer exists, then sends the request.
        QTimer::singleShot(0, [&] {
            demarre = AccesStore::minuteur(*banc->store) != nullptr;
            if (demande.startsWith(u"SIG"))
                ::raise(signal);
            else if (demande == u"bus")
                maison->copie().Quitter();
            else
                maison->communs()->menu.declencher(MenuPrincipal::Action::terminate);
        });
        // A hang fails here within seconds instead of at the test's time limit.
        QTimer garde;
        garde.setSingleShot(true);
        // Exit code 99 tells a hang apart from the normal 0 that is checked just below.
        QObject::connect(&garde, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        garde.start(10s);

        QCOMPARE(AppLauncher::executer(delegue), 0);
        QVERIFY(demarre);
        // The store was stopped before the end.
        QCOMPARE(AccesStore::minuteur(*banc->store), nullptr);
        QCOMPARE(AccesStore::surveillance(*banc->store), nullptr);
        struct sigaction apres = {};
        ::sigaction(signal, nullptr, &apres);
        QVERIFY(apres.sa_sigaction == avant.sa_sigaction);
    }

    void fenetresEtPolitique_data()
    {
        QTest::addColumn<uint>("drapeaux");
        QTest::addColumn<Activation::Politique>("politique");
        QTest::addColumn<uint>("attendus");
        // These hints must come through unchanged; only the Window or Tool type changes.
        const Qt::WindowFlags indices = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        const auto ou = [](Qt::WindowFlags a, Qt::WindowFlags b) { return uint((a | b).toInt()); };
        // Regular gives Window, while accessory and interdite give Tool. Other flags, such as the
        // minimise hint, are kept.
        QTest::newRow("régulière") << ou(Qt::Tool, indices) << Activation::Politique::reguliere << ou(Qt::Window, indices);
        QTest::newRow("accessoire") << ou(Qt::Window, indices) << Activation::Politique::accessoire
                                    << ou(Qt::Tool, indices);
        QTest::newRow("accessoire, déjà") << ou(Qt::Tool, {}) << Activation::Politique::accessoire << ou(Qt::Tool, {});
        QTest::newRow("interdite") << ou(Qt::Window, Qt::WindowMinimizeButtonHint) << Activation::Politique::interdite
                                   << ou(Qt::Tool, Qt::WindowMinimizeButtonHint);
    }

    void fenetresEtPolitique()
    {
        QFETCH(uint, drapeaux);
        QFETCH(Activation::Politique, politique);
        // Flags travel as uint in the data table and are turned back with fromInt.
        QTEST(uint(FenetresQml::drapeaux(Qt::WindowFlags::fromInt(int(drapeaux)), politique).toInt()), "attendus");
    }

    void fenetresHorsDeLaBarreDesTaches()
    {
        Composition maison(Tests::optionsDeTest());
        Activation &activation = maison.preparerCommuns().activation;
        activation.setPolitique(Activation::Politique::reguliere);
        QWindow fenetre;
        fenetre.setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        fenetre.resize(200, 100);
        // The window's type follows the policy from here on, including later changes.
        FenetresQml::suivrePolitique(fenetre, activation);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QCOMPARE(fenetre.type(), Qt::Window);

        activation.setPolitique(Activation::Politique::accessoire);
        QCOMPARE(fenetre.type(), Qt::Tool);
        QVERIFY(fenetre.flags().testFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
        // After the type change the window must still be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));

        activation.setPolitique(Activation::Politique::reguliere);
        QCOMPARE(fenetre.type(), Qt::Window);
        QVERIFY(fenetre.isVisible());

        // A window built while the application is an accessory one starts out of the task bar.
        activation.setPolitique(Activation::Politique::accessoire);
        // The about window, built while the policy is accessory, starts as Tool and then follows
        // the switch back to regular.
        FenetreAPropos &aPropos = maison.preparerStoreEtFenetres().aPropos;
        aPropos.preparer();
        QVERIFY(aPropos.fenetre());
        QCOMPARE(aPropos.fenetre()->type(), Qt::Tool);
        activation.setPolitique(Activation::Politique::reguliere);
        QCOMPARE(aPropos.fenetre()->type(), Qt::Window);
    }
};

QTEST_MAIN(TestLancement)
#include "tst_lancement.moc"
