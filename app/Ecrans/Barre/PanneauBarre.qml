import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes
import Ilvaren.Ecrans.Barre

// The status item's panel: the check status, the hero card with "Update all", the search, the
// applications (those to update, then all) and the footer's buttons.
Item {
    id: panneau

    required property ControleurPanneau controleur

    readonly property var textes: controleur.textes

    TextesStore {
        id: textesStore
        store: panneau.controleur.store
    }

    width: 440
    implicitHeight: colonne.implicitHeight + 28

    ColumnLayout {
        id: colonne
        x: 14
        y: 14
        width: panneau.width - 28
        spacing: 10

        // The header.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10

            LogoIlvaren {
                taille: 30
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                Text {
                    text: "Ilvaren"
                    textFormat: Text.PlainText
                    font.pixelSize: 17
                    font.weight: Font.Black
                    color: Laque.encre
                }

                Text {
                    objectName: "texteVerification"
                    Layout.fillWidth: true
                    text: textesStore.texteVerification
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Typo.caption
                    color: Laque.secondaire
                }
            }

            BoutonActualiser {
                objectName: "actualiser"
                enCours: panneau.controleur.verificationEnCours
                aide: panneau.textes.verifier
                taille: 26
                onClicked: panneau.controleur.verifier()
            }
        }

        CartePhareMisesAJour {
            objectName: "carte"
            Layout.fillWidth: true
            nombre: panneau.controleur.nombreMisesAJour
            phrase: null
            compacte: true
            langue: null
            attente: textesStore.attentePhare
            action: Component {
                BoutonToutMettreAJour {
                    store: panneau.controleur.store
                }
            }
        }

        CapsuleRecherche {
            ChampRecherche {
                objectName: "recherche"
                texte: panneau.controleur.recherche
                invite: panneau.textes.rechercher
                largeur: 412
                onModifie: texte => panneau.controleur.recherche = texte
            }
        }

        ListView {
            id: liste
            objectName: "liste"
            Layout.fillWidth: true
            Layout.preferredHeight: 340
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: panneau.controleur.liste
            reuseItems: true
            ScrollBar.vertical: ScrollBar {
                id: barre
                policy: liste.contentHeight > liste.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            delegate: Loader {
                id: entree

                required property int genre
                required property string identite
                required property string texte
                required property string chemin
                required property rangeeApp ligne

                // The rows leave the scroll bar its room.
                width: liste.width - (barre.visible ? barre.width + 2 : 0)
                sourceComponent: {
                    switch (genre) {
                    case EntreePanneau.TitreMisesAJour:
                    case EntreePanneau.TitreToutes:
                        return titre
                    case EntreePanneau.Separateur:
                        return separateur
                    case EntreePanneau.Aucune:
                        return aucune
                    default:
                        return rangee
                    }
                }

                Component {
                    id: titre

                    Text {
                        objectName: entree.identite
                        text: entree.texte
                        textFormat: Text.PlainText
                        font.pixelSize: Typo.caption
                        font.weight: Font.DemiBold
                        color: entree.genre === EntreePanneau.TitreMisesAJour ? Laque.accent : Laque.secondaire
                    }
                }

                Component {
                    id: separateur

                    Item {
                        implicitHeight: 9

                        Rectangle {
                            y: 4
                            width: parent.width
                            height: 1
                            color: Theme.panelStroke
                        }
                    }
                }

                Component {
                    id: aucune

                    Text {
                        objectName: "aucune"
                        text: entree.texte
                        textFormat: Text.PlainText
                        font.pixelSize: Typo.callout
                        color: Laque.secondaire
                    }
                }

                Component {
                    id: rangee

                    LigneAppDuMac {
                        objectName: entree.identite
                        ligne: entree.ligne
                        modele: panneau.controleur.apps
                    }
                }
            }
        }

        // The footer.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: [
                    { nom: "reglages", symbole: "gearshape.fill" },
                    { nom: "aPropos", symbole: "info" },
                    { nom: "quitter", symbole: "power" }
                ]

                RondVerre {
                    required property var modelData

                    objectName: modelData.nom
                    teinte: Laque.secondaire
                    taille: 26
                    symbole: modelData.symbole
                    focusPolicy: Qt.NoFocus
                    Accessible.name: panneau.textes[modelData.nom]
                    ToolTip.text: panneau.textes[modelData.nom]
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    onClicked: {
                        if (modelData.nom === "reglages")
                            panneau.controleur.ouvrirReglages()
                        else if (modelData.nom === "aPropos")
                            panneau.controleur.ouvrirAPropos()
                        else
                            panneau.controleur.quitter()
                    }
                }
            }

            Item {
                Layout.fillWidth: true
            }

            BoutonVerre {
                objectName: "ouvrir"
                teinte: Laque.accent
                text: panneau.textes.ouvrir
                focusPolicy: Qt.NoFocus
                onClicked: panneau.controleur.ouvrirFenetre()
            }
        }
    }
}
