import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// The label of a capsule button: an optional symbol, then the text, on one line at its ideal
// size.
RowLayout {
    id: etiquette

    required property string texte
    required property string symbole
    required property color couleur

    spacing: 6

    Symbole {
        visible: etiquette.symbole.length > 0
        Layout.preferredWidth: Typo.callout
        Layout.preferredHeight: Typo.callout
        nom: etiquette.symbole
        couleur: etiquette.couleur
        graisse: Symbole.DemiGrasse
    }

    Text {
        text: etiquette.texte
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: Typo.callout
        font.weight: Font.DemiBold
        color: etiquette.couleur
    }
}
