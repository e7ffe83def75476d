import QtQuick
import QtQuick.Window
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// A window of the application around its content: the menu bar on top while the application is
// a regular one, the content below, at its fixed size or, with a `minimum`, at the size the
// window is given down to that minimum. Its controller keeps it and hides it on close.
Window {
    id: cadre

    required property url contenu
    required property var proprietes
    required property size taille
    required property bool miniaturisable
    required property size minimum

    readonly property Item vue: chargeur.item
    readonly property bool redimensionnable: minimum.width > 0 && minimum.height > 0
    readonly property real hauteur: taille.height + barre.height

    width: taille.width
    height: hauteur
    minimumWidth: redimensionnable ? minimum.width : taille.width
    maximumWidth: redimensionnable ? 16777215 : taille.width
    minimumHeight: (redimensionnable ? minimum.height : taille.height) + barre.height
    maximumHeight: redimensionnable ? 16777215 : hauteur
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
           | (miniaturisable ? Qt.WindowMinimizeButtonHint : 0)
           | (redimensionnable ? Qt.WindowMaximizeButtonHint : 0)
    color: Theme.night

    BarreMenus {
        id: barre
        width: cadre.width
    }

    Loader {
        id: chargeur
        y: barre.height
        width: cadre.redimensionnable ? cadre.width : cadre.taille.width
        height: cadre.redimensionnable ? cadre.height - barre.height : cadre.taille.height
        focus: true
        Component.onCompleted: setSource(cadre.contenu, cadre.proprietes)
    }
}
