#include "FabriqueBundles.h"
#include "Installees/Inventaire.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace Tessolin;
namespace Fab = Tessolin::Tests::FabriqueBundles;
using Plateforme::FormatPropriete;

namespace {

constexpr int nombreBundles = 500;

// An Info.plist of the usual size: a few dozen keys and some document types.
QVariantMap infosRealistes(int i, const QString &identifiant)
{
    QVariantMap infos = Fab::infos(identifiant, u"%1.%2.%3"_s.arg(i % 7).arg(i % 13).arg(i), QString::number(1000 + i));
    infos.insert(u"CFBundleName"_s, u"Application %1"_s.arg(i));
    infos.insert(u"CFBundleExecutable"_s, u"Application"_s);
    infos.insert(u"CFBundlePackageType"_s, u"APPL"_s);
    infos.insert(u"CFBundleInfoDictionaryVersion"_s, u"6.0"_s);
    infos.insert(u"CFBundleDevelopmentRegion"_s, u"en"_s);
    infos.insert(u"CFBundleIconFile"_s, u"AppIcon"_s);
    infos.insert(u"LSMinimumSystemVersion"_s, u"12.0"_s);
    infos.insert(u"LSApplicationCategoryType"_s, u"public.app-category.productivity"_s);
    infos.insert(u"NSHighResolutionCapable"_s, true);
    infos.insert(u"NSPrincipalClass"_s, u"NSApplication"_s);
    infos.insert(u"NSHumanReadableCopyright"_s, u"Copyright © 2024 Exemple. Tous droits réservés."_s);
    infos.insert(u"SUAllowsAutomaticUpdates"_s, i % 3 == 0);
    QVariantList types;
    for (int t = 0; t < 3; ++t)
        types.append(QVariantMap{{u"CFBundleTypeName"_s, u"Document %1"_s.arg(t)},
                                 {u"CFBundleTypeRole"_s, u"Editor"_s},
                                 {u"LSItemContentTypes"_s, QVariantList{u"public.text"_s, u"public.data"_s}}});
    infos.insert(u"CFBundleDocumentTypes"_s, types);
    return infos;
}

struct Parc {
    QTemporaryDir tmp;
    QString applications = tmp.path() + u"/Applications"_s;
    QString maison = tmp.path() + u"/home/Applications"_s;
    QString caskroom = tmp.path() + u"/Caskroom"_s;

    Parc()
    {
        bool ok = tmp.isValid();
        for (int i = 0; i < nombreBundles && ok; ++i) {
            const int famille = i % 10;
            const QString sousDossier = famille == 6 ? u"/Outils"_s : famille == 7 ? u"/Outils/Réseau"_s : QString();
            const QString chemin = u"%1%2/Application %3.app"_s.arg(i % 4 == 0 ? maison : applications, sousDossier)
                                       .arg(i);
            const QString identifiant = famille == 5   ? u"com.microsoft.Word"_s
                                        : famille == 8 ? u"com.adobe.app%1"_s.arg(i)
                                                       : u"com.exemple.app%1"_s.arg(i);
            QVariantMap infos = infosRealistes(i, identifiant);
            if (famille == 1)
                infos.insert(u"SUFeedURL"_s, u"https://exemple.test/%1/appcast.xml"_s.arg(i));
            if (famille == 9) {
                ok = Fab::appIPhone(chemin, u"Interne.app"_s, infos, {{u"itemId"_s, qint64(1000000 + i)}});
                continue;
            }
            const bool binaire = famille == 1 || famille == 7 || i % 2 == 1;
            ok = Fab::app(chemin, infos, binaire ? FormatPropriete::binaire : FormatPropriete::xml);
            if (ok && famille == 2)
                ok = Fab::lienCask(caskroom, u"cask-%1"_s.arg(i), u"1.%1"_s.arg(i), chemin, Fab::Lien::relatif);
            if (ok && famille == 3)
                ok = Fab::recu(chemin);
            if (ok && famille == 4)
                ok = Fab::configElectron(chemin, "provider: github\nowner: exemple\nrepo: application\n");
        }
        if (!ok)
            std::abort();
    }

    QStringList dossiers() const { return {applications, maison}; }
};

const Parc &parc()
{
    static const Parc p;
    return p;
}

void compterParBundle(benchmark::State &state)
{
    state.counters["par_bundle"] =
        benchmark::Counter(nombreBundles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The scan as the store runs it: the Creative Cloud look-up is a scan of the same folders.
void BM_Lister(benchmark::State &state)
{
    const Parc &p = parc();
    const QStringList dossiers = p.dossiers();
    const Inventaire::TrouveurApp trouver = [&](const QString &id) { return Inventaire::trouverApp(id, dossiers); };
    if (Inventaire::lister(dossiers, {p.caskroom}, SpotlightReel(), trouver).size() != nombreBundles)
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(Inventaire::lister(dossiers, {p.caskroom}, SpotlightReel(), trouver));
    compterParBundle(state);
}
BENCHMARK(BM_Lister)->Unit(benchmark::kMillisecond);

// The scan alone, without the look-up of the outside manager.
void BM_ListerSansRecherche(benchmark::State &state)
{
    const Parc &p = parc();
    const QStringList dossiers = p.dossiers();
    const Inventaire::TrouveurApp aucune = [](const QString &) { return std::optional<QString>(); };
    for (auto _ : state)
        benchmark::DoNotOptimize(Inventaire::lister(dossiers, {p.caskroom}, SpotlightReel(), aucune));
    compterParBundle(state);
}
BENCHMARK(BM_ListerSansRecherche)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
