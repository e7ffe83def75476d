#pragma once

// The one way every benchmark executable runs its benchmarks.
namespace Tessolin::Bench {

// Runs the benchmarks that the command line selects, reported on the console. Answers 1 when an
// argument is not understood, when nothing ran, or when a benchmark could not produce its
// figure (it skipped with an error), so that `make bench` fails on it; 0 otherwise.
int executer(int &argc, char **argv);

} // namespace Tessolin::Bench
