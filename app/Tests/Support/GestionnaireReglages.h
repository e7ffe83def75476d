#pragma once

namespace Ilvaren {
class GestionnairesAdresses;
}

namespace Ilvaren::Tests {

// Gives this test's desktop a handler for System Settings addresses, or takes it away: a desktop
// entry that lists their scheme, written to or removed from the test's private XDG data folder,
// then `gestionnaires` asked to look again. True once they know.
bool poserGestionnaireReglages(GestionnairesAdresses &gestionnaires, bool present);

} // namespace Ilvaren::Tests
