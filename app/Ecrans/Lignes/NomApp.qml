import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The application's name, verbatim, on one line (elided when it has no room, and then its own
// help), in ink, at `taillePolice` (the row: Typo.callout, medium weight).
Text {
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    id: nom

    required property rangeeApp ligne
    required property real taillePolice
    required property int graisse

    readonly property bool survole: survol.hovered && survol.enabled

    text: ligne.nom
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    font.pixelSize: taillePolice
    font.weight: graisse
    color: Laque.encre

    HoverHandler {
        id: survol
        enabled: nom.truncated
    }

    BulleAide {
        texte: nom.text
        visible: nom.survole
    }
}
