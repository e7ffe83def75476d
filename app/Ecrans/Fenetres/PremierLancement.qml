import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// The welcome window's content: what Ilvaren does and never does, the App Management hint, the
// two choices and the start button, which Return presses too.
FocusScope {
    id: vue

    required property var controleur
    // null: the interface language.
    property var langue: null
    property bool session: true
    property bool notifications: true

    readonly property int langueEffective: langue === null || langue === undefined ? Langue.effective : langue
    readonly property var textes: TextesFenetres.accueil(langueEffective)

    function commencer() {
        controleur.terminer(session, notifications)
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: vue.commencer()
    }

    FondLaque {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 14

        RowLayout {
            spacing: 12

            LogoIlvaren {
                taille: 44
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                Text {
                    objectName: "titre"
                    text: vue.textes.titre
                    textFormat: Text.PlainText
                    font.pixelSize: 22
                    font.weight: Font.Black
                    color: Laque.encre
                }

                Text {
                    Layout.fillWidth: true
                    text: vue.textes.sousTitre
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Typo.callout
                    color: Laque.secondaire
                }
            }
        }

        CarteListe {
            objectName: "carteFait"
            titre: vue.textes.titreFait
            symbole: "checkmark"
            teinte: Teinte.AJour
            lignes: vue.textes.fait
        }

        CarteListe {
            objectName: "carteJamais"
            titre: vue.textes.titreJamais
            symbole: "hand.raised.fill"
            teinte: Teinte.MisesAJourIlvaren
            lignes: vue.textes.jamais
        }

        // Laid out by hand: a wrapped text's height follows the width it is given.
        Item {
            Layout.fillWidth: true
            implicitHeight: indice.implicitHeight

            Symbole {
                x: 12
                y: Math.max(0, indice.baselineOffset - height + 1)
                width: Typo.callout + 2
                height: Typo.callout + 2
                nom: "lock.shield.fill"
                couleur: Laque.accent
                graisse: Symbole.DemiGrasse
            }

            Text {
                id: indice
                objectName: "indice"
                x: 12 + Typo.callout + 2 + 8
                width: parent.width - x - 12
                text: vue.textes.indice
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: Typo.callout
                color: Laque.secondaire
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8

            CaseACocher {
                objectName: "caseSession"
                Layout.fillWidth: true
                text: vue.textes.caseSession
                coche: vue.session
                onModifie: valeur => vue.session = valeur
            }

            CaseACocher {
                objectName: "caseNotifications"
                Layout.fillWidth: true
                text: vue.textes.caseNotifications
                coche: vue.notifications
                onModifie: valeur => vue.notifications = valeur
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.fillWidth: true

            Item {
                Layout.fillWidth: true
            }

            BoutonLaque {
                objectName: "commencer"
                ton: BoutonLaque.Indigo
                text: vue.textes.commencer
                focusPolicy: Qt.NoFocus
                onClicked: vue.commencer()
            }
        }
    }
}
