import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The new-version cell, by status: "Up to date", the new version (semibold, accent), "Unknown
// version", the skipped version, or "Managed elsewhere", with its help under the pointer; one
// line, at `taillePolice` (the row: Typo.caption).
Text {
    id: cellule

    required property rangeeApp ligne
    required property real taillePolice

    readonly property bool survole: survol.hovered

    text: ligne.texteNouvelle
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    font.pixelSize: taillePolice
    font.weight: ligne.nouvelleGrasse ? Font.DemiBold : Font.Normal
    color: Couleurs.de(ligne.tonNouvelle)

    HoverHandler {
        id: survol
    }

    BulleAide {
        texte: cellule.ligne.aideNouvelle
        visible: survol.hovered && texte.length > 0
    }
}
