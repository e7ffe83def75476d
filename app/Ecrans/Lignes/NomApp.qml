import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The application's name, verbatim, on one line (elided when it has no room), in ink, at
// `taillePolice` (the row: Typo.callout, medium weight).
Text {
    required property rangeeApp ligne
    required property real taillePolice
    required property int graisse

    text: ligne.nom
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    font.pixelSize: taillePolice
    font.weight: graisse
    color: Laque.encre
}
