import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The "Auto" of an application, by `ligne.formeAuto`: the small switch (its "Auto" label with
// `avecTitre`), "Set in the app" on at most two lines, or nothing (no size). The switch shows
// `ligne.autoActif`: the state asked for while the store sets it, then the store's own state,
// so a change the store refuses or leaves as it was shows as such.
Loader {
    id: auto

    required property rangeeApp ligne
    required property ModeleApps modele
    required property bool avecTitre

    sourceComponent: {
        switch (ligne.formeAuto) {
        case FormeAuto.Interrupteur:
            return interrupteur
        case FormeAuto.ReglageDansLApp:
            return reglageDansLApp
        default:
            return null
        }
    }

    Component {
        id: interrupteur

        RowLayout {
            spacing: 6

            Text {
                visible: auto.avecTitre
                text: auto.ligne.titreAuto
                textFormat: Text.PlainText
                font.pixelSize: Typo.caption
                color: Laque.encre
                Accessible.ignored: true
            }

            Interrupteur {
                id: bascule
                objectName: "interrupteurAuto"
                actif: auto.ligne.autoActif
                hauteur: 16
                Accessible.name: auto.ligne.nomAuto
                Accessible.description: auto.ligne.aideAuto
                onModifie: valeur => auto.modele.poserAuto(auto.ligne.chemin, valeur)

                BulleAide {
                    texte: auto.ligne.aideAuto
                    visible: bascule.hovered
                }
            }
        }
    }

    Component {
        id: reglageDansLApp

        Text {
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            objectName: "reglageDansLApp"
            width: Math.min(Math.ceil(implicitWidth), 140)
            text: auto.ligne.texteReglageDansLApp
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            font.pixelSize: Typo.caption2
            color: Laque.secondaire
        }
    }
}
