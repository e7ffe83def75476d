#include "TestHostDelegate.h"

#include "Plateforme/Environnement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace Ilvaren {

TestHostDelegate::TestHostDelegate(std::function<bool()> xctestLoaded, std::function<void()> terminate,
                                   QObject *parent)
    : QObject(parent)
    , m_xctestLoaded(std::move(xctestLoaded))
    , m_terminate(std::move(terminate))
{
}

TestHostDelegate *TestHostDelegate::reel(QObject *parent)
{
    return new TestHostDelegate([] { return Tessolin::Plateforme::sousTest(); }, [] { QCoreApplication::quit(); },
                                parent);
}

void TestHostDelegate::applicationDidFinishLaunching(std::chrono::milliseconds delai)
{
    // A coarse timer of seconds may fire 5 % early: the wait is never shorter than it says.
    QTimer::singleShot(delai, Qt::PreciseTimer, [delegue = QPointer(this)] {
        if (delegue && !delegue->m_xctestLoaded())
            delegue->m_terminate();
    });
}

} // namespace Ilvaren
