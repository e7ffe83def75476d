// The inventory as the store runs it, in wall time, over 500, 2,000 and 8,000 bundles among
// which Adobe applications ask whether Creative Cloud is installed; beside it, in the same
// run, the floor: the time of only listing the same folders and reading the same files.
#include "FabriqueBundles.h"
#include "Installees/Inventaire.h"
#include "Plateforme/Fichiers.h"
#include "Store/VaviVaVidStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
namespace Fab = Tessolin::Tests::FabriqueBundles;
using Plateforme::FormatPropriete;

namespace {

using Horloge = std::chrono::steady_clock;

// An Info.plist of the usual size: a few dozen keys and some document types.
QVariantMap infosRealistes(int i, const QString &identifiant)
{
    // i = 27 gives version "6.1.27" and build "1027".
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

// Every tenth bundle is an Adobe application; Creative Cloud itself is not installed, so its
// look-up has to see every bundle before it can answer.
struct Parc {
    int nombre;
    QTemporaryDir tmp;
    // These rely on tmp being declared, and so built, before them.
    QString applications = tmp.path() + u"/Applications"_s;
    QString maison = tmp.path() + u"/home/Applications"_s;
    QString caskroom = tmp.path() + u"/Caskroom"_s;
    std::unique_ptr<VaviVaVidStore> store;
    // What the floor reads: the folders listed, and below each the bundles' files and receipts,
    // named relative to it.
    struct Dossier {
        QList<QByteArray> fichiers;
        QList<QByteArray> recus;
    };
    // std::map, so plancher visits the folders in sorted order; each Dossier names paths relative
    // to its folder.
    std::map<QString, Dossier> dossiersLus;
    QStringList wrappers;

    explicit Parc(int n)
        : nombre(n)
    {
        bool ok = tmp.isValid();
        // Generation stops at the first failure, and the abort follows the loop.
        for (int i = 0; i < nombre && ok; ++i) {
            const int famille = i % 10;
            // For i = 16 the family is 6 and i % 4 is 0, giving maison/Outils/Application 16.app.
            const QString sousDossier = famille == 6 ? u"/Outils"_s : famille == 7 ? u"/Outils/Réseau"_s : QString();
            const QString chemin = u"%1%2/Application %3.app"_s.arg(i % 4 == 0 ? maison : applications, sousDossier)
                                       .arg(i);
            // Every family-5 bundle shares the Word identifier; family 8 gets Adobe identifiers.
            const QString identifiant = famille == 5   ? u"com.microsoft.Word"_s
                                        : famille == 8 ? u"com.adobe.app%1"_s.arg(i)
                                                       : u"com.exemple.app%1"_s.arg(i);
            QVariantMap infos = infosRealistes(i, identifiant);
            if (famille == 1)
                infos.insert(u"SUFeedURL"_s, u"https://exemple.test/%1/appcast.xml"_s.arg(i));
            const QFileInfo lieu(chemin);
            // operator[] registers the parent folder even for bundles that add no file.
            Dossier &parent = dossiersLus[lieu.path()];
            const QByteArray nom = QFile::encodeName(lieu.fileName());
            // iPhone apps: the floor reads the inner Info.plist and the metadata, and lists the
            // Wrapper folder.
            if (famille == 9) {
                ok = Fab::appIPhone(chemin, u"Interne.app"_s, infos, {{u"itemId"_s, qint64(1000000 + i)}});
                wrappers.append(chemin + u"/Wrapper"_s);
                parent.fichiers.append(nom + "/Wrapper/Interne.app/Info.plist");
                parent.fichiers.append(nom + "/Wrapper/iTunesMetadata.plist");
                continue;
            }
            // Families 1 and 7, and every odd i, get a binary plist: i = 4 is XML, i = 7 is
            // binary.
            const bool binaire = famille == 1 || famille == 7 || i % 2 == 1;
            ok = Fab::app(chemin, infos, binaire ? FormatPropriete::binaire : FormatPropriete::xml);
            parent.fichiers.append(nom + "/Contents/Info.plist");
            // Recorded for every Mac bundle; the floor only checks that the receipt exists.
            parent.recus.append(nom + "/Contents/_MASReceipt/receipt");
            if (ok && famille == 2)
                ok = Fab::lienCask(caskroom, u"cask-%1"_s.arg(i), u"1.%1"_s.arg(i), chemin, Fab::Lien::relatif);
            if (ok && famille == 3)
                ok = Fab::recu(chemin);
            if (ok && famille == 4) {
                ok = Fab::configElectron(chemin, "provider: github\nowner: exemple\nrepo: application\n");
                parent.fichiers.append(nom + "/Contents/Resources/app-update.yml");
            }
        }
        // Both Outils folders are listed by the floor whatever bundles they hold directly.
        for (const QString &dossier : {applications + u"/Outils"_s, maison + u"/Outils"_s})
            dossiersLus[dossier];
        if (!ok)
            std::abort();
        store = std::make_unique<VaviVaVidStore>(VaviVaVidStore::Configuration{
            .fichierEtat = tmp.filePath(u"etat.json"_s),
            .dossiers = {applications, maison},
            .caskrooms = {caskroom},
        });
        // Aborts unless the listing finds every bundle.
        if (store->lister().size() != nombre)
            std::abort();
    }
};

const Parc &parc(int nombre)
{
    // One Parc per size, built on its first use and kept for the rest of the process, so every run
    // of that size reuses the same files.
    static std::map<int, std::unique_ptr<Parc>> parcs;
    auto &p = parcs[nombre];
    if (!p)
        p = std::make_unique<Parc>(nombre);
    return *p;
}

// Only the system's work: the same folders listed, the same files opened, checked and read, in the
// same way, into one buffer.
qint64 plancher(const Parc &p)
{
    // octets adds up entry counts, bytes read and receipts found, so the work cannot be optimized
    // away. Each file is read with the property size limit and links refused, and any failed read
    // aborts.
    qint64 octets = 0;
    QByteArray tampon;
    const auto lister = [&](const QString &chemin) {
        Plateforme::Dossier dossier = Plateforme::Dossier::ouvrir(chemin);
        octets += dossier.entrees().size();
        return dossier;
    };
    for (const auto &[chemin, contenu] : p.dossiersLus) {
        const Plateforme::Dossier dossier = lister(chemin);
        for (const QByteArray &fichier : contenu.fichiers) {
            if (!dossier.lireFichier(fichier, Plateforme::tailleMaxPropriete, Plateforme::Liens::refuser, tampon))
                std::abort();
            octets += tampon.size();
        }
        for (const QByteArray &recu : contenu.recus)
            octets += dossier.existe(recu);
    }
    for (const QString &wrapper : p.wrappers)
        lister(wrapper);
    return octets;
}

double microsecondes(Horloge::duration duree)
{
    return std::chrono::duration<double, std::micro>(duree).count();
}

// The two in turn, so that the load of the machine weighs on both alike.
void BM_Lister(benchmark::State &etat)
{
    const Parc &p = parc(static_cast<int>(etat.range(0)));
    std::vector<double> liste;
    std::vector<double> sol;
    for (auto _ : etat) {
        const auto debut = Horloge::now();
        benchmark::DoNotOptimize(p.store->lister());
        const auto milieu = Horloge::now();
        benchmark::DoNotOptimize(plancher(p));
        const auto fin = Horloge::now();
        // Per-bundle microseconds for both halves; only the store's time becomes the iteration
        // time.
        liste.push_back(microsecondes(milieu - debut) / p.nombre);
        sol.push_back(microsecondes(fin - milieu) / p.nombre);
        etat.SetIterationTime(std::chrono::duration<double>(milieu - debut).count());
    }
    const auto mediane = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        // Takes a copy; for an even count it takes the upper middle, so 4 values give index 2.
        return v[v.size() / 2];
    };
    etat.counters["us_par_bundle"] = mediane(liste);
    etat.counters["us_min"] = *std::min_element(liste.begin(), liste.end());
    etat.counters["us_max"] = *std::max_element(liste.begin(), liste.end());
    etat.counters["plancher_us"] = mediane(sol);
    // How many times the floor the store's median takes.
    etat.counters["fois_plancher"] = mediane(liste) / mediane(sol);
}
BENCHMARK(BM_Lister)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
