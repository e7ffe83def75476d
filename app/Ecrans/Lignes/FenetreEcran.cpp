/*
 * Shows a screen window only in runs that display something: prepares it, activates the
 * application, then raises the window.
 */
#include "FenetreEcran.h"

#include "FabriqueFenetres.h"
#include "PremierPlan.h"

#include <QWindow>

namespace Ilvaren::FenetreEcran {

void montrer(ModeLancement mode, const std::function<QWindow *()> &preparer)
{
    if (!mode.montreALEcran())
        return;
    QWindow *const fenetre = preparer();
    if (!fenetre)
        return;
    PremierPlan::activer(fenetre, mode);
    FabriqueFenetres::mettreDevant(*fenetre);
}

} // namespace Ilvaren::FenetreEcran
