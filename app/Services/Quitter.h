#pragma once

#include "Alertes.h"
#include "L10n.h"
#include "ModeLancement.h"

#include <functional>
#include <memory>

// The confirmation asked before quitting while an update runs.
namespace Ilvaren::Quitter {

// Its texts; the first button quits, the second (and Escape) cancels.
Alerte alerte(Language langue);

// Asks, with the application brought to the front; `reponse` is told true when the user chose
// to quit, false otherwise. In a run that asks the user nothing it answers false and shows
// nothing.
void demander(ModeLancement mode, Language langue, Alertes &alertes, std::function<void(bool quitter)> reponse);

} // namespace Ilvaren::Quitter
