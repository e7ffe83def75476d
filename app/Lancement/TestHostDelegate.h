#pragma once

#include <QObject>

#include <chrono>
#include <functional>

namespace Ilvaren {

// The delegate of a run that hosts tests: it shows nothing, and ends the run when no test has
// been loaded a few seconds after the launch.
class TestHostDelegate : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds attente{5000};

    // `xctestLoaded`: whether the test framework is in the process, asked when the wait is over;
    // `terminate` ends the run.
    TestHostDelegate(std::function<bool()> xctestLoaded, std::function<void()> terminate, QObject *parent = nullptr);

    // Both operations of this process.
    static TestHostDelegate *reel(QObject *parent = nullptr);

    void applicationDidFinishLaunching(std::chrono::milliseconds delai = attente);

private:
    std::function<bool()> m_xctestLoaded;
    std::function<void()> m_terminate;
};

} // namespace Ilvaren
