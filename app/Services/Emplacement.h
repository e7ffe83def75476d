#pragma once

#include "Alertes.h"
#include "L10n.h"
#include "ModeLancement.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Ilvaren::Emplacement {

// The folders an installed copy runs from: the installation's own bin folder chosen at build
// time, /usr/bin, /usr/local/bin and the user's ~/.local/bin.
QStringList dossiersApplications(const QString &maison);

// Whether the executable lies directly in one of those folders, both sides compared once
// standardised and with their links resolved. A folder below one of them does not count, and a
// path that cannot be resolved (empty, relative, missing) matches nothing.
bool dansApplications(const QString &executable, const QString &maison);
// The same for this process's executable and home.
bool dansApplications();

// Alerts of the guard shown by this process.
int appelsAuSysteme();

// The guard's alert: its first button quits, its second continues.
Alerte alerte(Language langue);

// Asks, with the application brought to the front, whether to go on from outside an
// Applications folder; `reponse` is told true to continue. In a run that asks the user nothing
// it answers true and shows nothing. The delegate remembers a choice to go on: opening at login then refuses to turn
// itself on.
void demanderReel(ModeLancement mode, Language langue, Alertes &alertes, std::function<void(bool continuer)> reponse);

} // namespace Ilvaren::Emplacement
