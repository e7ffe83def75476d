import QtQuick
import Ilvaren.Kit

// A settings row whose control is a switch tinted with the accent. `actif` is the state shown;
// a click asks for the other one through modifie(), which the screen writes back.
LigneReglage {
    id: ligne

    required property bool actif

    signal modifie(bool valeur)

    Interrupteur {
        actif: ligne.actif
        hauteur: 22
        Accessible.name: ligne.titre
        onModifie: valeur => ligne.modifie(valeur)
    }
}
