import QtQuick
import QtQuick.Window
import Ilvaren.Kit
import Ilvaren.Ecrans

// A window of the application around its content: the menu bar on top while the application is
// a regular one, the content below at its fixed size. Its controller keeps it and hides it on
// close.
Window {
    id: cadre

    required property url contenu
    required property var proprietes
    required property size taille
    required property bool miniaturisable

    readonly property Item vue: chargeur.item
    readonly property real hauteur: taille.height + barre.height

    width: taille.width
    height: hauteur
    minimumWidth: taille.width
    maximumWidth: taille.width
    minimumHeight: hauteur
    maximumHeight: hauteur
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
           | (miniaturisable ? Qt.WindowMinimizeButtonHint : 0)
    color: Theme.night

    BarreMenus {
        id: barre
        width: cadre.width
    }

    Loader {
        id: chargeur
        y: barre.height
        width: cadre.taille.width
        height: cadre.taille.height
        focus: true
        Component.onCompleted: setSource(cadre.contenu, cadre.proprietes)
    }
}
