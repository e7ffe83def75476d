// Must not compile: an engine equipped with all but one of the objects that the screens read.

#include "ObjetsQml.h"

namespace Ilvaren {
AppSettings &reglages();
Apparence &apparence();
GestionnairesAdresses &gestionnaires();
EspaceOuvertureReel &espace();
IconesApps &icones();
MisesAJourIlvaren &misesAJour();
MenuPrincipal &menu();
} // namespace Ilvaren

void equiper()
{
    using namespace Ilvaren;
    const ObjetsQml::Tous objets{reglages(), apparence(), gestionnaires(), espace(), icones(), misesAJour(), menu()};
    (void)objets;
}
