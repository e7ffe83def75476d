import QtQuick
import QtQuick.Window
import Ilvaren.Kit
import Ilvaren.Ecrans.Barre

// The popup under the status item: a frameless window around one panel, as tall as it.
Window {
    id: fenetre

    required property ControleurPanneau controleur

    flags: Qt.Popup | Qt.FramelessWindowHint
    width: panneau.width
    height: panneau.implicitHeight
    color: Apparence.sombre ? Theme.night : "white"
    title: "Ilvaren"

    FondLaque {
        anchors.fill: parent
    }

    PanneauBarre {
        id: panneau
        controleur: fenetre.controleur
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.panelStroke
    }
}
