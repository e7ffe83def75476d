import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// The lacquered capsule of a place's main action: indigo (white label) or white (indigo
// label). Its label is the button's text, after `symbole` when one is given.
T.AbstractButton {
    id: bouton

    enum Ton { Indigo, Blanc }

    required property int ton
    property string symbole: ""

    readonly property bool survol: hovered && enabled
    readonly property bool nuit: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru
    readonly property bool mouvementReduit: Apparence.mouvementReduit
    readonly property bool indigo: ton === BoutonLaque.Indigo
    readonly property color haut: Laque.phareHaut(Phare.Indigo, nuit)
    readonly property color bas: Laque.phareBas(Phare.Indigo, nuit)
    readonly property color couleurEtiquette: indigo ? "white" : Laque.accentJour

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 14
    rightPadding: 14
    topPadding: 7
    bottomPadding: 7
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    opacity: Kit.opaciteCapsule(enabled)
    scale: Kit.echelleCapsule(pressed, mouvementReduit)
    Behavior on scale {
        enabled: !bouton.mouvementReduit
        AnimationRessort { reponse: 0.12 }
    }

    // The background (its shadow spilling out) and the label live in `corps`, so that they can
    // be drawn as one image: faded as a whole while disabled, darkened while pressed.
    readonly property bool enGroupe: !enabled || pressed
    readonly property real debord: ombre.debord + Math.abs(ombre.decalageY)

    Item {
        id: corps
        anchors.fill: parent
    }

    function rattacher() {
        if (background)
            background.parent = corps
        if (contentItem) {
            contentItem.parent = corps
            contentItem.z = 1
        }
    }
    onBackgroundChanged: rattacher()
    onContentItemChanged: rattacher()
    Component.onCompleted: rattacher()

    ShaderEffectSource {
        id: groupe
        x: -bouton.debord
        y: -bouton.debord
        width: bouton.width + 2 * bouton.debord
        height: bouton.height + 2 * bouton.debord
        sourceItem: bouton.enGroupe ? corps : null
        sourceRect: Qt.rect(-bouton.debord, -bouton.debord, width, height)
        hideSource: true
        visible: bouton.enGroupe
    }

    // Pressed, the capsule darkens a little: a veil drawn by the painter, as every renderer can.
    FormeLaque {
        anchors.fill: parent
        visible: bouton.pressed
        forme: FormeLaque.Capsule
        couleur: Qt.rgba(0, 0, 0, 0.08)
    }

    MainAuSurvol {
        actif: true
    }

    contentItem: EtiquetteBouton {
        texte: bouton.text
        symbole: bouton.symbole
        couleur: bouton.couleurEtiquette
    }

    background: Item {
        Ombre {
            id: ombre
            cible: capsule
            forme: FormeLaque.Capsule
            couleur: {
                if (bouton.contraste)
                    return "transparent"
                if (bouton.indigo)
                    return Qt.rgba(bouton.bas.r, bouton.bas.g, bouton.bas.b, bouton.survol ? 0.55 : 0.38)
                return Qt.rgba(0, 0, 0, bouton.survol ? 0.28 : 0.18)
            }
            flou: bouton.survol ? 7 : 5
            decalageY: 2
            Behavior on couleur {
                enabled: !bouton.mouvementReduit
                AnimationRessort { reponse: 0.15 }
            }
            Behavior on flou {
                enabled: !bouton.mouvementReduit
                AnimationRessort { reponse: 0.15 }
            }
        }

        FormeLaque {
            id: capsule
            anchors.fill: parent
            forme: FormeLaque.Capsule
            couleur: !bouton.contraste ? "transparent" : bouton.indigo ? bouton.haut : "white"
            couleurs: bouton.contraste ? [] : bouton.indigo ? [bouton.bas, bouton.haut] : ["white", "#ECEBFB"]
            positions: [0, 1]
        }

        FormeLaque {
            anchors.fill: parent
            visible: bouton.indigo && !bouton.contraste
            forme: FormeLaque.Capsule
            couleurs: [Qt.rgba(1, 1, 1, bouton.nuit ? 0.15 : 0.3), Qt.rgba(1, 1, 1, 0)]
            positions: [0, 0.5]
        }

        FormeLaque {
            anchors.fill: parent
            forme: FormeLaque.Capsule
            contour: bouton.contraste ? (bouton.indigo ? "white" : Laque.accentJour)
                                      : Qt.rgba(1, 1, 1, bouton.indigo ? 0.3 : 0.9)
            largeurContour: bouton.contraste ? 1 : 0.5
        }
    }
}
