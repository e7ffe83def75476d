import QtQuick
import Ilvaren.Kit

// The small progress indicator: twelve spokes whose brightness turns.
Item {
    id: rouet

    required property real taille
    required property color couleur

    implicitWidth: taille
    implicitHeight: taille
    Accessible.role: Accessible.Indicator

    Repeater {
        model: 12

        Rectangle {
            required property int index

            x: rouet.width / 2 - width / 2
            y: 0
            width: Math.max(1.5, rouet.taille * 0.09)
            height: rouet.taille * 0.28
            radius: width / 2
            color: rouet.couleur
            opacity: 0.2 + 0.8 * ((12 - index) % 12) / 12
            transform: Rotation {
                origin.x: width / 2
                origin.y: rouet.height / 2
                angle: index * 30
            }
        }
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: rouet.visible
    }
}
