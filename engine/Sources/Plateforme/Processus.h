#pragma once

#include <QList>

#include <sys/types.h>

namespace Tessolin::Plateforme {

// The processes of a process group that can still run: zombies are left out, since they
// neither run nor hold anything but their process id.
QList<pid_t> membresDuGroupe(pid_t groupe);

} // namespace Tessolin::Plateforme
