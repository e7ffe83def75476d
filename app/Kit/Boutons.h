#pragma once

namespace Ilvaren::Boutons {

// Hover is only taken while the control is enabled.
constexpr bool survol(bool pointeurDessus, bool actif)
{
    return pointeurDessus && actif;
}

// The capsule buttons (BoutonLaque, BoutonVerre) shrink while pressed; not under reduced motion.
constexpr double echelleCapsule(bool presse, bool mouvementReduit)
{
    return mouvementReduit ? 1 : presse ? 0.96 : 1;
}

// The round button grows under the pointer and shrinks while pressed, pressed first.
constexpr double echelleRond(bool presse, bool survol, bool mouvementReduit)
{
    if (mouvementReduit)
        return 1;
    return presse ? 0.9 : survol ? 1.06 : 1;
}

constexpr double opaciteCapsule(bool actif)
{
    return actif ? 1 : 0.45;
}

constexpr double opaciteRond(bool actif)
{
    return actif ? 1 : 0.4;
}

} // namespace Ilvaren::Boutons
