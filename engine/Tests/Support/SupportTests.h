#pragma once

#include <QString>

namespace Tessolin::Tests {

// The throw-away folder that stands for this test process's home.
QString racineTemporaire();

// The fixtures folder of the engine's tests.
QString fixtures(const QString &nom);

} // namespace Tessolin::Tests
