import QtQuick
import Ilvaren.Kit

// A version text, verbatim, in an accent capsule.
Item {
    id: pastille

    required property string texte

    implicitWidth: (texte.length > 0 ? etiquette.implicitWidth : 0) + 24
    implicitHeight: (texte.length > 0 ? etiquette.implicitHeight : 0) + 10

    FormeLaque {
        anchors.fill: parent
        forme: FormeLaque.Capsule
        couleur: Qt.rgba(Laque.accent.r, Laque.accent.g, Laque.accent.b, 0.12)
    }

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        id: etiquette
        anchors.centerIn: parent
        text: pastille.texte
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Laque.accent
    }
}
