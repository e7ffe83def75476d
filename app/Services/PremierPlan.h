#pragma once

#include "ModeLancement.h"

class QWindow;

namespace Ilvaren {

namespace PremierPlan {

int appelsAuSysteme();

// Brings the application to the front with the window about to be shown: raised, and asked for
// the focus (a compositor may refuse). Nothing in a run that shows nothing on screen.
void activer(QWindow *fenetre, ModeLancement mode);

} // namespace PremierPlan

} // namespace Ilvaren
