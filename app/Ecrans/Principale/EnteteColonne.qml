import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ilvaren.Kit

// The header of a column of the table: its title, and the direction of the sort while the column
// comes first in the sort order. A click asks for the column through clicked().
T.AbstractButton {
    id: entete

    required property string cle
    required property string titre
    // The table's sort order, the first comparator first: [{ cle, croissant }].
    required property var tri

    // What a reader meets (see installerAccessibiliteControles).
    readonly property int roleAccessible: Accessible.ColumnHeader
    readonly property bool premiere: tri.length > 0 && tri[0].cle === cle
    // The whole title with room for the sort's arrow, whichever column is sorted.
    readonly property real largeurVoulue: Math.ceil(mesure.advanceWidth) + 4 + 10 + leftPadding + rightPadding
    readonly property bool croissant: premiere && tri[0].croissant

    // A reader's Press is a click: the same handlers run.
    Accessible.onPressAction: if (entete.enabled) entete.clicked()
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 6
    rightPadding: 6
    topPadding: 5
    bottomPadding: 5
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: titre

    TextMetrics {
        id: mesure
        font.pixelSize: Typo.callout
        font.weight: Font.DemiBold
        text: entete.titre
    }

    MainAuSurvol {
        actif: true
    }

    contentItem: RowLayout {
        spacing: 4

        Text {
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: entete.titre
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            font.pixelSize: Typo.callout
            font.weight: entete.premiere ? Font.DemiBold : Font.Medium
            color: entete.premiere || entete.hovered || entete.visualFocus ? Laque.encre : Laque.secondaire
        }

        Symbole {
            objectName: "sens"
            visible: entete.premiere
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            nom: entete.croissant ? "chevron.up" : "chevron.down"
            couleur: Laque.secondaire
            graisse: Symbole.DemiGrasse
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
