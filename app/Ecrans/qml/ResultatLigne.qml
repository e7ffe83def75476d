import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans

// The last result of an application: its symbol in its colour, the message, " · " and when
// (wrapped over as many lines as it needs; its help is the message alone), then "Copy" or
// "Open settings" where the result asks for it; under it, for a Homebrew application whose
// "Auto" is paused, the line that says so. Nothing, and no height, when neither applies.
// It wraps to the width it is given: give it one.
Column {
    id: resultat

    required property rangeeApp ligne
    required property ModeleApps modele

    readonly property bool survole: survol.hovered

    visible: ligne.avecResultat || ligne.autoEnPause
    spacing: 1

    Item {
        visible: resultat.ligne.avecResultat
        width: resultat.width
        height: Math.max(message.height, bouton.visible ? bouton.height : 0)

        Symbole {
            id: symbole
            width: Typo.caption2
            height: Typo.caption2
            anchors.verticalCenter: parent.verticalCenter
            nom: resultat.ligne.symboleResultat
            couleur: Couleurs.de(resultat.ligne.tonResultat)
            Accessible.ignored: true
        }

        Text {
            id: message
            objectName: "texteResultat"
            x: symbole.width + 6
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(Math.ceil(implicitWidth),
                                        parent.width - x - (bouton.visible ? bouton.width + 6 : 0)))
            text: resultat.ligne.texteResultat
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Typo.caption2
            color: Laque.secondaire

            HoverHandler {
                id: survol
            }

            BulleAide {
                texte: resultat.ligne.aideResultat
                visible: survol.hovered
            }
        }

        BoutonLien {
            id: bouton
            objectName: "boutonResultat"
            x: message.x + message.width + 6
            anchors.verticalCenter: parent.verticalCenter
            visible: resultat.ligne.boutonResultat !== BoutonResultat.Aucun
            taillePolice: Typo.caption2
            text: resultat.ligne.texteBoutonResultat
            enabled: resultat.ligne.boutonResultatActif
            onClicked: {
                if (resultat.ligne.boutonResultat === BoutonResultat.Copier)
                    resultat.modele.copierCommande(resultat.ligne.chemin)
                else
                    resultat.modele.ouvrirReglagesDuResultat()
            }
        }
    }

    Text {
        objectName: "textePause"
        visible: resultat.ligne.autoEnPause
        width: resultat.width
        text: resultat.ligne.textePause
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Typo.caption2
        color: Laque.secondaire
    }
}
