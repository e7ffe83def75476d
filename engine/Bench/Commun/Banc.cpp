#include "Banc.h"

#include <benchmark/benchmark.h>

#include <cstdio>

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
        ConsoleReporter::ReportRuns(runs);
    }

    int executions() const noexcept { return m_executions; }
    int echecs() const noexcept { return m_echecs; }

private:
    int m_executions = 0;
    int m_echecs = 0;
};

} // namespace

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
    return rapport.echecs() == 0 ? 0 : 1;
}

} // namespace Tessolin::Bench
