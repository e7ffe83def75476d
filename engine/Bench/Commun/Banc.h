#pragma once

#include <functional>
#include <optional>
#include <string>

// The one way every benchmark executable runs its benchmarks.
namespace Tessolin::Bench {

// Runs the benchmarks that the command line selects, reported on the console. Answers 1 when an
// argument is not understood, when nothing ran, or when a benchmark could not produce its
// figure (it skipped with an error), so that `make bench` fails on it; 2 when every figure came
// but some missed their goals (listed at the end, and added to the file that
// ILVAREN_BENCH_MANQUES names, where `make bench` gathers them); 0 otherwise.
int executer(int &argc, char **argv);

// A figure and its goal, the highest value that meets it: printed, with MISSED when it is above.
// Answers whether it meets it.
bool objectif(const std::string &figure, double valeur, double plafond, const std::string &unite = "x");

// What an executable does of its own once its application object exists and before its
// benchmarks run (a configuration, a check that their figures will mean something, a mode in
// which it serves as a child of itself): an exit status ends the executable there.
using Preparation = std::function<std::optional<int>()>;

// The body of every benchmark executable's `main`: the Qt application object its benchmarks need
// (`QCoreApplication`, or `QApplication` for screens), its preparation, then its benchmarks. What
// Qt reads as it starts (the environment, the graphics API) is set before this is called.
template<typename Application>
int principal(int argc, char **argv, const Preparation &preparation = {})
{
    Application application(argc, argv);
    if (preparation) {
        if (const std::optional<int> statut = preparation())
            return *statut;
    }
    return executer(argc, argv);
}

// For benchmarks that need no application object at all.
struct SansApplication {
    SansApplication(int &, char **) noexcept {}
};

} // namespace Tessolin::Bench

// The whole `main` of a benchmark executable that needs nothing before its application object
// exists: `TESSOLIN_BENCH_MAIN(QCoreApplication)`, or with its preparation,
// `TESSOLIN_BENCH_MAIN(QCoreApplication, preparer)`.
#define TESSOLIN_BENCH_MAIN(Application, ...)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return ::Tessolin::Bench::principal<Application>(argc, argv __VA_OPT__(, ) __VA_ARGS__); \
    }
