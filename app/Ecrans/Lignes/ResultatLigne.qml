import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The last result of an application: its symbol in its colour beside the first line, the
// message, " · " and when, whole (wrapped at spaces only on the width it is given, so that a
// command keeps "--cask" in one piece; its help is the message alone), and under the text
// "Copy" or "Open settings" where the result asks for it, so that the text keeps the whole
// width. Under them, for a Homebrew application whose "Auto" is paused, the line that says so.
// Nothing, and no height, when neither applies.
// Give it its width. What it asks for (the message on one line) never follows the width it is
// given, so that a layout may give it less.
Item {
    id: resultat

    required property rangeeApp ligne
    required property ModeleApps modele

    readonly property bool survole: survol.hovered
    // The narrowest it may be given without cutting its link, shown or not.
    readonly property real largeurMinimale: ligne.avecResultat && ligne.boutonResultat !== BoutonResultat.Aucun
                                            ? Math.ceil(message.x + bouton.implicitWidth) : 0

    visible: ligne.avecResultat || ligne.autoEnPause
    implicitWidth: Math.ceil(Math.max(partie.visible ? message.x + Math.max(mesure.advanceWidth,
                                                                            bouton.visible ? bouton.implicitWidth : 0) : 0,
                                      pause.visible ? mesurePause.advanceWidth : 0))
    implicitHeight: pause.visible ? pause.y + pause.height : partie.visible ? partie.height : 0

    TextMetrics {
        id: mesure
        font: message.font
        text: resultat.ligne.texteResultat
    }

    FontMetrics {
        id: metrique
        font: message.font
    }

    TextMetrics {
        id: mesurePause
        font: pause.font
        text: pause.text
    }

    Item {
        id: partie
        visible: resultat.ligne.avecResultat
        width: resultat.width
        height: visible ? Math.max(symbole.height, message.height)
                          + (bouton.visible ? 2 + bouton.height : 0) : 0

        Symbole {
            id: symbole
            objectName: "symboleResultat"
            width: Typo.caption2
            height: Typo.caption2
            y: Math.round((Math.min(metrique.height, message.height) - height) / 2)
            nom: resultat.ligne.symboleResultat
            couleur: Couleurs.de(resultat.ligne.tonResultat)
            Accessible.ignored: true
        }

        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: resultat.ligne.texteResultat
            id: message
            objectName: "texteResultat"
            x: symbole.width + 6
            width: Math.max(0, partie.width - x)
            text: Resultats.sansCoupureDansLesMots(resultat.ligne.texteResultat)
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
            x: message.x
            y: message.height + 2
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
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        id: pause
        objectName: "textePause"
        visible: resultat.ligne.autoEnPause
        y: partie.visible ? partie.height + 1 : 0
        width: resultat.width
        text: resultat.ligne.textePause
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Typo.caption2
        color: Laque.secondaire
    }
}
