#pragma once

#include <QString>
#include <QStringList>

namespace Ilvaren::Emplacement {

// Set once at launch when the user chose to run from outside an Applications folder; opening
// at login then refuses to turn itself on.
inline bool horsApplications = false;

// The folders an installed copy runs from: the installation's own bin folder chosen at build
// time, /usr/bin, /usr/local/bin and the user's ~/.local/bin.
QStringList dossiersApplications(const QString &maison);

// Whether the executable lies directly in one of those folders, both sides compared once
// standardised and with their links resolved. A folder below one of them does not count, and a
// path that cannot be resolved (empty, relative, missing) matches nothing.
bool dansApplications(const QString &executable, const QString &maison);
// The same for this process's executable and home.
bool dansApplications();

} // namespace Ilvaren::Emplacement
