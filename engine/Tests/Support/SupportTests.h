#pragma once

#include <QString>

namespace Tessolin::Tests {

// Gives this test process a throw-away root holding its HOME, XDG folders and TMPDIR, marks it
// as a test run and sets what every test shares (`plateforme` is Qt's platform plug-in). Meant
// to run before main, from the static environment of a test support; the root is removed at exit.
void preparerProcessusDeTest(const char *prefixe, const char *plateforme);

// The throw-away folder that stands for this test process's home.
QString racineTemporaire();

// The fixtures folder of the engine's tests.
QString fixtures(const QString &nom);

} // namespace Tessolin::Tests
