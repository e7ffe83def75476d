// What reads or writes other files on behalf of the store (the running applications, the
// manager's look-up, a bundle read again after an update, other applications' preferences,
// the listing) runs off the main thread: each such function here waits for a main-thread timer
// to tick, which it would wait for in vain on the main thread.

#include "MisesAJourDeTest.h"
#include "ReseauFactice.h"

#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Tessolin;
using namespace Tessolin::Tests;
using namespace std::chrono_literals;

namespace {

// Counts the calls of the functions it watches, and those that found the main thread stuck.
class Temoin
{
public:
    Temoin()
    {
        QObject::connect(&m_minuterie, &QTimer::timeout, [tours = m_tours] { ++*tours; });
        m_minuterie.start(5);
    }

    // Waits for two ticks of the main thread's timer, two seconds at most.
    void attendreLeFilPrincipal() const
    {
        ++*m_appels;
        const int depart = *m_tours;
        const auto limite = std::chrono::steady_clock::now() + 2s;
        while (*m_tours < depart + 2) {
            if (std::chrono::steady_clock::now() > limite) {
                ++*m_bloques;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    int appels() const { return *m_appels; }
    int bloques() const { return *m_bloques; }

private:
    QTimer m_minuterie;
    std::shared_ptr<std::atomic_int> m_tours = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<std::atomic_int> m_appels = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<std::atomic_int> m_bloques = std::make_shared<std::atomic_int>(0);
};

// Other applications' preferences, watched on their way to the bench's fake.
class StockageTemoin final : public StockageReglages
{
public:
    StockageTemoin(std::shared_ptr<StockageReglages> stockage, std::shared_ptr<Temoin> temoin)
        : m_stockage(std::move(stockage))
        , m_temoin(std::move(temoin))
    {
    }

    std::optional<QVariant> lire(const QString &cle, const QString &domaine) const override
    {
        m_temoin->attendreLeFilPrincipal();
        return m_stockage->lire(cle, domaine);
    }

    void ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine) override
    {
        m_temoin->attendreLeFilPrincipal();
        m_stockage->ecrire(cle, valeur, domaine);
    }

private:
    std::shared_ptr<StockageReglages> m_stockage;
    std::shared_ptr<Temoin> m_temoin;
};

enum class Attente { appsOuvertes, gestionnaire, versionRelue, preferences, listage };

AppDuMac appSparkle()
{
    return appDeTest({.nom = u"Etincelle"_s, .famille = FamilleApp::sparkle, .autoPermiseParLApp = true});
}

} // namespace

Q_DECLARE_METATYPE(Attente)

class TestFilPrincipal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void horsDuFilPrincipal_data()
    {
        QTest::addColumn<Attente>("attente");
        QTest::addColumn<int>("operation");

        QTest::newRow("apps ouvertes, une mise à jour") << Attente::appsOuvertes << 0;
        QTest::newRow("apps ouvertes, le plan") << Attente::appsOuvertes << 1;
        QTest::newRow("apps ouvertes, tout mettre à jour") << Attente::appsOuvertes << 2;
        QTest::newRow("apps ouvertes, Homebrew automatique") << Attente::appsOuvertes << 3;
        QTest::newRow("gestionnaire d'une app gérée ailleurs") << Attente::gestionnaire << 4;
        QTest::newRow("version relue après Homebrew") << Attente::versionRelue << 0;
        QTest::newRow("version relue après Microsoft AutoUpdate") << Attente::versionRelue << 2;
        QTest::newRow("Auto de Sparkle lu à la relecture") << Attente::preferences << 5;
        QTest::newRow("Auto de Sparkle lu à la vérification") << Attente::preferences << 6;
        QTest::newRow("Auto de Sparkle écrit") << Attente::preferences << 7;
        QTest::newRow("vérification demandée à Sparkle") << Attente::preferences << 8;
        QTest::newRow("listage") << Attente::listage << 5;
    }

    void horsDuFilPrincipal()
    {
        QFETCH(Attente, attente);
        QFETCH(int, operation);

        BancMisesAJour banc;
        auto temoin = std::make_shared<Temoin>();
        const AppDuMac brew = appBrew(u"Alpha"_s, u"alpha"_s);
        const AppDuMac word = appMicrosoft(u"Word"_s, u"MSWD2019"_s);
        const AppDuMac geree = appDeTest({.nom = u"Photo"_s,
                                          .famille = FamilleApp::gereeAilleurs,
                                          .gestionnaire = Gestionnaire::creativeCloud});
        const AppDuMac sparkle = appSparkle();
        banc.installerAvecMiseAJour({brew, word, geree, sparkle});
        banc.store->modifierEtat([](Etat &etat) { etat.casksAuto.insert(u"alpha"_s); });
        banc.relire(brew, u"2.0"_s);
        banc.relire(word, u"16.80"_s);

        ActionsMiseAJour &actions = banc.store->actions;
        switch (attente) {
        case Attente::appsOuvertes:
            actions.releverEnCours = [temoin, suite = actions.releverEnCours] {
                temoin->attendreLeFilPrincipal();
                return suite();
            };
            break;
        case Attente::gestionnaire:
            actions.trouverApp = [temoin](const QString &) {
                temoin->attendreLeFilPrincipal();
                return std::optional<QString>();
            };
            break;
        case Attente::versionRelue:
            actions.versionInstallee = [temoin, suite = actions.versionInstallee](const AppDuMac &app) {
                temoin->attendreLeFilPrincipal();
                return suite(app);
            };
            break;
        case Attente::preferences:
            actions.sparkle.stockage = std::make_shared<StockageTemoin>(banc.stockage, temoin);
            break;
        case Attente::listage:
            banc.store->lister = [temoin, suite = banc.store->lister] {
                temoin->attendreLeFilPrincipal();
                return suite();
            };
            break;
        }

        VaviVaVidStore &store = *banc.store;
        bool finie = false;
        switch (operation) {
        case 0:
            finie = finir(store.mettreAJour(brew));
            break;
        case 1:
            finie = finir(store.planToutMettreAJour()).valeur.has_value();
            break;
        case 2: {
            PlanMiseAJourGenerale plan;
            plan.microsoft = {word};
            finie = finir(store.toutMettreAJour(plan)).valeur.has_value();
            break;
        }
        case 3:
            finie = finir(store.autoHomebrew());
            break;
        case 4:
            finie = finir(store.mettreAJour(geree));
            break;
        case 5:
            finie = finir(store.relireInstallees());
            break;
        case 6:
            banc.store->reseau = std::make_shared<ReseauFactice>();
            finie = finir(store.verifier());
            break;
        case 7:
            finie = finir(store.poserAuto(true, sparkle));
            break;
        case 8:
            finie = finir(store.mettreAJour(sparkle));
            break;
        }
        QVERIFY(finie);
        QVERIFY(temoin->appels() > 0);
        QCOMPARE(temoin->bloques(), 0);
    }

    // Once the applications are listed, the "Auto" states the screens ask for come from the
    // cache: none of them reads another application's preferences on the main thread.
    void etatsAutoDepuisLeCache()
    {
        BancMisesAJour banc;
        const AppDuMac sparkle = appSparkle();
        const AppDuMac interdite =
            appDeTest({.nom = u"Interdite"_s, .famille = FamilleApp::sparkle, .autoPermiseParLApp = false});
        banc.installees->poser({sparkle, interdite, appBrew(u"Alpha"_s, u"alpha"_s)});
        banc.stockage->valeurs.insert({sparkle.identifiant(), u"SUEnableAutomaticChecks"_s}, true);
        banc.stockage->valeurs.insert({sparkle.identifiant(), u"SUAutomaticallyUpdate"_s}, true);
        QVERIFY(finir(banc.store->relireInstallees()));

        auto temoin = std::make_shared<Temoin>();
        banc.store->actions.sparkle.stockage = std::make_shared<StockageTemoin>(banc.stockage, temoin);
        QCOMPARE(banc.store->etatAuto(sparkle), EtatAuto::actif);
        QCOMPARE(banc.store->etatAuto(interdite), EtatAuto::regleDansLApp);
        QCOMPARE(banc.store->filtrer(FiltreApps::enAuto, {}), QList<AppDuMac>{sparkle});
        QCOMPARE(temoin->appels(), 0);

        // Switched off: written and read back off the main thread, then shown at once.
        QVERIFY(finir(banc.store->poserAuto(false, sparkle)));
        QCOMPARE(banc.store->etatAuto(sparkle), EtatAuto::inactif);
        QCOMPARE(temoin->bloques(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFilPrincipal)
#include "tst_filprincipal.moc"
