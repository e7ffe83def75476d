#include "TestHostDelegate.h"

#include "Plateforme/Environnement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace Ilvaren {

TestHostDelegate *TestHostDelegate::reel(QObject *parent)
{
    auto *const delegue = new TestHostDelegate(parent);
    delegue->xctestLoaded = [] { return Tessolin::Plateforme::sousTest(); };
    delegue->terminate = [] { QCoreApplication::quit(); };
    return delegue;
}

void TestHostDelegate::applicationDidFinishLaunching(std::chrono::milliseconds delai)
{
    // A coarse timer of seconds may fire 5 % early: the wait is never shorter than it says.
    QTimer::singleShot(delai, Qt::PreciseTimer, [delegue = QPointer(this)] {
        if (delegue && !delegue->xctestLoaded())
            delegue->terminate();
    });
}

} // namespace Ilvaren
