#pragma once

#include <QProcessEnvironment>

namespace Ilvaren::TestHost {

// Whether the process runs under a test runner: the test framework is loaded (`testLoaded`),
// or the environment holds one of the test runner's keys, whatever its value (empty included).
bool isActive(const QProcessEnvironment &environment, bool testLoaded);

// The same for this process now: its environment and the flag of the test support, which
// every test executable links.
bool isActive();

} // namespace Ilvaren::TestHost
