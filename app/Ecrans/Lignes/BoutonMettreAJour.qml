import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The action of an application, by `ligne.formeAction`: while its update runs, a spinner and
// "Updating…"; with an update, the Update button (disabled for Homebrew and Microsoft
// AutoUpdate while an installation runs, with its help) and the menu to skip the version;
// a skipped version, the Stop skipping link; an application managed elsewhere, the Open button;
// otherwise nothing (no size). The buttons start the model's operations, which return at once.
Loader {
    id: cellule

    required property rangeeApp ligne
    required property ModeleApps modele

    sourceComponent: {
        switch (ligne.formeAction) {
        case FormeAction.Progression:
            return progression
        case FormeAction.MettreAJour:
            return mettreAJour
        case FormeAction.NePlusIgnorer:
            return nePlusIgnorer
        case FormeAction.Ouvrir:
            return ouvrir
        default:
            return null
        }
    }

    Component {
        id: progression

        RowLayout {
            spacing: 6

            Rouet {
                taille: 12
                couleur: Laque.secondaire
            }

            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "texteProgression"
                text: cellule.ligne.texteAction
                textFormat: Text.PlainText
                maximumLineCount: 1
                font.pixelSize: Typo.caption
                color: Laque.secondaire
            }
        }
    }

    Component {
        id: mettreAJour

        RowLayout {
            spacing: 4

            // Around the button: a disabled button takes no hover, yet shows its help.
            Item {
                implicitWidth: bouton.implicitWidth
                implicitHeight: bouton.implicitHeight

                BoutonLaque {
                    id: bouton
                    objectName: "mettreAJour"
                    anchors.fill: parent
                    ton: BoutonLaque.Indigo
                    text: cellule.ligne.texteAction
                    enabled: cellule.ligne.actionActive
                    focusPolicy: Qt.TabFocus
                    Accessible.name: cellule.ligne.nomAction
                    Accessible.description: cellule.ligne.aideAction
                    onClicked: cellule.modele.mettreAJour(cellule.ligne.chemin)
                }

                HoverHandler {
                    id: survolBouton
                }

                BulleAide {
                    texte: cellule.ligne.aideAction
                    visible: survolBouton.hovered && texte.length > 0
                }
            }

            T.AbstractButton {
                id: plus
                objectName: "plusDActions"
                implicitWidth: 18
                implicitHeight: 18
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: cellule.ligne.libellePlusDActions
                Accessible.description: cellule.ligne.texteIgnorer
                Accessible.onPressAction: plus.clicked()
                onClicked: menu.open()

                contentItem: Symbole {
                    nom: "ellipsis.circle"
                    couleur: Laque.secondaire
                }

                MainAuSurvol {
                    actif: true
                }

                BulleAide {
                    texte: cellule.ligne.texteIgnorer
                    visible: plus.hovered && !menu.visible
                }

                // Under the button, toward the inside of the row: the button ends it.
                MenuLaque {
                    id: menu
                    x: plus.width - width
                    y: plus.height + 2

                    EntreeMenuLaque {
                        objectName: "ignorer"
                        checkable: false
                        text: cellule.ligne.texteIgnorer
                        onTriggered: cellule.modele.ignorer(cellule.ligne.chemin)
                    }
                }
            }
        }
    }

    Component {
        id: nePlusIgnorer

        BoutonLien {
            objectName: "nePlusIgnorer"
            taillePolice: Typo.corps
            text: cellule.ligne.texteAction
            Accessible.name: cellule.ligne.nomAction
            onClicked: cellule.modele.nePlusIgnorer(cellule.ligne.chemin)
        }
    }

    Component {
        id: ouvrir

        BoutonVerre {
            id: boutonOuvrir
            objectName: "ouvrir"
            teinte: Laque.accent
            text: cellule.ligne.texteAction
            focusPolicy: Qt.TabFocus
            Accessible.name: cellule.ligne.nomAction
            Accessible.description: cellule.ligne.aideAction
            onClicked: cellule.modele.mettreAJour(cellule.ligne.chemin)

            BulleAide {
                texte: cellule.ligne.aideAction
                visible: boutonOuvrir.hovered && texte.length > 0
            }
        }
    }
}
