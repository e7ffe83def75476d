import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// A card of the settings window: a header of its tile and title, then its content in a column.
CarteLaque {
    id: carte

    required property string titre
    required property string symbole
    required property int teinte
    default property alias contenu: colonne.data

    rayon: 22
    marge: 14
    pleineLargeur: true

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        RowLayout {
            spacing: 8

            TuileLaquee {
                symbole: carte.symbole
                teinte: carte.teinte
                taille: 24
            }

            Text {
                text: carte.titre
                textFormat: Text.PlainText
                font.pixelSize: Typo.titre3
                font.weight: Font.DemiBold
                color: Laque.encre
            }
        }

        ColumnLayout {
            id: colonne
            Layout.fillWidth: true
            spacing: 10
        }
    }
}
