import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// The hero card of the update count: the tile, the headline (the count and its word, the
// waiting text or the all-clear text) and, while updates wait, the view that `action` builds.
// `phrase`, `langue` and `attente` may be null: no second line, the interface language, no
// waiting text.
CartePhare {
    id: carte

    required property int nombre
    required property var phrase
    required property bool compacte
    required property var langue
    required property var attente
    required property Component action

    readonly property int langueEffective: langue === null || langue === undefined ? Langue.effective : langue
    readonly property var texteAttente: attente === undefined ? null : attente
    readonly property string titre: Kit.titreMisesAJour(nombre, langueEffective, texteAttente)

    ton: Kit.tonMisesAJour(nombre, texteAttente)
    rayon: 22
    marge: compacte ? 10 : 14

    ColumnLayout {
        Layout.fillWidth: true
        spacing: carte.compacte ? 4 : 6

        RowLayout {
            Layout.fillWidth: true
            spacing: carte.compacte ? 10 : 12

            TuilePhare {
                symbole: Kit.symboleMisesAJour(carte.nombre, carte.texteAttente)
                taille: carte.compacte ? 26 : 32
            }

            // The headline, one element for accessibility.
            Item {
                id: titre
                objectName: "titre"
                Layout.fillWidth: true
                Layout.preferredWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
                implicitWidth: carte.nombre === 0 ? texteSeul.implicitWidth : compte.implicitWidth
                implicitHeight: carte.nombre === 0 ? texteSeul.implicitHeight : compte.implicitHeight
                clip: true
                Accessible.role: Accessible.StaticText
                Accessible.name: carte.titre

                Text {
                    id: texteSeul
                    visible: carte.nombre === 0
                    width: parent.width
                    text: carte.texteAttente !== null ? carte.texteAttente : carte.titre
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.pixelSize: carte.compacte ? 15 : 20
                    font.weight: Font.Bold
                    color: "white"
                    Accessible.ignored: true
                }

                RowLayout {
                    id: compte
                    visible: carte.nombre !== 0
                    width: parent.width
                    spacing: 6

                    ChiffreAnime {
                        objectName: "chiffre"
                        valeur: carte.nombre
                        taillePolice: carte.compacte ? 24 : 40
                        Layout.alignment: Qt.AlignBaseline
                        Accessible.ignored: true
                    }

                    Text {
                        Layout.alignment: Qt.AlignBaseline
                        Layout.fillWidth: true
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: Kit.motMisesAJour(carte.nombre, carte.langueEffective)
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: carte.compacte ? 13 : 15
                        font.weight: Font.DemiBold
                        color: "white"
                        Accessible.ignored: true
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }

            Loader {
                objectName: "action"
                active: Kit.actionMisesAJour(carte.nombre)
                visible: active
                sourceComponent: carte.action
            }
        }

        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "phrase"
            Layout.fillWidth: true
            visible: carte.phrase !== null && carte.phrase !== undefined
            text: visible ? carte.phrase : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Typo.callout
            color: "white"
        }
    }
}
