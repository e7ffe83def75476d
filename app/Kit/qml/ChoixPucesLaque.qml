import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Ilvaren.Kit

// The scrolling strip of chips: `puces` is a list of { id, titre }, `selection` the id of the
// selected chip, marked by a lacquered capsule that slides from chip to chip. A click asks for
// its chip through modifie(), which the screen writes back into `selection`; the strip then
// scrolls the chip to its middle.
Flickable {
    id: bande

    required property var puces
    required property var selection

    signal modifie(var id)

    readonly property int rang: Kit.rangChoisi(puces.map(p => p.id), selection)
    readonly property bool mouvementReduit: Apparence.mouvementReduit
    readonly property Item puceChoisie: rang >= 0 && rang < repeteur.count ? repeteur.itemAt(rang) : null
    // False until the strip has been drawn once: until then it follows its layout without
    // animation, keeping the selected chip in the middle.
    property bool pret: false

    implicitWidth: contentWidth
    implicitHeight: rangee.implicitHeight + 10
    contentWidth: rangee.implicitWidth + 4
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Kit.rebondit(contentWidth, width) ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    clip: true

    function centrer(anime) {
        if (!puceChoisie)
            return
        const cible = Kit.defilementCentre(puceChoisie.x + rangee.x, puceChoisie.width, width, contentWidth)
        defilement.stop()
        if (anime && !mouvementReduit) {
            defilement.to = cible
            defilement.start()
        } else {
            contentX = cible
        }
    }

    onRangChanged: centrer(pret)
    onWidthChanged: if (!pret) centrer(false)
    onContentWidthChanged: if (!pret) centrer(false)

    Connections {
        target: bande.puceChoisie
        enabled: !bande.pret
        function onXChanged() { bande.centrer(false) }
        function onWidthChanged() { bande.centrer(false) }
    }

    Connections {
        target: bande.Window.window
        enabled: !bande.pret
        function onFrameSwapped() { bande.pret = true }
    }

    AnimationRessort {
        id: defilement
        target: bande
        property: "contentX"
        reponse: 0.28
    }

    // The selection capsule, behind the chips.
    Item {
        id: capsule
        objectName: "capsuleChoisie"
        visible: bande.puceChoisie !== null
        x: bande.puceChoisie ? rangee.x + bande.puceChoisie.x : 0
        y: rangee.y
        width: bande.puceChoisie ? bande.puceChoisie.width : 0
        height: rangee.height

        readonly property bool nuit: Apparence.sombre
        readonly property bool contraste: Apparence.contrasteAccru
        readonly property color haut: Laque.phareHaut(Phare.Indigo, nuit)
        readonly property color bas: Laque.phareBas(Phare.Indigo, nuit)

        Behavior on x {
            enabled: bande.pret && !bande.mouvementReduit
            AnimationRessort { reponse: 0.28 }
        }
        Behavior on width {
            enabled: bande.pret && !bande.mouvementReduit
            AnimationRessort { reponse: 0.28 }
        }

        Ombre {
            cible: fondChoisi
            forme: FormeLaque.Capsule
            couleur: Qt.rgba(capsule.bas.r, capsule.bas.g, capsule.bas.b, 0.35)
            flou: 4
            decalageY: 2
        }

        FormeLaque {
            id: fondChoisi
            anchors.fill: parent
            forme: FormeLaque.Capsule
            couleur: capsule.haut
            couleurs: capsule.contraste ? [] : [capsule.bas, capsule.haut]
            positions: [0, 1]
        }

        FormeLaque {
            anchors.fill: parent
            visible: !capsule.contraste
            forme: FormeLaque.Capsule
            couleurs: [Qt.rgba(1, 1, 1, capsule.nuit ? 0.14 : 0.28), Qt.rgba(1, 1, 1, 0)]
            positions: [0, 0.5]
        }
    }

    Row {
        id: rangee
        x: 2
        y: 5
        spacing: 4

        Repeater {
            id: repeteur
            model: bande.puces

            delegate: PuceLaque {
                required property var modelData

                titre: modelData.titre
                choisie: index === bande.rang
                onClicked: bande.modifie(modelData.id)
            }
        }
    }

    component PuceLaque: T.AbstractButton {
        id: puce

        required property string titre
        required property bool choisie
        required property int index

        readonly property bool survol: hovered || visualFocus
        readonly property int forme: Rendu.forme

        text: titre
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        leftPadding: 10
        rightPadding: 10
        topPadding: 5
        bottomPadding: 5
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        // A reader meets the strip as one choice among several: radio buttons, the chosen one
        // checked (see installerAccessibiliteControles for the role).
        readonly property int roleAccessible: Accessible.RadioButton
        checkable: true
        checked: choisie
        // The strip's selection decides, not the click: the chip shows `choisie` again.
        onToggled: checked = Qt.binding(() => puce.choisie)
        Accessible.name: titre
        Accessible.selectable: true
        Accessible.selected: choisie
        Accessible.onPressAction: puce.clicked()
        Accessible.onToggleAction: puce.clicked()

        MainAuSurvol {
            actif: true
        }

        contentItem: Text {
            text: puce.titre
            textFormat: Text.PlainText
            maximumLineCount: 1
            font.pixelSize: Typo.callout
            font.weight: puce.choisie ? Font.DemiBold : Font.Medium
            color: puce.choisie ? "white" : puce.survol ? Laque.encre : Laque.secondaire
        }

        // The glass form would be drawn here from the glass version on; before it, the
        // material form and the opaque form are both the panel.
        background: FormeLaque {
            visible: !puce.choisie
            forme: FormeLaque.Capsule
            couleur: Theme.panel
            contour: Theme.panelStroke
            largeurContour: 1
        }
    }
}
