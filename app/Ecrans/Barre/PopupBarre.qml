import QtQuick
import QtQuick.Window
import Ilvaren.Kit
import Ilvaren.Ecrans.Barre

// The popup under the status item: a frameless window around one panel, as tall as it. A tool
// window rather than a Qt popup, which assistive technology never sees; IconeBarre gives it the
// popup's grabs and closes it on Escape, a press outside and the loss of focus. On Wayland no
// client places its windows: the compositor puts it where it puts such windows.
Window {
    id: fenetre

    required property ControleurPanneau controleur

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    width: panneau.width
    height: panneau.implicitHeight
    // Of a fixed size, as a dialog: a Wayland compositor, which places it itself, floats it
    // instead of tiling it over the screen.
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    color: Apparence.sombre ? Theme.night : "white"
    title: "Ilvaren"

    onVisibleChanged: if (visible) panneau.focaliserRecherche()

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
