#include "PremierPlan.h"

#include "TestHost.h"

#include <QWindow>

namespace Ilvaren {

namespace PremierPlan {

namespace {
int appels = 0;
}

int appelsAuSysteme()
{
    return appels;
}

void activer(QWindow *fenetre)
{
    activer(fenetre, TestHost::isActive());
}

void activer(QWindow *fenetre, bool sousTest)
{
    if (sousTest)
        return;
    ++appels;
    if (!fenetre)
        return;
    fenetre->raise();
    fenetre->requestActivate();
}

} // namespace PremierPlan

} // namespace Ilvaren
