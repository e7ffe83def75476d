/*
 * Defines the factory's out-of-line destructor and a helper that shows, raises and focuses a
 * window.
 */
#include "FabriqueFenetres.h"

#include <QWindow>

namespace Ilvaren {

FabriqueFenetres::~FabriqueFenetres() = default;

void FabriqueFenetres::mettreDevant(QWindow &fenetre)
{
    fenetre.show();
    fenetre.raise();
    fenetre.requestActivate();
}

} // namespace Ilvaren
