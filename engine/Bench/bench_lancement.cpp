// The engine's side of a launch over 500, 2,000, 8,000 and 32,000 bundles: a store is made and
// started as the application starts it (first check queued, timer, folder watcher), and the run
// ends with its first check. The look-ups fail at once, so the check's own work is what counts:
// the listing, the watcher's start, the look-up's bookkeeping, the merge and the save.
//
// Figures per bundle: the process's CPU (every thread, kernel included) and the main thread's,
// and the heap that the started store still holds once its check is over. A flat cost per
// bundle reads as the same figure in every row. The heap that the inventory's list alone holds
// is given beside it. And the longest time the main thread spent away from its event loop, from
// the start to the end of the check, as a timer ticking every 2 ms sees it: what a user feels as
// a frozen menu or window.
#include "FabriqueBundles.h"
#include "Installees/ReseauVaviVaVid.h"
#include "Store/VaviVaVidStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Banc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;
namespace Fab = Tessolin::Tests::FabriqueBundles;
using Plateforme::FormatPropriete;

namespace {

// Every request fails as an unreachable host does, without waiting.
class ReseauRefuse final : public ReseauVaviVaVid
{
public:
    QCoro::Task<QByteArray> donnees(QUrl url) override
    {
        throw ErreurReseau(ErreurReseau::Cas::transport, url.toString());
        co_return QByteArray();
    }
};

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
    infos.insert(u"NSHighResolutionCapable"_s, true);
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

// The families of a real Mac in one tenth each: plain, Sparkle, cask, App Store, Electron,
// Microsoft, in a sub-folder, two levels down, Adobe, iPhone.
struct Parc {
    int nombre;
    QTemporaryDir tmp;
    QString applications = tmp.path() + u"/Applications"_s;
    QString maison = tmp.path() + u"/home/Applications"_s;
    QString caskroom = tmp.path() + u"/Caskroom"_s;

    explicit Parc(int n)
        : nombre(n)
    {
        bool ok = tmp.isValid();
        for (int i = 0; i < nombre && ok; ++i) {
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
            ok = Fab::app(chemin, infos, i % 2 == 1 ? FormatPropriete::binaire : FormatPropriete::xml);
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
};

const Parc &parc(int nombre)
{
    static std::map<int, std::unique_ptr<Parc>> parcs;
    auto &p = parcs[nombre];
    if (!p)
        p = std::make_unique<Parc>(nombre);
    return *p;
}

double secondesCpu(const timeval &tv)
{
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

double cpuProcessus()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return secondesCpu(usage.ru_utime) + secondesCpu(usage.ru_stime);
}

double cpuFilPrincipal()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The heap in use, released blocks not counted; large blocks are mapped on their own.
double tas()
{
    const struct mallinfo2 infos = ::mallinfo2();
    return static_cast<double>(infos.uordblks + infos.hblkhd);
}

// The watches that the process's inotify descriptors hold.
int veilles()
{
    int nombre = 0;
    const QDir fds(u"/proc/self/fdinfo"_s);
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &ligne : info.readAll().split('\n'))
            nombre += ligne.startsWith("inotify wd:");
    }
    return nombre;
}

double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The longest gap between two ticks of a main-thread timer, from its start to now.
class Arrets
{
public:
    Arrets()
    {
        m_tic.setTimerType(Qt::PreciseTimer);
        m_tic.setInterval(2);
        QObject::connect(&m_tic, &QTimer::timeout, &m_tic, [this] { noter(); });
        m_dernier = std::chrono::steady_clock::now();
        m_tic.start();
    }
    double plusLongMs()
    {
        noter();
        return m_plusLong;
    }

private:
    void noter()
    {
        const auto maintenant = std::chrono::steady_clock::now();
        m_plusLong = std::max(m_plusLong, std::chrono::duration<double, std::milli>(maintenant - m_dernier).count());
        m_dernier = maintenant;
    }

    QTimer m_tic;
    std::chrono::steady_clock::time_point m_dernier;
    double m_plusLong = 0;
};

void BM_Lancement(benchmark::State &etat)
{
    const Parc &p = parc(static_cast<int>(etat.range(0)));
    const QString fichierEtat = p.tmp.filePath(u"etat.json"_s);
    std::vector<double> cpu;
    std::vector<double> principal;
    std::vector<double> memoire;
    std::vector<double> arrets;
    int surveilles = 0;
    std::function<QList<AppDuMac>()> lister;
    for (auto _ : etat) {
        QFile::remove(fichierEtat);
        ::malloc_trim(0);
        const double tasAvant = tas();
        const double cpuAvant = cpuProcessus();
        const double principalAvant = cpuFilPrincipal();
        const auto debut = std::chrono::steady_clock::now();
        Arrets arret;

        auto store = std::make_unique<VaviVaVidStore>(VaviVaVidStore::Configuration{
            .fichierEtat = fichierEtat,
            .dossiers = {p.applications, p.maison},
            .caskrooms = {p.caskroom},
            .cheminsBrew = {},
            .autoUpdate = p.tmp.filePath(u"absent.app"_s),
        });
        store->reseau = std::make_shared<ReseauRefuse>();
        store->demarrer();
        while (store->revision() == 0 || store->verificationEnCours())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();

        const auto fin = std::chrono::steady_clock::now();
        arrets.push_back(arret.plusLongMs());
        cpu.push_back((cpuProcessus() - cpuAvant) * 1e6 / p.nombre);
        principal.push_back((cpuFilPrincipal() - principalAvant) * 1e6 / p.nombre);
        memoire.push_back((tas() - tasAvant) / 1024.0 / p.nombre);
        surveilles = veilles();
        etat.SetIterationTime(std::chrono::duration<double>(fin - debut).count());
        if (store->apps().size() != p.nombre) {
            etat.SkipWithError("the listing did not find every bundle");
            break;
        }
        lister = store->lister;
        store.reset();
    }
    if (cpu.empty())
        return;
    // The share of the inventory's own list in what the started store holds.
    ::malloc_trim(0);
    const double tasAvantListe = tas();
    const QList<AppDuMac> liste = lister();
    etat.counters["kio_inventaire_par_bundle"] = (tas() - tasAvantListe) / 1024.0 / p.nombre;
    etat.counters["cpu_us_par_bundle"] = mediane(cpu);
    etat.counters["cpu_us_min"] = *std::min_element(cpu.begin(), cpu.end());
    etat.counters["principal_us_par_bundle"] = mediane(principal);
    etat.counters["kio_par_bundle"] = mediane(memoire);
    etat.counters["veilles_par_bundle"] = static_cast<double>(surveilles) / p.nombre;
    etat.counters["arret_principal_ms"] = mediane(arrets);
    etat.counters["arret_principal_ms_max"] = *std::max_element(arrets.begin(), arrets.end());
    Tessolin::Bench::objectif("BM_Lancement/" + std::to_string(p.nombre)
                                  + " plus long arrêt du fil principal (médiane des lancements)",
                              mediane(arrets), 50, "ms");
}
BENCHMARK(BM_Lancement)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

TESSOLIN_BENCH_MAIN(QCoreApplication)
