import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// The own updater's window: what a check the user asked for found, and the way to the new
// version's page.
Item {
    id: vue

    required property var controleur

    readonly property var textes: controleur.textes

    FondLaque {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14

            LogoIlvaren {
                taille: 56
            }

            Text {
                objectName: "message"
                Layout.fillWidth: true
                text: vue.textes.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: Typo.titre3
                font.weight: Font.DemiBold
                color: Laque.encre
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            Item {
                Layout.fillWidth: true
            }

            BoutonVerre {
                objectName: "fermer"
                teinte: Laque.accent
                text: vue.textes.fermer
                onClicked: vue.controleur.fermer()
            }

            BoutonLaque {
                objectName: "voir"
                visible: vue.textes.bouton.length > 0
                ton: BoutonLaque.Indigo
                text: vue.textes.bouton
                onClicked: vue.controleur.ouvrirPage()
            }
        }
    }
}
