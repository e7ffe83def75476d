import QtQuick
import Ilvaren.Kit

// A settings row: the title on the left, the control (the row's content) on the right, spaced
// 12 apart around a flexible space of at least 12. The title wraps when the row is too narrow
// for it; the control carries it for accessibility.
Item {
    id: ligne

    required property string titre
    default property alias controle: emplacement.data

    readonly property real ecart: 12 + 12 + 12

    implicitWidth: Math.ceil(etiquette.implicitWidth) + ecart + emplacement.implicitWidth
    implicitHeight: Math.max(etiquette.height, emplacement.implicitHeight)

    Text {
        id: etiquette
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(Math.ceil(implicitWidth), Math.max(0, ligne.width - ligne.ecart - emplacement.implicitWidth))
        text: ligne.titre
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: Typo.corps
        color: Laque.encre
        Accessible.ignored: true
    }

    Item {
        id: emplacement
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: implicitWidth
        height: implicitHeight
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
