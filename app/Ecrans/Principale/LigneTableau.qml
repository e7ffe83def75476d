import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes
import Ilvaren.Ecrans.Principale

// One application in the table's six columns, each `largeurs[i]` wide: the icon, the name and
// the last result (the bundle path as help); the installed version; the status dot and the new
// version; the action; the "Auto" switch; who updates it. As a ListView delegate over the
// table's rows it takes the role `ligne` by itself; `modele` is the list of applications whose
// operations the cells start.
Item {
    id: rangee

    required property rangeeApp ligne
    required property ModeleApps modele
    required property var largeurs

    // A row of the table for a reader, named after its application.
    Accessible.role: Accessible.Row
    Accessible.name: ligne.nom

    // The control named `nom` in this row, when the keyboard can reach it; null otherwise.
    function controle(nom) {
        const chercher = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const enfant = item.children[i]
                if (enfant.objectName === nom && enfant.visible && enfant.enabled && enfant.activeFocusOnTab)
                    return enfant
                const trouve = chercher(enfant)
                if (trouve)
                    return trouve
            }
            return null
        }
        return nom.length > 0 ? chercher(rangee) : null
    }

    implicitHeight: Math.max(36, app.implicitHeight, action.implicitHeight, interrupteur.implicitHeight) + 8

    Row {
        id: cellules
        y: 4
        height: rangee.height - 8

        // App
        Item {
            objectName: "celluleApp"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[0]
            height: parent.height

            HoverHandler {
                id: survolApp
            }

            BulleAide {
                texte: rangee.ligne.chemin
                visible: survolApp.hovered && !resultat.survole && !nom.survole
            }

            RowLayout {
                id: app
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                IconeAppDuMac {
                    objectName: "icone"
                    chemin: rangee.ligne.chemin
                    taille: 22
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1

                    NomApp {
                        id: nom
                        objectName: "nom"
                        Layout.fillWidth: true
                        ligne: rangee.ligne
                        taillePolice: Typo.corps
                        graisse: Font.Normal
                    }

                    ResultatLigne {
                        id: resultat
                        Layout.fillWidth: true
                        ligne: rangee.ligne
                        modele: rangee.modele
                    }
                }
            }
        }

        // Installed
        Item {
            objectName: "celluleInstallee"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[1]
            height: parent.height

            HoverHandler {
                id: survolInstallee
            }

            BulleAide {
                texte: rangee.ligne.versionInstallee
                visible: survolInstallee.hovered && texte.length > 0
            }

            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "versionInstallee"
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                text: rangee.ligne.versionInstallee
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: Typo.corps
                color: Laque.secondaire
            }
        }

        // New
        Item {
            objectName: "celluleNouvelle"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[2]
            height: parent.height

            RowLayout {
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                PastilleStatut {
                    statut: rangee.ligne.statut
                }

                NouvelleVersion {
                    Layout.fillWidth: true
                    ligne: rangee.ligne
                    taillePolice: Typo.corps
                }
            }
        }

        // Action
        Item {
            objectName: "celluleAction"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[3]
            height: parent.height

            BoutonMettreAJour {
                id: action
                x: 6
                width: Math.min(implicitWidth, parent.width - 12)
                anchors.verticalCenter: parent.verticalCenter
                ligne: rangee.ligne
                modele: rangee.modele
            }
        }

        // Auto
        Item {
            objectName: "celluleAuto"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[4]
            height: parent.height

            InterrupteurAuto {
                id: interrupteur
                x: 6
                width: Math.min(implicitWidth, parent.width - 12)
                anchors.verticalCenter: parent.verticalCenter
                ligne: rangee.ligne
                modele: rangee.modele
                avecTitre: false
            }
        }

        // Updated by
        Item {
            objectName: "celluleFamille"
            Accessible.role: Accessible.Cell
            width: rangee.largeurs[5]
            height: parent.height

            TitreFamille {
                x: 6
                width: parent.width - 12
                anchors.verticalCenter: parent.verticalCenter
                ligne: rangee.ligne
                avecPastille: false
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.panelStroke
        opacity: 0.6
    }
}
