#pragma once

#include "Alerte.h"
#include "L10n.h"

#include <functional>

class QMessageBox;

// The confirmation asked before quitting while an update runs.
namespace Ilvaren::Quitter {

Alerte::Textes textes(Language langue);

// Brings the application to the front and asks; `reponse` is told true when the user chose to
// quit. The second button, and Escape, cancel. Under the engine's test run it answers false at
// once and shows nothing. Answers the alert shown, if any.
QMessageBox *demander(std::function<void(bool quitter)> reponse);
QMessageBox *demander(bool sousTest, Language langue, std::function<void(bool quitter)> reponse);

} // namespace Ilvaren::Quitter
