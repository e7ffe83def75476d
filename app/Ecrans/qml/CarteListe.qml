import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// A titled card of lines, each after a small tile of the card's symbol and tint.
CarteLaque {
    id: carte

    required property string titre
    required property string symbole
    required property int teinte
    required property var lignes

    rayon: 16
    marge: 12
    pleineLargeur: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        Text {
            text: carte.titre
            textFormat: Text.PlainText
            font.pixelSize: Typo.titre3
            font.weight: Font.DemiBold
            color: Laque.encre
        }

        Repeater {
            model: carte.lignes

            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                spacing: 8

                // On the first line's baseline: the tile's centre 4 points above it.
                TuileLaquee {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: Math.max(0, ligne.baselineOffset - 4 - taille / 2)
                    symbole: carte.symbole
                    teinte: carte.teinte
                    taille: 18
                }

                Text {
                    id: ligne
                    Layout.fillWidth: true
                    text: parent.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Typo.callout
                    color: Laque.encre
                }
            }
        }
    }
}
