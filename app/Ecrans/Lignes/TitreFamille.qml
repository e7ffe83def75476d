import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// Who updates the application. In a row (`avecPastille`): the family's dot, then the text in
// caption 2, secondary. In the table's column: the text alone in ink. The text is its own help
// in the table, and in a row when it had to be shortened.
RowLayout {
    id: famille

    required property rangeeApp ligne
    required property bool avecPastille

    readonly property bool survole: survol.hovered && survol.enabled

    spacing: 6

    Rectangle {
        visible: famille.avecPastille
        Layout.preferredWidth: 6
        Layout.preferredHeight: 6
        radius: 3
        color: Laque.teinte(famille.ligne.teinteFamille)
        Accessible.ignored: true
    }

    Text {
        id: titre
        objectName: "titreFamille"
        Layout.fillWidth: true
        // Layouts round widths down: the text asks for its whole width.
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        text: famille.ligne.titreFamille
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: famille.avecPastille ? Typo.caption2 : Typo.corps
        color: famille.avecPastille ? Laque.secondaire : Laque.encre

        HoverHandler {
            id: survol
            enabled: !famille.avecPastille || titre.truncated
        }

        BulleAide {
            texte: titre.text
            visible: famille.survole
        }
    }
}
