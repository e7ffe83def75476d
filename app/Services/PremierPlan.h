#pragma once

class QWindow;

namespace Ilvaren {

namespace PremierPlan {

int appelsAuSysteme();

// Brings the application to the front with the window about to be shown: raised, and asked for
// the focus (a compositor may refuse). Nothing under a test run.
void activer(QWindow *fenetre, bool sousTest);

} // namespace PremierPlan

} // namespace Ilvaren
