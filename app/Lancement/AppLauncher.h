#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace Ilvaren {

class AppDelegate;

namespace AppLauncher {

// What kind of run this is.
enum class Route { normal, testRun, preview, idleTestHost };

// The identifier of the build that hosts tests.
inline constexpr QStringView identifiantHoteDeTests = u"com.oranthe.ilvaren.testhost";

// True exactly when "XCODE_RUNNING_FOR_PREVIEWS" is "1".
bool isPreview(const QProcessEnvironment &environment);

// A test run first, then a preview, then the test host started by hand, else a normal run.
Route route(bool isTestRun, bool isPreview, const std::optional<QString> &bundleID);

// The process's entry. A normal run first gives way to a better copy if one runs (status 0
// before any window, menu or status item), then runs its delegate; a test run runs a delegate
// that shows nothing; a preview runs the bare loop; the test host started by hand ends at once.
int main(int argc, char **argv);

// The loop of a normal run around its delegate: its two launch steps, the loop until the one
// quit path ends it, then the delegate's end. SIGTERM and SIGINT take the quit path.
int executer(AppDelegate &delegue);

} // namespace AppLauncher

} // namespace Ilvaren
