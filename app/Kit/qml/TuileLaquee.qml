import QtQuick
import Ilvaren.Kit

// The coloured icon tile before a settings card or a list entry: the tint's gradient down to its
// darker form, a gloss, an outline and a tinted shadow; under increased contrast the darker
// tint alone with a stronger outline. Decorative: hidden from accessibility.
Item {
    id: tuile

    required property string symbole
    required property int teinte
    required property real taille

    readonly property bool nuit: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru
    readonly property color clair: Laque.teinte(teinte)
    readonly property color fonce: Laque.teinteSombre(teinte)
    readonly property real rayon: Kit.rayonTuile(taille)

    implicitWidth: taille
    implicitHeight: taille
    Accessible.ignored: true

    Ombre {
        cible: fond
        rayon: tuile.rayon
        couleur: Qt.rgba(tuile.clair.r, tuile.clair.g, tuile.clair.b, tuile.contraste ? 0 : 0.38)
        flou: 2
        decalageY: 1
    }

    FormeLaque {
        id: fond
        anchors.fill: parent
        rayon: tuile.rayon
        couleur: tuile.fonce
        couleurs: tuile.contraste ? [] : [tuile.clair, tuile.fonce]
        positions: [0, 1]
    }

    FormeLaque {
        anchors.fill: parent
        visible: !tuile.contraste
        rayon: tuile.rayon
        couleurs: [Qt.rgba(1, 1, 1, tuile.nuit ? 0.16 : 0.32), Qt.rgba(1, 1, 1, 0)]
        positions: [0, 0.5]
    }

    FormeLaque {
        anchors.fill: parent
        rayon: tuile.rayon
        contour: Qt.rgba(1, 1, 1, tuile.contraste ? 0.55 : 0.3)
        largeurContour: tuile.contraste ? 1 : 0.5
    }

    Symbole {
        anchors.centerIn: parent
        width: Kit.symboleTuile(tuile.taille)
        height: width
        nom: tuile.symbole
        couleur: "white"
        graisse: Symbole.DemiGrasse
    }
}
