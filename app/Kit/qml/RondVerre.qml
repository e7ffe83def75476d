import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// The translucent circle of icon buttons, of diameter `taille`, its symbol in `teinte`. It grows
// a little under the pointer and shrinks while pressed.
T.AbstractButton {
    id: bouton

    required property color teinte
    required property real taille
    property string symbole: ""

    readonly property bool survol: (hovered || visualFocus) && enabled
    readonly property bool contraste: Apparence.contrasteAccru
    readonly property bool mouvementReduit: Apparence.mouvementReduit
    readonly property int forme: Rendu.forme
    readonly property bool opaque: forme === RenduLaque.Opaque

    // A reader's Press is a click: the same handlers run.
    Accessible.onPressAction: if (bouton.enabled) bouton.clicked()
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: taille
    implicitHeight: taille

    opacity: Kit.opaciteRond(enabled)
    scale: Kit.echelleRond(pressed, survol, mouvementReduit)
    Behavior on scale {
        enabled: !bouton.mouvementReduit
        AnimationRessort { reponse: bouton.pressed ? 0.12 : 0.18 }
    }
    layer.enabled: !enabled

    MainAuSurvol {
        actif: true
    }

    contentItem: Item {
        Symbole {
            anchors.centerIn: parent
            width: 0.42 * bouton.taille
            height: width
            nom: bouton.symbole
            couleur: bouton.teinte
            graisse: Symbole.DemiGrasse
        }
    }

    background: FormeLaque {
        forme: FormeLaque.Capsule
        couleur: bouton.opaque ? Theme.panel : Laque.materiau
        contour: Qt.rgba(bouton.teinte.r, bouton.teinte.g, bouton.teinte.b, opaciteContour)
        largeurContour: bouton.opaque && bouton.contraste ? 1 : 0.75

        property real opaciteContour: bouton.opaque ? (bouton.contraste ? 1 : 0.35) : (bouton.survol ? 0.5 : 0.25)
        Behavior on opaciteContour {
            enabled: !bouton.mouvementReduit
            AnimationRessort { reponse: 0.18 }
        }
    }
}
