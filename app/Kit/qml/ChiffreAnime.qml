import QtQuick
import Ilvaren.Kit

// A count in white, bold, whose changes roll in: the old number rises and fades while the new
// one comes up from below; no transition under reduced motion.
Item {
    id: chiffre

    required property int valeur
    required property real taillePolice

    // The value shown before the last change.
    property int derniere: 0
    readonly property bool enTransition: transition.running

    implicitWidth: actuel.implicitWidth
    implicitHeight: actuel.implicitHeight
    baselineOffset: actuel.baselineOffset
    clip: true

    Text {
        id: ancien
        opacity: 0
        font: actuel.font
        color: "white"
    }

    Text {
        id: actuel
        text: chiffre.valeur
        font.pixelSize: chiffre.taillePolice
        font.weight: Font.Bold
        color: "white"
    }

    // The spring's time, on a curve that does not overshoot: the digits stay in their box.
    component Glissement: NumberAnimation {
        duration: Kit.dureeRessort(0.3)
        easing.type: Easing.OutCubic
    }

    ParallelAnimation {
        id: transition

        Glissement { target: ancien; property: "y"; from: 0; to: -actuel.height * 0.6 }
        Glissement { target: ancien; property: "opacity"; from: 1; to: 0 }
        Glissement { target: actuel; property: "y"; from: actuel.height * 0.6; to: 0 }
        Glissement { target: actuel; property: "opacity"; from: 0; to: 1 }
    }

    // Changes made while the item is being built are its first value, not a change.
    property bool pret: false

    Component.onCompleted: {
        derniere = valeur
        pret = true
    }

    onValeurChanged: {
        if (!pret)
            return
        ancien.text = derniere
        derniere = valeur
        if (Apparence.mouvementReduit) {
            transition.stop()
            ancien.opacity = 0
            actuel.y = 0
            actuel.opacity = 1
        } else {
            transition.restart()
        }
    }
}
