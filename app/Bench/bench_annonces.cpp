// The texts that a check hands to notifications, and the dates every row shows.
#include "L10n.h"
#include "Notifications.h"

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace Ilvaren;

namespace {

// Builds the entry of rank rang; rows differ only in name, path and identifier.
Tessolin::Nouveaute nouveaute(int rang)
{
    const QString nom = u"Application %1"_s.arg(rang);
    Tessolin::AppDuMac app({.chemin = u"/Applications/"_s + nom + u".app"_s,
                            .nom = nom,
                            .identifiant = u"com.exemple.app%1"_s.arg(rang),
                            .version = u"1.2.3"_s,
                            .build = u"123"_s,
                            .famille = Tessolin::FamilleApp::sparkle});
    return {std::move(app), Tessolin::VersionProposee{u"456"_s, u"1.3.0"_s, std::nullopt}};
}

void texteDUneAnnonce(benchmark::State &etat)
{
    QList<Tessolin::Nouveaute> nouveautes;
    // range(0) is 1 or 6, from the Arg() values registered below.
    for (int i = 0; i < etat.range(0); ++i)
        nouveautes.append(nouveaute(i));
    // Built once outside the timed loop, so only Annonces::texte() is measured.
    const auto annonce = Tessolin::AnnonceMiseAJour::disponibles(nouveautes);
    for (auto _ : etat)
        benchmark::DoNotOptimize(Annonces::texte(annonce, Language::de));
}
BENCHMARK(texteDUneAnnonce)->Arg(1)->Arg(6);

void dateDUneLigne(benchmark::State &etat)
{
    // A fixed instant keeps every run formatting the same date, one day earlier.
    const QDateTime maintenant(QDate(2025, 3, 4), QTime(9, 5), QTimeZone::utc());
    const QDateTime hier = maintenant.addDays(-1);
    // DoNotOptimize keeps the unused result from being optimised away.
    for (auto _ : etat)
        benchmark::DoNotOptimize(admHeureOuDate(hier, Language::fr, maintenant));
}
BENCHMARK(dateDUneLigne);

} // namespace

TESSOLIN_BENCH_MAIN(Tessolin::Bench::SansApplication)
