#pragma once

#include "Laque.h"

#include "Enumerations.h"

namespace Ilvaren {

// The square tiles (TuileLaquee, TuilePhare): their corner radius and the size of their symbol.
namespace Tuile {

constexpr double rayon(double taille)
{
    return 0.28 * taille;
}

constexpr double tailleSymbole(double taille)
{
    return 0.5 * taille;
}

} // namespace Tuile

namespace PastilleStatut {

// The same by day and by night; only up to date and update have colours of their own.
Laque::RVB couleur(Tessolin::StatutApp statut);

} // namespace PastilleStatut

} // namespace Ilvaren
