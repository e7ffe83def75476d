#pragma once

#include <QString>

namespace Tessolin::Plateforme {

// True when the process runs under the test framework: every side effect of the engine
// (network, external commands, opening, preference writes) then does nothing.
bool sousTest() noexcept;

// Called once by the test support linked into every test executable.
void declarerSousTest() noexcept;

// The running system's version as "major.minor.patch". There is no macOS here, so the
// oldest system the engine supports stands in for it.
QString versionSysteme();

} // namespace Tessolin::Plateforme
