// What the screens and the update of all applications cost on the main thread: the plan, and one
// pass of statuses and "Auto" states over 400 applications while 200 processes run. What runs is
// read off the main thread, once per step; what is measured here works on that snapshot.

#include "Store/VaviVaVidStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

constexpr int nombreApps = 400;
constexpr int nombreProcessus = 200;

// Tools that are there and are never run here.
class BrewPresent final : public ExecuteurBrew
{
public:
    bool disponible() const override { return true; }
    QCoro::Task<SortieCommande> lancer(QStringList) override { co_return SortieCommande{}; }
};

class MicrosoftPresent final : public ExecuteurMicrosoft
{
public:
    bool disponible() const override { return true; }
    QCoro::Task<SortieCommande> installer(QString) override { co_return SortieCommande{}; }
    QString autoUpdate() const override { return u"/Applications/Microsoft AutoUpdate.app"_s; }
};

// Other applications' preferences, kept in memory: the benchmark reads nobody's files.
class PreferencesEnMemoire final : public StockageReglages
{
public:
    std::optional<QVariant> lire(const QString &cle, const QString &domaine) const override
    {
        const auto trouvee = m_valeurs.constFind(domaine + u'/' + cle);
        return trouvee == m_valeurs.cend() ? std::nullopt : std::optional(*trouvee);
    }

    void ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine) override
    {
        if (valeur)
            m_valeurs.insert(domaine + u'/' + cle, *valeur);
        else
            m_valeurs.remove(domaine + u'/' + cle);
    }

private:
    QHash<QString, QVariant> m_valeurs;
};

// A Mac of 400 applications of every family, each with a newer version known, thirty of them
// open among 200 processes, two casks holding several applications.
struct Parc {
    QTemporaryDir dossier;
    QList<AppDuMac> apps;
    Plateforme::ReleveEnCours enCours;
    std::unique_ptr<VaviVaVidStore> store;
    AppDuMac sansCask;

    Parc()
    {
        if (!dossier.isValid())
            std::abort();
        const QDateTime maintenant(QDate(2025, 3, 1), QTime(8, 30), QTimeZone::utc());
        store = std::make_unique<VaviVaVidStore>(VaviVaVidStore::Configuration{
            .fichierEtat = dossier.filePath(u"etat.json"_s),
            .dossiers = {dossier.filePath(u"Applications"_s)},
            .caskrooms = {dossier.filePath(u"Caskroom"_s)},
            .maintenant = [maintenant] { return maintenant; },
        });

        auto preferences = std::make_shared<PreferencesEnMemoire>();
        const QStringList microsoft{u"MSWD2019"_s, u"XCEL2019"_s, u"PPT32019"_s, u"OPIM2019"_s};
        QList<Plateforme::AppEnCours> processus;
        Etat etat;
        for (int i = 0; i < nombreApps; ++i) {
            const QString nom = u"Application %1"_s.arg(i);
            AppDuMac::Champs champs{.chemin = u"/Applications/"_s + nom + u".app"_s,
                                    .nom = nom,
                                    .identifiant = u"com.exemple.app%1"_s.arg(i),
                                    .version = u"1.0"_s,
                                    .build = u"100"_s};
            QString proposee = u"2.0"_s;
            switch (i % 10) {
            case 0:
            case 1:
                champs.famille = FamilleApp::appStore;
                break;
            case 2:
                champs.famille = FamilleApp::electron;
                break;
            case 3:
                champs.famille = FamilleApp::microsoft;
                champs.version = u"16.79"_s;
                champs.build = u"16.79.1"_s;
                champs.microsoftID = microsoft.at(i % microsoft.size());
                proposee = u"16.80.1"_s;
                break;
            case 4:
            case 5:
            case 6:
                champs.famille = FamilleApp::homebrew;
                // Two casks install several applications each.
                champs.cask = i % 50 < 10 ? u"suite-%1"_s.arg(i % 2) : u"cask-%1"_s.arg(i);
                break;
            case 7:
            case 8:
                champs.famille = FamilleApp::sparkle;
                champs.flux = u"https://exemple.com/%1.xml"_s.arg(i);
                preferences->ecrire(u"SUEnableAutomaticChecks"_s, true, champs.identifiant);
                preferences->ecrire(u"SUAutomaticallyUpdate"_s, i % 4 == 0, champs.identifiant);
                proposee = u"200"_s;
                break;
            default:
                champs.famille = i % 20 == 9 ? FamilleApp::gereeAilleurs : FamilleApp::autre;
                break;
            }
            const AppDuMac app(champs);
            apps.append(app);
            etat.proposees.insert(app.chemin(), VersionDatee{VersionProposee{proposee, proposee, 1000 + i}, maintenant});
            if (i % 20 == 4)
                etat.casksAuto.insert(*app.cask());
            // Open: a Homebrew application in twenty, one of the suites among them, and a
            // Microsoft one in forty, by identifier or by path.
            if (i % 20 == 4 || i % 40 == 13)
                processus.append(Plateforme::AppEnCours{i, app.chemin(), i % 3 == 0 ? app.identifiant() : QString()});
        }
        while (processus.size() < nombreProcessus) {
            const auto n = processus.size();
            processus.append(Plateforme::AppEnCours{10000 + n, u"/Applications/Autre %1.app"_s.arg(n),
                                                    u"org.ailleurs.autre%1"_s.arg(n)});
        }
        enCours = Plateforme::ReleveEnCours(std::move(processus));

        store->setEtat(std::move(etat));
        store->actions.brew = std::make_shared<BrewPresent>();
        store->actions.microsoft = std::make_shared<MicrosoftPresent>();
        store->actions.sparkle = ReglageSparkle(preferences, dossier.filePath(u"Containers"_s));
        store->actions.sparkle.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };
        store->actions.releverEnCours = [releve = enCours] { return releve; };
        store->lister = [apps = apps] { return apps; };
        // Listed as a re-read does: the Sparkle applications' "Auto" states are read with them.
        QCoro::waitFor(store->relireInstallees());
        if (store->apps().size() != nombreApps)
            std::abort();
        sansCask = AppDuMac({.nom = u"Sans cask"_s, .famille = FamilleApp::homebrew});
    }

    // As after a check: every cached state goes but the Sparkle applications', read with the list.
    void viderLeCache() { QCoro::waitFor(store->poserAuto(true, sansCask)); }
};

void BM_Plan(benchmark::State &state)
{
    Parc parc;
    PlanMiseAJourGenerale plan;
    for (auto _ : state) {
        plan = parc.store->planToutMettreAJour(parc.enCours);
        benchmark::DoNotOptimize(plan);
    }
    state.counters["homebrew"] = static_cast<double>(plan.homebrew.size());
    state.counters["microsoft"] = static_cast<double>(plan.microsoft.size());
    state.counters["store"] = static_cast<double>(plan.store.size());
    state.counters["uneParUne"] = static_cast<double>(plan.uneParUne.size());
    state.counters["ouvertes"] = static_cast<double>(plan.ouvertes.size());
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);

// One row each: its status and its "Auto" state, the cache as the check left it.
void BM_PasseStatutsEtAuto(benchmark::State &state)
{
    Parc parc;
    int miseAJour = 0;
    int actifs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        parc.viderLeCache();
        state.ResumeTiming();
        miseAJour = 0;
        actifs = 0;
        for (const AppDuMac &app : parc.store->apps()) {
            miseAJour += parc.store->statut(app) == StatutApp::miseAJour;
            actifs += parc.store->etatAuto(app) == EtatAuto::actif;
        }
    }
    state.counters["miseAJour"] = miseAJour;
    state.counters["actifs"] = actifs;
}
BENCHMARK(BM_PasseStatutsEtAuto)->Unit(benchmark::kMillisecond);

// The same pass once every state is cached, as the screens redraw.
void BM_PasseStatutsEtAutoEnCache(benchmark::State &state)
{
    Parc parc;
    for (auto _ : state) {
        for (const AppDuMac &app : parc.store->apps()) {
            benchmark::DoNotOptimize(parc.store->statut(app));
            benchmark::DoNotOptimize(parc.store->etatAuto(app));
        }
    }
}
BENCHMARK(BM_PasseStatutsEtAutoEnCache)->Unit(benchmark::kMillisecond);

// What is read off the main thread for each step: this machine's own processes.
void BM_ReleveDesProcessus(benchmark::State &state)
{
    qsizetype trouvees = 0;
    for (auto _ : state) {
        const Plateforme::ReleveEnCours releve(Plateforme::applicationsEnCours());
        trouvees = releve.apps().size();
        benchmark::DoNotOptimize(releve);
    }
    state.counters["dans_un_paquet"] = static_cast<double>(trouvees);
}
BENCHMARK(BM_ReleveDesProcessus)->Unit(benchmark::kMillisecond);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
