/*
 * Maps an app status to its badge colour: up to date and update get their own, and every other
 * status falls to one shared colour.
 */
#include "Tuiles.h"

namespace Ilvaren::PastilleStatut {

Laque::RVB couleur(Tessolin::StatutApp statut)
{
    switch (statut) {
    case Tessolin::StatutApp::aJour:
        return Laque::RVB::octets(0x1A8A4A);
    case Tessolin::StatutApp::miseAJour:
        return Laque::RVB::octets(0x5A3BD6);
    case Tessolin::StatutApp::inconnue:
    case Tessolin::StatutApp::ignoree:
    case Tessolin::StatutApp::gereeAilleurs:
        break;
    }
    return Laque::RVB::octets(0x5F6B7A);
}

} // namespace Ilvaren::PastilleStatut
