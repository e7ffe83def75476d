import QtQuick
import Ilvaren.Kit

// The white symbol tile of the hero card. Decorative: hidden from accessibility.
Item {
    id: tuile

    required property string symbole
    required property real taille

    readonly property bool contraste: Apparence.contrasteAccru

    implicitWidth: taille
    implicitHeight: taille
    Accessible.ignored: true

    FormeLaque {
        anchors.fill: parent
        rayon: Kit.rayonTuile(tuile.taille)
        couleur: Qt.rgba(1, 1, 1, tuile.contraste ? 0 : 0.2)
        contour: Qt.rgba(1, 1, 1, tuile.contraste ? 1 : 0.45)
        largeurContour: tuile.contraste ? 1 : 0.5
    }

    Symbole {
        anchors.centerIn: parent
        width: Kit.symboleTuile(tuile.taille)
        height: width
        nom: tuile.symbole
        couleur: "white"
        graisse: Symbole.Grasse
    }
}
