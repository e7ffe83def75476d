import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// The coloured hero card: the tone's diagonal gradient, a gloss band along the top, one sheen
// sweep when it is first shown, an outline and the tone's shadow. Its content, laid out in a
// column at the leading edge, draws itself in white.
Item {
    id: carte

    required property int ton
    required property real rayon
    required property real marge
    default property alias contenu: colonne.data

    // Whether the one sweep has started; it plays once in the card's life.
    property bool balaye: false
    // The sheen band's left edge, in card widths.
    property real balayage: -0.45

    readonly property bool nuit: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru
    readonly property bool mouvementReduit: Apparence.mouvementReduit
    readonly property color haut: Laque.phareHaut(ton, nuit)
    readonly property color bas: Laque.phareBas(ton, nuit)
    readonly property bool enBalayage: animationBalayage.running

    implicitWidth: colonne.implicitWidth + 2 * marge
    implicitHeight: colonne.implicitHeight + 2 * marge
    Layout.fillWidth: true

    Ombre {
        cible: fond
        rayon: carte.rayon
        couleur: Qt.rgba(carte.bas.r, carte.bas.g, carte.bas.b, carte.contraste ? 0 : carte.nuit ? 0.25 : 0.35)
        flou: 12
        decalageY: 5
    }

    FormeLaque {
        id: fond
        anchors.fill: parent
        rayon: carte.rayon
        couleur: !carte.contraste ? "transparent" : carte.ton === Phare.Vert ? "#09604A" : carte.haut
        couleurs: carte.contraste ? [] : [carte.haut, carte.bas]
        positions: [0, 1]
        debut: Qt.point(0, 0)
        fin: Qt.point(1, 1)
    }

    // The gloss: a band 10 points high along the top edge.
    FormeLaque {
        anchors.fill: parent
        visible: !carte.contraste
        rayon: carte.rayon
        couleurs: [Qt.rgba(1, 1, 1, carte.nuit ? 0.14 : 0.28), Qt.rgba(1, 1, 1, 0)]
        positions: [0, 1]
        debut: Qt.point(0, 0)
        fin: Qt.point(0, 10 / Math.max(1, carte.height))
    }

    // The sheen: a band 0.35 card widths wide, seen only while it crosses the card.
    FormeLaque {
        objectName: "reflet"
        anchors.fill: parent
        visible: !carte.contraste && !carte.mouvementReduit && carte.balayage > -0.35 && carte.balayage < 1
        rayon: carte.rayon
        couleurs: [Qt.rgba(1, 1, 1, 0), Qt.rgba(1, 1, 1, 0.22), Qt.rgba(1, 1, 1, 0)]
        positions: [0, 0.5, 1]
        debut: Qt.point(carte.balayage, 0)
        fin: Qt.point(carte.balayage + 0.35, 0)
    }

    FormeLaque {
        anchors.fill: parent
        rayon: carte.rayon
        contour: Qt.rgba(1, 1, 1, carte.contraste ? 1 : 0.35)
        largeurContour: 1
    }

    ColumnLayout {
        id: colonne
        x: carte.marge
        y: carte.marge
        width: carte.width - 2 * carte.marge
        spacing: 0
    }

    SequentialAnimation {
        id: animationBalayage

        PauseAnimation {
            duration: 300
        }
        NumberAnimation {
            target: carte
            property: "balayage"
            to: 1.1
            duration: 1100
            easing: Kit.courbeEntreeSortie
        }
    }

    function balayer() {
        if (balaye || contraste || mouvementReduit || !visible)
            return
        balaye = true
        animationBalayage.start()
    }

    Component.onCompleted: balayer()
    onVisibleChanged: balayer()
}
