#pragma once

#include "Demarrage.h"
#include "Dock.h"
#include "LiensVaviVaVid.h"
#include "Notifications.h"
#include "TestHost.h"

#include <QUrl>

#include <functional>

namespace Ilvaren {

// What the windows' rules call outside: the login item, the activation policy, the notification
// centre, the workspace and the test-run flag. The process's own by default; tests give theirs.
struct ServicesFenetres {
    std::function<Demarrage::Contexte()> demarrage = Demarrage::Contexte::reel;
    std::function<void(Activation::Politique)> poserPolitique = [](Activation::Politique politique) {
        Dock::poserReel(politique);
    };
    CentreNotifications *centre = Notifier::centre();
    // Opens a page of System Settings, unless the desktop has no handler for it.
    std::function<void(const QString &)> ouvrirReglagesSysteme = [](const QString &adresse) {
        EspaceOuvertureReel espace;
        espace.ouvrir(adresse);
    };
    bool sousTest = TestHost::isActive();
};

} // namespace Ilvaren
