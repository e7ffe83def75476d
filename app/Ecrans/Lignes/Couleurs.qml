pragma Singleton

import QtQml
import Ilvaren.Kit
// Its own module, for the C++ types registered there.
import Ilvaren.Ecrans.Lignes

// The palette colour of a Ton, for the scheme of the moment: a binding that calls de() is
// evaluated again when the scheme changes.
QtObject {
    function de(ton) {
        switch (ton) {
        case Ton.Encre:
            return Laque.encre
        case Ton.Accent:
            return Laque.accent
        case Ton.Ok:
            return Laque.ok
        case Ton.Alerte:
            return Laque.alerte
        case Ton.Erreur:
            return Laque.erreur
        default:
            return Laque.secondaire
        }
    }
}
