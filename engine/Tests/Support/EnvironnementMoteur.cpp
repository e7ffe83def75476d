#include "SupportTests.h"

namespace {

// Runs before main: the engine must see a test run and a private home from its first call.
// The engine draws nothing, so it needs no display.
struct EnvironnementMoteur {
    EnvironnementMoteur() { Tessolin::Tests::preparerProcessusDeTest("tessolin-test", "offscreen"); }
};

const EnvironnementMoteur environnement;

} // namespace
