/*
 * Exercises VaviVaVidStore: construction and file locations, state and app observation through
 * change signals, saving with journalled failures, locale to country, the check interval and its
 * timer, start and stop with folder watching, and destruction while an operation waits. Most tests
 * build the store through Tests::BancStore, which cannot start. BancDemarrable can, and it watches
 * its own Applications folder with short waits. A Barrage hooked into a dependency holds one call
 * with two semaphores, so a test can destroy the store at that exact wait. It then releases
 * everything and checks the operation ends without writing state.
 */
#include "AccesStore.h"
#include "Finir.h"
#include "FabriqueBundles.h"
#include "FichiersDeTest.h"
#include "MisesAJourDeTest.h"
#include "ReseauFactice.h"
#include "StoreDeTest.h"

#include "Installees/CatalogueHomebrew.h"
#include "Installees/ReseauReel.h"
#include "Installees/SurveillanceInstallations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimeZone>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using Tests::AccesStore;
using Tests::appDeTest;

// Lets std::optional<QString> be a QTest data column and a QCOMPARE operand.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace std::chrono_literals;

namespace {

// A store allowed to start under the test run, watching its own applications folder with short waits.
struct BancDemarrable : Tests::BancStore {
    // Shared with the store, so tests can hold, answer and release its requests.
    std::shared_ptr<Tests::ReseauFactice> reseau = std::make_shared<Tests::ReseauFactice>();
    QString applications = dossier.filePath(u"Applications"_s);

    // appels, when given, carries the inotify calls a test substitutes, as surveillanceRefusee
    // does.
    explicit BancDemarrable(std::optional<Plateforme::AppelsInotify> appels = std::nullopt)
        : BancStore({.configurer = [appels](VaviVaVidStore::Configuration &configuration) {
            configuration.surveillance = {20ms, std::nullopt, appels};
            // Without this flag demarrer does nothing under the test run, as demarrerSousTest
            // checks.
            configuration.demarrerSousTest = true;
        }})
    {
        QDir().mkpath(applications);
        // Replaced after construction so every check goes to the fake network instead of the real
        // one.
        store->reseau = reseau;
    }
};

// Delivers posted events, then runs pending ones once, so work queued by demarrer has had its
// chance before a test asserts that nothing happened.
void toutTraiter()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Holds one call of a dependency that runs off the main thread until the test lets it go: the
// call of that number, or the first one made once the barrier is armed.
struct Barrage {
    // Held through shared_ptr so the copies captured by the store's lambdas share counters and
    // semaphores with the test's own instance.
    std::shared_ptr<QSemaphore> arrivees = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> passages = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic_int> appels = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<std::atomic_bool> arme = std::make_shared<std::atomic_bool>(false);
    // -1 matches no call number, so only arming holds a call.
    int retenu = -1;

    void operator()() const
    {
        // The count is read before the increment, so calls are numbered from 0: retenu 1 holds the
        // second call.
        const bool numero = (*appels)++ == retenu;
        // exchange clears the arming, so arming holds exactly one later call.
        if (!numero && !arme->exchange(false))
            return;
        arrivees->release();
        // The 10 s limit frees the waiting thread even if the test never opens the barrier.
        passages->tryAcquire(1, 10000);
    }
    // Whether a call is held now; the caller keeps the event loop turning meanwhile.
    bool atteint() const { return arrivees->available() > 0; }
    // Releases one pass; the tests call it only after the store is gone.
    void ouvrir() const { passages->release(); }
};

enum class Operation { miseAJour, plan, tout, verification, relecture, autoSparkle };
// Where an operation waits: the running applications read, a command, the applications listed,
// the catalogue or a feed fetched, the Sparkle applications' preferences read.
enum class Attente { releve, commande, listage, catalogue, recherche, autos };

// An Electron application whose feed is on the fake network.
AppDuMac electronDeTest(const QString &nom)
{
    return appDeTest({.nom = nom,
                      .famille = FamilleApp::electron,
                      .electron = SourceElectron{QUrl(u"https://127.0.0.1/"_s + nom + u".yml"_s)}});
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Attente)

class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructionParDefaut()
    {
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(u"donnees/etat.json"_s);
        // With no catalogue or journal path given, both go beside the state file in its folder.
        VaviVaVidStore store(fichier, std::nullopt, std::nullopt, u"Tessolin"_s);

        QCOMPARE(store.fichierEtat(), fichier);
        QCOMPARE(store.fichierCatalogue(), dossier.filePath(u"donnees/cask.json"_s));
        QCOMPARE(store.actions.journal.fichier, dossier.filePath(u"donnees/journal.log"_s));
        QCOMPARE(store.apps(), QList<AppDuMac>());
        QCOMPARE(store.etat(), Etat());
        QCOMPARE(store.revision(), 0);
        QVERIFY(!store.verificationEnCours());
        QVERIFY(!store.toutEnCours());
        QVERIFY(!store.occupe());
        QVERIFY(store.enCours().isEmpty());
        // The default period is 21600 s, six hours.
        QCOMPARE(store.intervalleVerification(), 21600.0);
        QVERIFY(store.lister);
        QVERIFY(store.maintenant);
        QVERIFY(!store.annoncer);
        QVERIFY(store.reseau);
        QCOMPARE(store.pays, VaviVaVidStore::paysDeLaLocale(QLocale::system()));
        // Neither timer nor watch exists before demarrer.
        QCOMPARE(AccesStore::minuteur(store), nullptr);
        QCOMPARE(AccesStore::surveillance(store), nullptr);
        QVERIFY(VaviVaVidStore::sousTest());
        // Nothing is written by the construction itself.
        QVERIFY(!QDir(dossier.filePath(u"donnees"_s)).exists());
    }

    void constructionAvecEmplacements()
    {
        QTemporaryDir dossier;
        Etat etat;
        etat.casksAuto = {u"firefox"_s};
        etat.ignorees.insert(u"/a.app"_s, u"2.0"_s);
        ecrireEtat(etat, dossier.filePath(u"etat.json"_s));

        // The state file written just before is read at construction.
        VaviVaVidStore store(dossier.filePath(u"etat.json"_s), dossier.filePath(u"cache/c.json"_s),
                             dossier.filePath(u"j.log"_s), u"Ilvaren"_s);
        QCOMPARE(store.fichierCatalogue(), dossier.filePath(u"cache/c.json"_s));
        QCOMPARE(store.actions.journal.fichier, dossier.filePath(u"j.log"_s));
        QCOMPARE(store.etat(), etat);
    }

    void fichierIllisible()
    {
        QTemporaryDir dossier;
        QFile fichier(dossier.filePath(u"etat.json"_s));
        QVERIFY(fichier.open(QIODevice::WriteOnly));
        fichier.write("[1, 2]");
        fichier.close();
        // A JSON array where an object is expected gives a default Etat instead of failing the
        // construction.
        VaviVaVidStore store(dossier.filePath(u"etat.json"_s), std::nullopt, std::nullopt, u"Tessolin"_s);
        QCOMPARE(store.etat(), Etat());
    }

    void enregistrer()
    {
        Tests::BancStore banc;
        banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"brave-browser"_s); });
        banc.store->enregistrer();
        QCOMPARE(lireEtat(banc.fichierEtat()), banc.store->etat());
    }

    // A save that fails says why in the journal, once for as long as the same cause lasts.
    void enregistrementImpossible()
    {
        Tests::BancStore banc;
        const QString fichier = banc.fichierEtat();
        const QString dossierALaPlace = u"état non enregistré : un dossier porte ce nom (fichier)"_s;
        // A folder at the state file's path makes every save fail; two saves with the same cause
        // give one journal line.
        QVERIFY(QDir().mkpath(fichier + u"/dedans"_s));
        banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"a"_s); });
        banc.store->enregistrer();
        banc.store->enregistrer();
        QCOMPARE(banc.journal(), QStringList{dossierALaPlace});

        // Another cause is told as well.
        QVERIFY(QDir(fichier).removeRecursively());
        const QString obstacle = banc.dossier.filePath(u"obstacle"_s);
        QFile fichierObstacle(obstacle);
        QVERIFY(fichierObstacle.open(QIODevice::WriteOnly));
        fichierObstacle.close();
        // Through a symbolic link, the state file's folder becomes a path under a regular file: a
        // new cause, so a new line.
        QVERIFY(QFile::link(obstacle + u"/etat.json"_s, fichier));
        banc.store->enregistrer();
        QCOMPARE(banc.journal(),
                 (QStringList{dossierALaPlace, u"état non enregistré : un fichier barre le chemin (dossier)"_s}));

        // Once a save goes through, the next failure is told again.
        QVERIFY(QFile::remove(fichier));
        // A successful save resets the memory of the last cause, so the folder cause is told a
        // third time.
        banc.store->enregistrer();
        QCOMPARE(lireEtat(fichier), banc.store->etat());
        QVERIFY(QFile::remove(fichier));
        QVERIFY(QDir().mkpath(fichier + u"/dedans"_s));
        banc.store->enregistrer();
        QCOMPARE(banc.journal().size(), 3);
        QCOMPARE(banc.journal().last(), dossierALaPlace);
    }

    void pays_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<std::optional<QString>>("attendu");
        // The answer is the lowercase two-letter region code.
        QTest::newRow("France") << QLocale(QLocale::French, QLocale::France) << std::optional(u"fr"_s);
        QTest::newRow("États-Unis") << QLocale(QLocale::English, QLocale::UnitedStates) << std::optional(u"us"_s);
        QTest::newRow("Suisse alémanique") << QLocale(QLocale::German, QLocale::Switzerland) << std::optional(u"ch"_s);
        // The C locale and a region that is not a country both give no answer.
        QTest::newRow("sans région") << QLocale::c() << std::optional<QString>();
        QTest::newRow("une région qui n'est pas un pays") << QLocale(QLocale::Spanish, QLocale::LatinAmerica)
                                                          << std::optional<QString>();
    }

    void pays()
    {
        QFETCH(QLocale, locale);
        QFETCH(std::optional<QString>, attendu);
        QCOMPARE(VaviVaVidStore::paysDeLaLocale(locale), attendu);
    }

    void appsObservees()
    {
        Tests::BancStore banc;
        QSignalSpy spy(banc.store.get(), &VaviVaVidStore::appsChanged);
        const QList<AppDuMac> apps{appDeTest({.nom = u"A"_s}), appDeTest({.nom = u"B"_s})};
        banc.store->setApps(apps);
        QCOMPARE(spy.count(), 1);
        // An identical list emits nothing; appsChanged follows real differences only.
        banc.store->setApps(apps);
        QCOMPARE(spy.count(), 1);

        // One field of one record differs.
        QList<AppDuMac> autres = apps;
        autres[1].storeNonGere = true;
        banc.store->setApps(autres);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(banc.store->apps(), autres);
    }

    void etatObserve()
    {
        Tests::BancStore banc;
        QSignalSpy spy(banc.store.get(), &VaviVaVidStore::etatChanged);
        // setEtat compares before emitting, unlike modifierEtat below.
        banc.store->setEtat(Etat());
        QCOMPARE(spy.count(), 0);

        Etat etat;
        etat.notifiees.insert(u"a|1"_s);
        banc.store->setEtat(etat);
        QCOMPARE(spy.count(), 1);
        banc.store->setEtat(etat);
        QCOMPARE(spy.count(), 1);

        // In place, even when nothing ends up different.
        banc.store->modifierEtat([](Etat &e) { e.notifiees.insert(u"a|1"_s); });
        QCOMPARE(spy.count(), 2);
        banc.store->modifierEtat([](Etat &e) { e.casksAuto.insert(u"b"_s); });
        QCOMPARE(spy.count(), 3);
        QVERIFY(banc.store->etat().casksAuto.contains(u"b"_s));
    }

    // Busy means an installation runs; a check alone, or a path in progress, is not.
    void occupeObserve()
    {
        BancDemarrable banc;
        const AppDuMac cask = appDeTest({.nom = u"Cask"_s, .famille = FamilleApp::homebrew, .cask = u"cask"_s});
        banc.store->setApps({cask});
        banc.installees->poser({cask});
        QSignalSpy occupe(banc.store.get(), &VaviVaVidStore::occupeChanged);
        QSignalSpy enCours(banc.store.get(), &VaviVaVidStore::enCoursChanged);

        // The suspended network keeps the check waiting without making the store busy.
        banc.reseau->suspendre(true);
        auto verification = banc.store->verifier();
        QVERIFY(banc.store->verificationEnCours());
        QVERIFY(!banc.store->occupe());
        QCOMPARE(occupe.count(), 0);

        // retenir holds the brew command, so the update stays in progress until liberer.
        banc.brew->retenir = true;
        auto miseAJour = banc.store->mettreAJour(cask);
        QTRY_COMPARE(banc.brew->enAttente(), 1);
        QVERIFY(banc.store->occupe());
        QCOMPARE(occupe.count(), 1);
        // During the update enCours holds the application's path, then empties when it ends.
        QCOMPARE(banc.store->enCours(), QSet<QString>{cask.chemin()});
        QCOMPARE(enCours.count(), 1);

        banc.brew->liberer();
        QVERIFY(Tests::finir(std::move(miseAJour)));
        QVERIFY(!banc.store->occupe());
        QCOMPARE(occupe.count(), 2);
        QVERIFY(banc.store->enCours().isEmpty());
        QCOMPARE(enCours.count(), 2);

        // No automatic run after the check.
        banc.brew->estDisponible = false;
        banc.reseau->suspendre(false);
        banc.reseau->libererTout();
        QVERIFY(Tests::finir(std::move(verification)));
        QCOMPARE(occupe.count(), 2);
    }

    void intervalle_data()
    {
        QTest::addColumn<double>("valeur");
        QTest::addColumn<double>("attendu");
        // Values below 900 s are raised to 900, including negatives; non-finite ones fall back to
        // the 21600 s default; large ones are kept.
        QTest::newRow("sous le plancher") << 60.0 << 900.0;
        QTest::newRow("négatif") << -5.0 << 900.0;
        QTest::newRow("plancher") << 900.0 << 900.0;
        QTest::newRow("une heure") << 3600.0 << 3600.0;
        QTest::newRow("infini") << std::numeric_limits<double>::infinity() << 21600.0;
        QTest::newRow("moins l'infini") << -std::numeric_limits<double>::infinity() << 21600.0;
        QTest::newRow("pas un nombre") << std::numeric_limits<double>::quiet_NaN() << 21600.0;
        QTest::newRow("très long") << 1e9 << 1e9;
    }

    void intervalle()
    {
        QFETCH(double, valeur);
        QFETCH(double, attendu);
        Tests::BancStore banc;
        banc.store->setIntervalleVerification(valeur);
        QCOMPARE(banc.store->intervalleVerification(), attendu);
        // No timer without a start.
        QCOMPARE(AccesStore::minuteur(*banc.store), nullptr);
    }

    // Everything the store is made with reaches what uses it, without any change afterwards.
    void configuration()
    {
        QTemporaryDir dossier;
        Hotes hotes;
        hotes.catalogueCasks = QUrl(u"http://127.0.0.1:9"_s);
        hotes.webAppStore = u"127.0.0.1"_s;
        const QDateTime date(QDate(2025, 3, 1), QTime(8, 30), QTimeZone::utc());
        const QString applications = dossier.filePath(u"Applications"_s);
        const QString caskroom = dossier.filePath(u"Caskroom"_s);
        // Two bundles, one of them linked from the caskroom, so the real listing finds two apps
        // and one carries a cask.
        QVERIFY(Tests::FabriqueBundles::app(applications + u"/Creative Cloud.app"_s,
                                            Tests::FabriqueBundles::infos(u"com.adobe.acc.AdobeCreativeCloud"_s)));
        QVERIFY(Tests::FabriqueBundles::app(applications + u"/Cadran.app"_s,
                                            Tests::FabriqueBundles::infos(u"com.exemple.cadran"_s, u"1.0"_s)));
        QVERIFY(Tests::FabriqueBundles::lienCask(caskroom, u"cadran"_s, u"1.0"_s, applications + u"/Cadran.app"_s));

        // Each configured value must reach its user: hotes the store and its actions, maintenant
        // the clock, autoUpdate the MAU path, agent and catalogue host the real network client,
        // cheminsBrew the real brew.
        VaviVaVidStore store(VaviVaVidStore::Configuration{
            .fichierEtat = dossier.filePath(u"etat.json"_s),
            .agent = u"Ilvaren"_s,
            .hotes = hotes,
            .dossiers = {applications},
            .caskrooms = {caskroom},
            .cheminsBrew = {dossier.filePath(u"bin/brew"_s)},
            .autoUpdate = dossier.filePath(u"MAU.app"_s),
            .maintenant = [date] { return date; },
        });

        QCOMPARE(store.hotes(), hotes);
        QCOMPARE(store.actions.hotes, hotes);
        QCOMPARE(store.maintenant(), date);
        QCOMPARE(store.actions.microsoft->autoUpdate(), dossier.filePath(u"MAU.app"_s));
        const auto *client = dynamic_cast<const ReseauReel *>(store.reseau.get());
        QVERIFY(client);
        QCOMPARE(client->agent, u"Ilvaren"_s);
        // The catalogue address is the configured host followed by /api/cask.json.
        QCOMPARE(client->urlCatalogue, QUrl(u"http://127.0.0.1:9/api/cask.json"_s));
        const auto *brew = dynamic_cast<const BrewReel *>(store.actions.brew.get());
        QVERIFY(brew);
        QCOMPARE(brew->chemins, QStringList{dossier.filePath(u"bin/brew"_s)});

        // The real listing, look-up and re-reading work in the configured folders.
        const QList<AppDuMac> apps = store.lister();
        QCOMPARE(apps.size(), 2);
        QCOMPARE(apps.at(0).cask(), std::optional(u"cadran"_s));
        QCOMPARE(store.actions.trouverApp(u"com.adobe.acc.AdobeCreativeCloud"_s),
                 std::optional(applications + u"/Creative Cloud.app"_s));
        // The version is read back from the bundle, with an empty second member.
        QCOMPARE(store.actions.versionInstallee(apps.at(0)), std::optional(ActionsMiseAJour::Version{u"1.0"_s, QString()}));
    }

    void demarrerSousTest()
    {
        Tests::BancStore banc;
        // BancStore does not allow a start under test, so no timer, watch or check appears.
        banc.store->demarrer();
        toutTraiter();
        QCOMPARE(AccesStore::minuteur(*banc.store), nullptr);
        QCOMPARE(AccesStore::surveillance(*banc.store), nullptr);
        QCOMPARE(banc.installees->lectures(), 0);
        QCOMPARE(banc.store->revision(), 0);
    }

    void demarrer()
    {
        BancDemarrable banc;
        banc.store->demarrer();
        // The first check comes once the caller is done.
        QVERIFY(!banc.store->verificationEnCours());
        QCOMPARE(banc.installees->lectures(), 0);
        const QTimer *minuteur = AccesStore::minuteur(*banc.store);
        QVERIFY(minuteur);
        QVERIFY(minuteur->isActive());
        QVERIFY(!minuteur->isSingleShot());
        // The six-hour default in milliseconds; the timer repeats.
        QCOMPARE(minuteur->interval(), 21'600'000);
        QVERIFY(AccesStore::surveillance(*banc.store));
        QVERIFY(AccesStore::surveillance(*banc.store)->surveille());
        // The first check runs from the event loop and bumps the revision to 1.
        QTRY_COMPARE(banc.store->revision(), 1);

        // Once.
        const auto *surveillance = AccesStore::surveillance(*banc.store);
        // A second demarrer keeps the same timer and watch and runs no second check.
        banc.store->demarrer();
        toutTraiter();
        QCOMPARE(AccesStore::minuteur(*banc.store), minuteur);
        QCOMPARE(AccesStore::surveillance(*banc.store), surveillance);
        QCOMPARE(banc.store->revision(), 1);
        QCOMPARE(banc.installees->lectures(), 1);
    }

    void arreterPuisDemarrer()
    {
        BancDemarrable banc;
        banc.store->demarrer();
        QTRY_COMPARE(banc.store->revision(), 1);
        banc.store->arreter();
        QCOMPARE(AccesStore::minuteur(*banc.store), nullptr);
        QCOMPARE(AccesStore::surveillance(*banc.store), nullptr);
        // A second arreter does nothing.
        banc.store->arreter();

        // A restart runs a fresh first check, taking the revision to 2.
        banc.store->demarrer();
        QVERIFY(AccesStore::minuteur(*banc.store));
        QTRY_COMPARE(banc.store->revision(), 2);
    }

    void surveillanceRefusee_data()
    {
        QTest::addColumn<int>("accordees");
        QTest::newRow("aucune veille") << 0;
        QTest::newRow("le dossier seul") << 1;
    }

    // The system grants the first watches and refuses the others as its per-user limit does:
    // the journal says so once, the checks still list the applications (the first one and the
    // timer's), and what is watched still leads to a re-read.
    void surveillanceRefusee()
    {
        QFETCH(int, accordees);
        Plateforme::AppelsInotify appels = Plateforme::AppelsInotify::reels();
        auto restantes = std::make_shared<int>(accordees);
        // Fails with ENOSPC once accordees watches have been granted, as the per-user limit does.
        appels.ajouter = [reel = appels.ajouter, restantes](int fd, const char *chemin, std::uint32_t masque) {
            if (*restantes <= 0) {
                errno = ENOSPC;
                return -1;
            }
            --*restantes;
            return reel(fd, chemin, masque);
        };
        BancDemarrable banc(appels);
        // Each of them would take a watch of its own.
        for (const QString &paquet : {u"A.app/Contents"_s, u"B.app/Contents"_s, u"Outils/C.app/Contents"_s})
            QVERIFY(QDir(banc.applications).mkpath(paquet));
        banc.store->demarrer();
        QVERIFY(AccesStore::surveillance(*banc.store));
        QTRY_VERIFY(!AccesStore::surveillance(*banc.store)->enPreparation());
        // With zero granted nothing is watched; with one only the applications folder is.
        QCOMPARE(AccesStore::surveillance(*banc.store)->surveille(), accordees > 0);
        QCOMPARE(AccesStore::surveillance(*banc.store)->veilles(), accordees);
        QTRY_COMPARE(banc.store->revision(), 1);
        // Firing timeout by name runs the periodic check without waiting six hours; each check
        // reads the installed apps once.
        QVERIFY(QMetaObject::invokeMethod(const_cast<QTimer *>(AccesStore::minuteur(*banc.store)), "timeout"));
        QTRY_COMPARE(banc.store->revision(), 2);
        QCOMPARE(banc.installees->lectures(), 2);
        if (accordees > 0) {
            // Only a watched folder reports the new bundle and leads to a third read.
            QVERIFY(QDir(banc.applications).mkdir(u"D.app"_s));
            QTRY_COMPARE(banc.store->revision(), 3);
            QCOMPARE(banc.installees->lectures(), 3);
        }
        // Beside the checks' own lines.
        QCOMPARE(banc.journal().filter(u"Surveillance"_s),
                 QStringList{u"Surveillance des dossiers d'apps : certains dossiers ne sont pas surveillés (limite de surveillances du système atteinte)"_s});
    }

    void minuteurVerifie()
    {
        BancDemarrable banc;
        banc.store->demarrer();
        QTRY_COMPARE(banc.store->revision(), 1);
        QVERIFY(QMetaObject::invokeMethod(const_cast<QTimer *>(AccesStore::minuteur(*banc.store)), "timeout"));
        QTRY_COMPARE(banc.store->revision(), 2);
        QCOMPARE(banc.installees->lectures(), 2);
    }

    void periodeDuMinuteur()
    {
        BancDemarrable banc;
        banc.store->setIntervalleVerification(3600);
        banc.store->demarrer();
        const QTimer *avant = AccesStore::minuteur(*banc.store);
        // Seconds become milliseconds: 3600 s gives 3,600,000 ms.
        QCOMPARE(avant->interval(), 3'600'000);

        // The same period keeps the timer; another one replaces it, counting from now.
        banc.store->setIntervalleVerification(3600);
        QCOMPARE(AccesStore::minuteur(*banc.store), avant);
        banc.store->setIntervalleVerification(7200);
        QVERIFY(AccesStore::minuteur(*banc.store) != avant);
        QVERIFY(AccesStore::minuteur(*banc.store)->isActive());
        QCOMPARE(AccesStore::minuteur(*banc.store)->interval(), 7'200'000);

        // Longer than a timer counts: the longest it can.
        banc.store->setIntervalleVerification(1e9);
        // 1e9 s is 1e12 ms, beyond an int, so the interval is capped at the int maximum.
        QCOMPARE(AccesStore::minuteur(*banc.store)->interval(), std::numeric_limits<int>::max());
        QVERIFY(AccesStore::minuteur(*banc.store)->isActive());
    }

    void surveillanceRelit()
    {
        BancDemarrable banc;
        const AppDuMac ancienne = appDeTest({.nom = u"Ancienne"_s});
        banc.installees->poser({ancienne});
        banc.store->demarrer();
        QTRY_COMPARE(banc.store->revision(), 1);
        QTRY_VERIFY(!AccesStore::surveillance(*banc.store)->enPreparation());
        const AppDuMac nouvelle = appDeTest({.nom = u"Nouvelle"_s});
        banc.installees->poser({ancienne, nouvelle});
        // A new bundle in the watched folder triggers a re-read that logs the new app and bumps
        // the revision once.
        QVERIFY(QDir(banc.applications).mkdir(u"Nouvelle.app"_s));
        QTRY_COMPARE(banc.journal(), QStringList{u"Nouvelle 1.0 : nouvelle app, relue sur le disque"_s});
        QCOMPARE(banc.store->apps(), (QList<AppDuMac>{ancienne, nouvelle}));
        QCOMPARE(banc.store->revision(), 2);
    }

    // The store may go while any of its operations waits; the operation then ends without touching
    // it (the sanitizers watch), and writes nothing more.
    void detruitPendantUneAttente_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Attente>("attente");
        QTest::addColumn<int>("numero"); // of the wait of that kind, from 0
        QTest::newRow("mise à jour : relevé") << Operation::miseAJour << Attente::releve << 0;
        QTest::newRow("mise à jour : commande") << Operation::miseAJour << Attente::commande << 0;
        QTest::newRow("mise à jour : relistage") << Operation::miseAJour << Attente::listage << 0;
        QTest::newRow("plan : relevé") << Operation::plan << Attente::releve << 0;
        QTest::newRow("tout : relevé") << Operation::tout << Attente::releve << 0;
        QTest::newRow("tout : première commande") << Operation::tout << Attente::commande << 0;
        QTest::newRow("tout : relevé avant la seconde") << Operation::tout << Attente::releve << 1;
        QTest::newRow("tout : seconde commande") << Operation::tout << Attente::commande << 1;
        QTest::newRow("tout : relistage") << Operation::tout << Attente::listage << 0;
        QTest::newRow("vérification : listage") << Operation::verification << Attente::listage << 0;
        QTest::newRow("vérification : catalogue") << Operation::verification << Attente::catalogue << 0;
        QTest::newRow("vérification : recherche") << Operation::verification << Attente::recherche << 0;
        QTest::newRow("vérification : réglages Sparkle") << Operation::verification << Attente::autos << 0;
        QTest::newRow("vérification : relevé automatique") << Operation::verification << Attente::releve << 0;
        QTest::newRow("vérification : commande automatique") << Operation::verification << Attente::commande << 0;
        QTest::newRow("vérification : relistage automatique") << Operation::verification << Attente::listage << 1;
        QTest::newRow("relecture : listage") << Operation::relecture << Attente::listage << 0;
        QTest::newRow("Auto Sparkle : relecture des réglages") << Operation::autoSparkle << Attente::autos << 0;
    }

    void detruitPendantUneAttente()
    {
        QFETCH(Operation, operation);
        QFETCH(Attente, attente);
        QFETCH(int, numero);
        Tests::BancMisesAJour banc;
        auto reseau = std::make_shared<Tests::ReseauFactice>();
        banc.store->reseau = reseau;
        Barrage releves;
        Barrage listages;
        Barrage lectures;
        if (attente == Attente::releve)
            releves.retenu = numero;
        if (attente == Attente::listage)
            listages.retenu = numero;
        // Each barrier is captured by copy; its shared counters still tell the test when the call
        // arrives.
        banc.store->actions.releverEnCours = [releves, enCours = banc.enCours()] {
            releves();
            return enCours;
        };
        banc.store->lister = [listages, installees = banc.installees] {
            listages();
            return installees->lire();
        };
        // Holds a preference read only once armed, since retenu stays -1.
        banc.stockage->avantLecture = lectures;

        const AppDuMac un = Tests::appBrew(u"Un"_s, u"un"_s);
        const AppDuMac deux = Tests::appBrew(u"Deux"_s, u"deux"_s);
        const AppDuMac lueur = appDeTest({.nom = u"Lueur"_s, .famille = FamilleApp::sparkle, .autoPermiseParLApp = true});
        const AppDuMac cadran = electronDeTest(u"Cadran"_s);
        // Every run installs what was proposed.
        banc.relire(un, u"2.0"_s);
        banc.relire(deux, u"2.0"_s);
        // Commands are held only when the wait is a command; otherwise they run through.
        banc.brew->retenir = attente == Attente::commande;
        QCoro::Task<> tache;
        switch (operation) {
        case Operation::miseAJour:
            banc.installerAvecMiseAJour({un});
            tache = banc.store->mettreAJour(un);
            break;
        case Operation::plan:
            banc.installerAvecMiseAJour({un});
            // Wraps the typed task in a Task<> so one variable can hold any operation.
            tache = [](QCoro::Task<PlanMiseAJourGenerale> plan) -> QCoro::Task<> { co_await std::move(plan); }(
                banc.store->planToutMettreAJour());
            break;
        case Operation::tout: {
            banc.installerAvecMiseAJour({un, deux});
            // Two homebrew entries in the plan give two commands, which the rows with numero 1
            // need.
            const PlanMiseAJourGenerale plan = banc.store->planToutMettreAJour(banc.enCours());
            QCOMPARE(plan.homebrew.size(), 2);
            tache = [](QCoro::Task<IssueToutMettreAJour> tout) -> QCoro::Task<> { co_await std::move(tout); }(
                banc.store->toutMettreAJour(plan));
            break;
        }
        case Operation::verification:
            banc.installees->poser({un, lueur, cadran});
            // Marking "un" automatic makes the check run an update once the catalogue offers 2.0.
            banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"un"_s); });
            reseau->repondre(CatalogueHomebrew::url(banc.store->hotes()), R"([{"token":"un","version":"2.0"}])"_ba);
            reseau->repondre(QUrl(u"https://127.0.0.1/Cadran.yml"_s), "version: 2.0\n"_ba);
            // The network is held only for waits that happen on it.
            reseau->suspendre(attente == Attente::catalogue || attente == Attente::recherche || attente == Attente::autos);
            tache = banc.store->verifier();
            break;
        case Operation::relecture:
            banc.installees->poser({un});
            tache = banc.store->relireInstallees();
            break;
        case Operation::autoSparkle:
            banc.installer({lueur});
            // The preferences are read back once written.
            lectures.arme->store(true);
            tache = banc.store->poserAuto(true, lueur);
            break;
        }

        switch (attente) {
        case Attente::releve:
            QTRY_VERIFY(releves.atteint());
            break;
        case Attente::listage:
            QTRY_VERIFY(listages.atteint());
            break;
        case Attente::commande:
            // The commands before that one go through.
            for (int i = 0; i < numero; ++i) {
                QTRY_COMPARE(banc.brew->enAttente(), 1);
                banc.brew->liberer();
            }
            // One call per command so far confirms that the held command is the one of that
            // number.
            QTRY_COMPARE(banc.brew->appels.size(), numero + 1);
            QTRY_COMPARE(banc.brew->enAttente(), 1);
            break;
        case Attente::catalogue:
            QTRY_COMPARE(reseau->enAttente(), 1);
            break;
        case Attente::autos:
            if (operation == Operation::autoSparkle) {
                QTRY_VERIFY(lectures.atteint());
                break;
            }
            [[fallthrough]];
        case Attente::recherche:
            QTRY_COMPARE(reseau->enAttente(), 1);
            // The first request, the catalogue, goes through; the second must then be the Cadran
            // feed.
            reseau->libererPremiere();
            QTRY_COMPARE(reseau->demandes().size(), 2);
            QCOMPARE(reseau->demandes().last(), QUrl(u"https://127.0.0.1/Cadran.yml"_s));
            if (attente == Attente::autos) {
                // For the Sparkle preferences, arm the read before the feeds are released so it is
                // held.
                lectures.arme->store(true);
                reseau->libererTout();
                QTRY_VERIFY(lectures.atteint());
            }
            break;
        }

        const auto etatEcrit = [&banc] { return Tests::lireFichier(banc.fichierEtat()); };
        // Snapshot taken before the store goes, so any later write would show in the comparison.
        const QByteArray avant = etatEcrit();
        // The store is destroyed first, then every barrier, command and request is released, so
        // the operation resumes with the store already gone.
        banc.store.reset();
        releves.ouvrir();
        listages.ouvrir();
        lectures.ouvrir();
        banc.brew->liberer();
        reseau->libererTout();
        QVERIFY(Tests::finir(std::move(tache)));
        QCOMPARE(etatEcrit(), avant);
    }

    void detruitAvantLaPremiereVerification()
    {
        BancDemarrable banc;
        banc.store->demarrer();
        // Destroying the store before the event loop runs drops the queued first check, so nothing
        // is read.
        banc.store.reset();
        toutTraiter();
        QCOMPARE(banc.installees->lectures(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
