// Reading the cask catalogue: our reader and index against QJsonDocument on the same bytes,
// and the heap that the reader needs at its peak.
#include "Installees/CatalogueHomebrew.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

using namespace Qt::StringLiterals;
using namespace Tessolin;

// Every heap allocation of the process goes through these, Qt's and the standard library's
// alike, so the peak counts everything the reader holds at once.
extern "C" {
void *__libc_malloc(size_t taille);
void *__libc_calloc(size_t nombre, size_t taille);
void *__libc_realloc(void *bloc, size_t taille);
void *__libc_memalign(size_t alignement, size_t taille);
void __libc_free(void *bloc);
}

namespace {

// Counting costs a little on every allocation, so it runs only while a peak is measured.
std::atomic<bool> mesure{false};
std::atomic<long long> enCours{0};
std::atomic<long long> pic{0};

void compter(long long delta)
{
    const long long total = enCours.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long connu = pic.load(std::memory_order_relaxed);
    while (total > connu && !pic.compare_exchange_weak(connu, total, std::memory_order_relaxed)) {
    }
}

long long taille(void *bloc)
{
    return bloc ? static_cast<long long>(malloc_usable_size(bloc)) : 0;
}

void *compte(void *bloc)
{
    if (mesure.load(std::memory_order_relaxed))
        compter(taille(bloc));
    return bloc;
}

} // namespace

extern "C" {
void *malloc(size_t octets) noexcept
{
    return compte(__libc_malloc(octets));
}
void *calloc(size_t nombre, size_t octets) noexcept
{
    return compte(__libc_calloc(nombre, octets));
}
void *realloc(void *bloc, size_t octets) noexcept
{
    if (!mesure.load(std::memory_order_relaxed))
        return __libc_realloc(bloc, octets);
    const long long avant = taille(bloc);
    void *nouveau = __libc_realloc(bloc, octets);
    if (nouveau || octets == 0)
        compter(taille(nouveau) - avant);
    return nouveau;
}
void *memalign(size_t alignement, size_t octets) noexcept
{
    return compte(__libc_memalign(alignement, octets));
}
void *aligned_alloc(size_t alignement, size_t octets) noexcept
{
    return compte(__libc_memalign(alignement, octets));
}
int posix_memalign(void **resultat, size_t alignement, size_t octets) noexcept
{
    void *bloc = compte(__libc_memalign(alignement, octets));
    if (!bloc)
        return ENOMEM;
    *resultat = bloc;
    return 0;
}
void free(void *bloc) noexcept
{
    if (mesure.load(std::memory_order_relaxed))
        compter(-taille(bloc));
    __libc_free(bloc);
}
}

namespace {

const QByteArray &catalogue()
{
    static const QByteArray octets = [] {
        QTemporaryDir dossier;
        const QString sortie = dossier.filePath(u"catalogue.json"_s);
        // A worktree that does not sit beside the shared folder names it in the environment.
        const QString partage = qEnvironmentVariable("TESSOLIN_SHARED", QStringLiteral(TESSOLIN_SHARED));
        const int code = QProcess::execute(u"python3"_s, {partage + u"/bench/catalogue-synthetique.py"_s, sortie});
        QFile fichier(sortie);
        if (code != 0 || !fichier.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no synthetic catalogue\n");
            std::exit(1);
        }
        return fichier.readAll();
    }();
    return octets;
}

void analyserEtIndexer(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    qsizetype casks = 0;
    for (auto _ : etat) {
        const QList<EntreeCask> lus = CatalogueHomebrew::analyser(octets);
        const CatalogueHomebrew::Index index(lus);
        benchmark::DoNotOptimize(index.parJeton.size());
        casks = lus.size();
    }
    etat.SetBytesProcessed(etat.iterations() * octets.size());
    etat.counters["casks"] = static_cast<double>(casks);
}

void analyserSeul(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    for (auto _ : etat)
        benchmark::DoNotOptimize(CatalogueHomebrew::analyser(octets).size());
    etat.SetBytesProcessed(etat.iterations() * octets.size());
}

void indexSeul(benchmark::State &etat)
{
    const QList<EntreeCask> lus = CatalogueHomebrew::analyser(catalogue());
    for (auto _ : etat)
        benchmark::DoNotOptimize(CatalogueHomebrew::Index(lus).parApp.size());
}

void qjsondocument(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    for (auto _ : etat) {
        const QJsonDocument document = QJsonDocument::fromJson(octets);
        benchmark::DoNotOptimize(document.isArray());
    }
    etat.SetBytesProcessed(etat.iterations() * octets.size());
}

// Both readings in turn, so that the load of the machine weighs on both alike.
void rapport(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    std::chrono::nanoseconds nous{0};
    std::chrono::nanoseconds reference{0};
    for (auto _ : etat) {
        const auto debut = std::chrono::steady_clock::now();
        {
            const QList<EntreeCask> lus = CatalogueHomebrew::analyser(octets);
            const CatalogueHomebrew::Index index(lus);
            benchmark::DoNotOptimize(index.parJeton.size());
        }
        const auto milieu = std::chrono::steady_clock::now();
        {
            const QJsonDocument document = QJsonDocument::fromJson(octets);
            benchmark::DoNotOptimize(document.isArray());
        }
        const auto fin = std::chrono::steady_clock::now();
        nous += milieu - debut;
        reference += fin - milieu;
    }
    etat.counters["analyser_index_ms"] = std::chrono::duration<double, std::milli>(nous).count()
        / static_cast<double>(etat.iterations());
    etat.counters["qjsondocument_ms"] = std::chrono::duration<double, std::milli>(reference).count()
        / static_cast<double>(etat.iterations());
    etat.counters["fois_plus_rapide"] =
        static_cast<double>(reference.count()) / static_cast<double>(std::max<long long>(nous.count(), 1));
}

// The heap that the call holds at its highest, its result included.
void picAnalyser(benchmark::State &etat)
{
    const QByteArray &octets = catalogue();
    long long plusHaut = 0;
    for (auto _ : etat) {
        enCours.store(0);
        pic.store(0);
        mesure.store(true);
        const QList<EntreeCask> lus = CatalogueHomebrew::analyser(octets);
        mesure.store(false);
        benchmark::DoNotOptimize(lus.size());
        plusHaut = std::max(plusHaut, pic.load());
    }
    etat.counters["fichier_octets"] = static_cast<double>(octets.size());
    etat.counters["pic_octets"] = static_cast<double>(plusHaut);
    etat.counters["pic_sur_fichier"] = static_cast<double>(plusHaut) / static_cast<double>(octets.size());
}

} // namespace

BENCHMARK(analyserEtIndexer)->Unit(benchmark::kMillisecond);
BENCHMARK(analyserSeul)->Unit(benchmark::kMillisecond);
BENCHMARK(indexSeul)->Unit(benchmark::kMillisecond);
BENCHMARK(qjsondocument)->Unit(benchmark::kMillisecond);
BENCHMARK(rapport)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(picAnalyser)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // One round of each first, so that no measure pays for the heap's first growth.
    benchmark::DoNotOptimize(CatalogueHomebrew::Index(CatalogueHomebrew::analyser(catalogue())).parJeton.size());
    benchmark::DoNotOptimize(QJsonDocument::fromJson(catalogue()).isArray());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
