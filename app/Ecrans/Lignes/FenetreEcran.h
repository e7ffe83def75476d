#pragma once

#include "ModeLancement.h"

#include <functional>

class QWindow;

namespace Ilvaren {

// What every window of the screens does when it is asked to show itself. It sits with the rows,
// the one module that every screen may use.
namespace FenetreEcran {

// Nothing in a run that shows nothing on screen. Otherwise `preparer` makes the window once or
// brings it up to date and gives it (none when its content could not be made); the window then
// comes to the front with the application, with the keyboard focus.
void montrer(ModeLancement mode, const std::function<QWindow *()> &preparer);

} // namespace FenetreEcran

} // namespace Ilvaren
