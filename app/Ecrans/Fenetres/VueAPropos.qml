import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// The about window's content: the icon, the name, the version, what it is for, and the maker.
Item {
    id: vue

    // null: the interface language.
    property var langue: null

    readonly property int langueEffective: langue === null || langue === undefined ? Langue.effective : langue
    readonly property var textes: TextesFenetres.aPropos(langueEffective)

    FondLaque {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        LogoIlvaren {
            Layout.alignment: Qt.AlignHCenter
            taille: 104
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "Ilvaren"
            textFormat: Text.PlainText
            font.pixelSize: 26
            font.weight: Font.Black
            color: Laque.encre
        }

        PastilleVersion {
            objectName: "version"
            Layout.alignment: Qt.AlignHCenter
            texte: vue.textes.version
        }

        Text {
            objectName: "description"
            Layout.fillWidth: true
            text: vue.textes.description
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Laque.secondaire
        }

        CarteLaque {
            Layout.alignment: Qt.AlignHCenter
            rayon: 16
            marge: 10
            pleineLargeur: false

            CreditOranthe {
                langue: vue.langue
            }
        }
    }
}
