/*
 * Raises and focuses a window in runs that show things on screen, counting each such request, even
 * for a null window.
 */
#include "PremierPlan.h"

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

void activer(QWindow *fenetre, ModeLancement mode)
{
    if (!mode.montreALEcran())
        return;
    ++appels;
    if (!fenetre)
        return;
    fenetre->raise();
    fenetre->requestActivate();
}

} // namespace PremierPlan

} // namespace Ilvaren
