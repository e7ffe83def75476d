import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// The translucent capsule of secondary text buttons, in the colour `teinte`: the material with
// a tinted outline, or the opaque panel (sansVerre, reduced transparency, increased contrast).
T.AbstractButton {
    id: bouton

    required property color teinte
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
    layer.enabled: !enabled

    MainAuSurvol {
        actif: true
    }

    contentItem: EtiquetteBouton {
        texte: bouton.text
        symbole: bouton.symbole
        couleur: bouton.teinte
    }

    // The glass form is drawn as the material here: the running system has no glass.
    background: FormeLaque {
        forme: FormeLaque.Capsule
        couleur: bouton.opaque ? Theme.panel : Laque.materiau
        contour: Qt.rgba(bouton.teinte.r, bouton.teinte.g, bouton.teinte.b, opaciteContour)
        largeurContour: bouton.opaque && bouton.contraste ? 1 : 0.75

        property real opaciteContour: bouton.opaque ? (bouton.contraste ? 1 : bouton.survol ? 0.55 : 0.35)
                                                    : (bouton.survol ? 0.55 : 0.3)
        Behavior on opaciteContour {
            enabled: !bouton.mouvementReduit
            AnimationRessort { reponse: 0.15 }
        }
    }
}
