// What the list of applications costs the main thread when the store bumps its revision: the
// queued refresh of the model over 2,000 applications, when nothing changed, when one row
// changed and when every row changed (a check that found new versions for all of them).
#include "IconesApps.h"
#include "LiensVaviVaVid.h"
#include "ModeleApps.h"
#include "Reglages.h"

#include "Store/VaviVaVidStore.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace Tessolin;

namespace {

constexpr int nombreApps = 2000;

// Other applications' preferences that hold nothing: the benchmark reads nobody's files.
class PreferencesVides final : public StockageReglages
{
public:
    std::optional<QVariant> lire(const QString &, const QString &) const override { return std::nullopt; }
    void ecrire(const QString &, const std::optional<QVariant> &, const QString &) override { }
};

// 2,000 applications of every family, each with a newer version known, one in ten with the
// result of its last update, one in fifteen skipped; `autreEtat` proposes other versions to all.
struct Parc {
    QTemporaryDir dossier;
    std::unique_ptr<VaviVaVidStore> store;
    Etat etat;
    Etat autreEtat;
    // What the rows read besides the store, as the application makes it.
    Ilvaren::AppSettings reglages{
        std::make_unique<QSettings>(dossier.filePath(u"reglages.ini"_s), QSettings::IniFormat)};
    Ilvaren::GestionnairesAdresses gestionnaires{&Ilvaren::EspaceOuvertureReel::schemaPrisEnCharge};
    Ilvaren::IconesApps icones;
    Ilvaren::ServicesLignes services{reglages, gestionnaires, icones, {}};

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
        store->actions.sparkle = ReglageSparkle(std::make_shared<PreferencesVides>(), dossier.filePath(u"Containers"_s));
        store->actions.sparkle.parDefaut = [](const AppDuMac &, const QString &) { return std::optional<QVariant>(); };

        QList<AppDuMac> apps;
        for (int i = 0; i < nombreApps; ++i) {
            const QString nom = u"Application %1"_s.arg(i);
            AppDuMac::Champs champs{.chemin = u"/Applications/"_s + nom + u".app"_s,
                                    .nom = nom,
                                    .identifiant = u"com.exemple.app%1"_s.arg(i),
                                    .version = u"1.0"_s,
                                    .build = u"100"_s};
            switch (i % 8) {
            case 0:
                champs.famille = FamilleApp::appStore;
                break;
            case 1:
            case 2:
                champs.famille = FamilleApp::homebrew;
                champs.cask = u"cask-%1"_s.arg(i);
                break;
            case 3:
            case 4:
                champs.famille = FamilleApp::sparkle;
                champs.flux = u"https://exemple.com/%1.xml"_s.arg(i);
                break;
            case 5:
                champs.famille = FamilleApp::electron;
                break;
            case 6:
                champs.famille = FamilleApp::microsoft;
                champs.microsoftID = u"MSWD2019"_s;
                break;
            default:
                champs.famille = i % 16 == 7 ? FamilleApp::gereeAilleurs : FamilleApp::autre;
                break;
            }
            const AppDuMac app(champs);
            apps.append(app);
            etat.proposees.insert(app.chemin(), VersionDatee{VersionProposee{u"2.0"_s, u"2.0"_s, 1000 + i}, maintenant});
            autreEtat.proposees.insert(
                app.chemin(), VersionDatee{VersionProposee{u"3.0"_s, u"3.0"_s, 1000 + i}, maintenant});
            if (i % 10 == 1) {
                const auto resultat = ResultatDate{ResultatAction::echec(u"Error 1"_s), maintenant.addDays(-1)};
                etat.resultats.insert(app.chemin(), resultat);
                autreEtat.resultats.insert(app.chemin(), resultat);
            }
            if (i % 15 == 0) {
                etat.ignorees.insert(app.chemin(), u"2.0"_s);
                autreEtat.ignorees.insert(app.chemin(), u"2.0"_s);
            }
        }
        etat.derniereVerification = maintenant;
        autreEtat.derniereVerification = maintenant;
        store->setEtat(etat);
        store->setApps(std::move(apps));
    }
};

// The refresh that the store's signals queued, as the event loop runs it.
void rafraichirCommeLaBoucle()
{
    QCoreApplication::processEvents();
}

void BM_RevisionSansChangement(benchmark::State &state)
{
    Parc parc;
    Ilvaren::ModeleApps modele(parc.store.get(), parc.services);
    for (auto _ : state) {
        state.PauseTiming();
        Q_EMIT parc.store->revisionChanged();
        state.ResumeTiming();
        rafraichirCommeLaBoucle();
    }
    state.counters["lignes"] = modele.rowCount();
}
BENCHMARK(BM_RevisionSansChangement)->Unit(benchmark::kMillisecond);

// One application skipped, then no longer: its row alone changes.
void BM_RevisionUneLigne(benchmark::State &state)
{
    Parc parc;
    Ilvaren::ModeleApps modele(parc.store.get(), parc.services);
    int changees = 0;
    QObject::connect(&modele, &QAbstractItemModel::dataChanged, [&changees](const QModelIndex &haut, const QModelIndex &bas) {
        changees += bas.row() - haut.row() + 1;
    });
    const AppDuMac app = parc.store->apps().at(1);
    bool ignoree = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (ignoree)
            parc.store->nePlusIgnorer(app);
        else
            parc.store->ignorer(app);
        ignoree = !ignoree;
        changees = 0;
        state.ResumeTiming();
        rafraichirCommeLaBoucle();
    }
    state.counters["changees"] = changees;
}
BENCHMARK(BM_RevisionUneLigne)->Unit(benchmark::kMillisecond);

// A check that proposes other versions for every application.
void BM_RevisionToutesLesLignes(benchmark::State &state)
{
    Parc parc;
    Ilvaren::ModeleApps modele(parc.store.get(), parc.services);
    int changees = 0;
    QObject::connect(&modele, &QAbstractItemModel::dataChanged, [&changees](const QModelIndex &haut, const QModelIndex &bas) {
        changees += bas.row() - haut.row() + 1;
    });
    bool autre = false;
    for (auto _ : state) {
        state.PauseTiming();
        parc.store->setEtat(autre ? parc.etat : parc.autreEtat);
        Q_EMIT parc.store->revisionChanged();
        autre = !autre;
        changees = 0;
        state.ResumeTiming();
        rafraichirCommeLaBoucle();
    }
    state.counters["changees"] = changees;
}
BENCHMARK(BM_RevisionToutesLesLignes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The settings the model reads (the interface language) come from a folder of its own.
    QTemporaryDir reglages;
    if (!reglages.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", reglages.path().toLocal8Bit());
    return Tessolin::Bench::principal<QCoreApplication>(argc, argv);
}
