#pragma once

namespace Ilvaren::Tests {

// Gives this test's desktop a handler for System Settings addresses, or takes it away: a desktop
// entry that lists their scheme, written to or removed from the test's private XDG data folder,
// then the opening layer asked to look again. True once the layer knows.
bool poserGestionnaireReglages(bool present);

} // namespace Ilvaren::Tests
