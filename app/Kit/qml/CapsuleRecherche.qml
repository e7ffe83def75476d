import QtQuick
import Ilvaren.Kit

// Put around a ChampRecherche by the screens: from the glass version on it draws the field's
// capsule; before it the field draws its own, and this adds nothing.
Item {
    default property alias contenu: emplacement.data

    implicitWidth: emplacement.childrenRect.width
    implicitHeight: emplacement.childrenRect.height

    FormeLaque {
        anchors.fill: parent
        visible: Kit.capsuleAutour
        forme: FormeLaque.Capsule
        couleur: Theme.panel
        contour: Theme.panelStroke
        largeurContour: 1
    }

    Item {
        id: emplacement
        anchors.fill: parent
    }
}
