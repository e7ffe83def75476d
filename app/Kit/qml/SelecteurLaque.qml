import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ilvaren.Kit

// A settings row whose control is a pop-up choice among `choix`, a list of { valeur, texte },
// shown as an accent glass button with the chosen text. A choice is asked for through
// modifie(), which the screen writes back into `selection`.
LigneReglage {
    id: ligne

    required property var selection
    required property var choix

    signal modifie(var valeur)

    readonly property string texteChoisi: Kit.texteChoisi(choix, selection)
    readonly property int rangChoisi: Kit.rangChoisi(choix.map(c => c.valeur), selection)

    BoutonVerre {
        id: bouton

        // What a reader meets (see installerAccessibiliteControles).
        readonly property int roleAccessible: Accessible.ComboBox
        readonly property string valeurAccessible: ligne.texteChoisi

        teinte: Laque.accent
        Accessible.name: ligne.titre
        Accessible.description: ligne.texteChoisi

        contentItem: RowLayout {
            spacing: 6

            Text {
                text: ligne.texteChoisi
                textFormat: Text.PlainText
                maximumLineCount: 1
                font.pixelSize: Typo.callout
                font.weight: Font.DemiBold
                color: bouton.teinte
            }

            Symbole {
                Layout.preferredWidth: Typo.caption2
                Layout.preferredHeight: Typo.caption2
                nom: "chevron.up.chevron.down"
                couleur: bouton.teinte
                graisse: Symbole.Grasse
            }
        }

        onClicked: menu.opened ? menu.close() : menu.open()

        MenuLaque {
            id: menu
            y: bouton.height + 4
            x: bouton.width - width

            Instantiator {
                model: ligne.choix

                delegate: EntreeMenuLaque {
                    required property var modelData
                    required property int index

                    text: modelData.texte
                    checked: index === ligne.rangChoisi
                    onTriggered: ligne.modifie(modelData.valeur)
                }

                onObjectAdded: (index, entree) => menu.insertItem(index, entree)
                onObjectRemoved: (index, entree) => menu.removeItem(entree)
            }
        }
    }
}
