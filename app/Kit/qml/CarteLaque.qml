import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// The general card: its content (laid out in a column) padded by `marge` on a rounded panel of
// the material, or opaque. With `pleineLargeur` it takes the width a layout offers and keeps
// its content at the leading edge; otherwise it hugs its content.
Item {
    id: carte

    required property real rayon
    required property real marge
    required property bool pleineLargeur
    default property alias contenu: colonne.data

    readonly property bool sombre: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru
    readonly property int forme: Rendu.forme

    implicitWidth: colonne.implicitWidth + 2 * marge
    implicitHeight: colonne.implicitHeight + 2 * marge
    Layout.fillWidth: pleineLargeur

    Ombre {
        cible: fond
        rayon: carte.rayon
        couleur: Qt.rgba(0x0D / 255, 0x1A / 255, 0x3A / 255, carte.sombre ? 0.30 : 0.06)
        flou: 10
        decalageY: 4
    }

    FormeLaque {
        id: fond
        anchors.fill: parent
        rayon: carte.rayon
        couleur: carte.forme === RenduLaque.Opaque ? Theme.panel : Laque.materiau
    }

    // The veil over the material, and the outline.
    FormeLaque {
        anchors.fill: parent
        rayon: carte.rayon
        couleur: carte.forme === RenduLaque.Opaque ? "transparent"
                                                    : carte.sombre ? Qt.rgba(0x10 / 255, 0x1A / 255, 0x2E / 255, 0.55)
                                                                   : Qt.rgba(1, 1, 1, 0.55)
        contour: carte.contraste ? Laque.secondaire : Qt.rgba(1, 1, 1, carte.sombre ? 0.10 : 0.35)
        largeurContour: carte.contraste ? 1 : 0.5
    }

    ColumnLayout {
        id: colonne
        x: carte.marge
        y: carte.marge
        width: carte.width - 2 * carte.marge
        spacing: 0
    }
}
