#pragma once

#include "Demarrage.h"
#include "Dock.h"
#include "ModeLancement.h"

#include <QString>

#include <functional>

namespace Ilvaren {

class CentreNotifications;

// What the windows' rules call outside: the login item, the activation policy, the notification
// centre, System Settings and how the run was started. The application's owner gives the run's;
// tests give theirs.
struct ServicesFenetres {
    std::function<Demarrage::Contexte()> demarrage;
    std::function<void(Activation::Politique)> poserPolitique;
    // Whether the welcome window is open, which keeps the Dock icon whatever the setting says.
    std::function<bool()> accueilOuvert;
    // None in a run that does not reach the notification server.
    CentreNotifications *centre = nullptr;
    // Opens a page of System Settings, unless the desktop has no handler for it.
    std::function<void(const QString &)> ouvrirReglagesSysteme;
    ModeLancement mode = ModeLancement::deTest();
};

} // namespace Ilvaren
