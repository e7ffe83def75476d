#pragma once

namespace Ilvaren::Emplacement {

// Set once at launch when the user chose to run from outside an Applications folder; opening
// at login then refuses to turn itself on.
inline bool horsApplications = false;

} // namespace Ilvaren::Emplacement
