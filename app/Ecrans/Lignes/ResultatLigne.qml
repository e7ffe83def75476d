import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The last result of an application: its symbol in its colour, the message, " · " and when
// (wrapped between words on the width it is given; its help is the message alone), and under
// the text "Copy" or "Open settings" where the result asks for it, so that the text keeps the
// whole width. Under them, for a Homebrew application whose "Auto" is paused, the line that
// says so. Nothing, and no height, when neither applies.
// Give it its width. What it asks for (the message on one line) never follows the width it is
// given, so that a layout may give it less.
Item {
    id: resultat

    required property rangeeApp ligne
    required property ModeleApps modele
    // The most lines that the message and its date take: past them the message is cut short,
    // the date kept and the help tells it whole. 0 for as many as it needs.
    required property int lignesMax

    readonly property bool survole: survol.hovered

    // " · " and the date that follow the message.
    readonly property string suite: ligne.texteResultat.startsWith(ligne.aideResultat)
                                    ? ligne.texteResultat.slice(ligne.aideResultat.length) : ""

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
            width: Typo.caption2
            height: Typo.caption2
            y: Math.round((message.height - height) / 2)
            nom: resultat.ligne.symboleResultat
            couleur: Couleurs.de(resultat.ligne.tonResultat)
            Accessible.ignored: true
        }

        Text {
            Accessible.role: Accessible.StaticText
            // Read whole: what is cut short on screen, its help tells.
            Accessible.name: resultat.ligne.texteResultat
            id: message
            objectName: "texteResultat"
            x: symbole.width + 6
            width: Math.max(0, partie.width - x)
            // The date stays when the message is cut short; the Text's own limit only backs
            // that up.
            text: resultat.lignesMax > 0
                  ? Resultats.borner(resultat.ligne.aideResultat, resultat.suite, font, width, resultat.lignesMax)
                  : resultat.ligne.texteResultat
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: resultat.lignesMax > 0 ? resultat.lignesMax : 1000000
            elide: resultat.lignesMax > 0 ? Text.ElideRight : Text.ElideNone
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
