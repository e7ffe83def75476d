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

    Column {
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

            delegate: Item {
                required property string modelData
                width: parent.width
                implicitHeight: Math.max(ligne.implicitHeight, tuile.y + tuile.height)

                // On the line's first baseline: the tile's centre 4 points above it.
                TuileLaquee {
                    id: tuile
                    y: Math.max(0, ligne.baselineOffset - 4 - taille / 2)
                    symbole: carte.symbole
                    teinte: carte.teinte
                    taille: 18
                }

                Text {
                    id: ligne
                    x: tuile.width + 8
                    width: parent.width - x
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
