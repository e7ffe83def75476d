import QtQuick
import QtQuick.Controls
import Ilvaren.Kit

// The round check-now button: disabled while a check runs, which shows a small spinner in place
// of the arrow; the arrow bounces once when the check starts or ends, unless motion is reduced.
RondVerre {
    id: bouton

    required property bool enCours
    required property string aide

    teinte: Laque.accent
    enabled: !enCours
    Accessible.name: aide
    // The help that the tooltip shows under the pointer, for a reader.
    Accessible.description: aide
    ToolTip.text: aide
    ToolTip.visible: hovered && aide.length > 0
    ToolTip.delay: 700

    onEnCoursChanged: {
        if (!Apparence.mouvementReduit)
            rebond.restart()
    }

    contentItem: Item {
        Symbole {
            id: fleche
            anchors.centerIn: parent
            width: 0.42 * bouton.taille
            height: width
            nom: "arrow.clockwise"
            couleur: bouton.teinte
            graisse: Symbole.DemiGrasse
            opacity: bouton.enCours ? 0 : 1
        }

        Rouet {
            anchors.centerIn: parent
            visible: bouton.enCours
            taille: Math.min(16, 0.5 * bouton.taille)
            couleur: Laque.secondaire
        }
    }

    SequentialAnimation {
        id: rebond

        NumberAnimation { target: fleche; property: "scale"; to: 1.22; duration: 110; easing.type: Easing.OutQuad }
        NumberAnimation { target: fleche; property: "scale"; to: 1; duration: 260; easing.type: Easing.OutBack }
    }
}
