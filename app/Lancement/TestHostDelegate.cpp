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
    QTimer::singleShot(delai, [delegue = QPointer(this)] {
        if (delegue && !delegue->xctestLoaded())
            delegue->terminate();
    });
}

} // namespace Ilvaren
