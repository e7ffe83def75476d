/*
 * Runs the Google Benchmark cases the command line selects, through a console reporter that also
 * counts the runs and the runs that ended in error. Goals that objectif finds missed are kept in
 * one process-wide list. executer turns the counts and that list into the exit status, printing
 * the missed lines again at the end and appending them to a file when the environment names one.
 * Only objectif calls made before executer reads the list count toward its status.
 */
#include "Banc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Tessolin::Bench {

namespace {

// The console's report, which also keeps count of the runs and of those without a figure.
class Rapport : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            ++m_executions;
            if (run.error_occurred) {
                ++m_echecs;
                std::fprintf(stderr, "bench : %s n'a pas donné de mesure : %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
            }
        }
        // Counting happens before the base reporter prints, so the console output is the library's
        // usual one.
        ConsoleReporter::ReportRuns(runs);
    }

    int executions() const noexcept { return m_executions; }
    int echecs() const noexcept { return m_echecs; }

private:
    int m_executions = 0;
    int m_echecs = 0;
};

std::vector<std::string> &manques()
{
    // A function-local static, built on first use, so objectif can be called at any point without
    // depending on initialisation order.
    static std::vector<std::string> lignes;
    return lignes;
}

} // namespace

bool objectif(const std::string &figure, double valeur, double plafond, const std::string &unite)
{
    const bool atteint = valeur <= plafond;
    // snprintf cuts a longer line to 511 characters plus its terminator rather than overflowing.
    char ligne[512];
    std::snprintf(ligne, sizeof ligne, "%s : %.3g %s, objectif <= %.3g %s", figure.c_str(), valeur, unite.c_str(),
                  plafond, unite.c_str());
    std::printf("%s %s\n", atteint ? "objectif atteint" : "MISSED", ligne);
    std::fflush(stdout);
    if (!atteint)
        manques().push_back(ligne);
    return atteint;
}

int executer(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Rapport rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    benchmark::Shutdown();
    if (rapport.executions() == 0) {
        std::fprintf(stderr, "bench : aucune mesure\n");
        return 1;
    }
    if (rapport.echecs() != 0)
        return 1;
    if (manques().empty())
        return 0;
    std::printf("MISSED, objectifs manqués :\n");
    const char *const chemin = std::getenv("ILVAREN_BENCH_MANQUES");
    // An unset or empty variable means no file, and a failed open also leaves it null, so in both
    // cases the lines are only printed.
    std::FILE *const fichier = chemin && *chemin ? std::fopen(chemin, "a") : nullptr;
    for (const std::string &ligne : manques()) {
        std::printf("  MISSED %s\n", ligne.c_str());
        if (fichier)
            std::fprintf(fichier, "MISSED %s\n", ligne.c_str());
    }
    if (fichier)
        std::fclose(fichier);
    return 2;
}

} // namespace Tessolin::Bench
