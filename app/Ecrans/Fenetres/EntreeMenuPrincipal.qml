import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// An item of the menu bar: its title, and its shortcut on the right. Without one (-1) it
// only signals its choice.
T.MenuItem {
    id: entree

    required property int geste
    required property string raccourci

    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? 1 : 0.45

    onTriggered: {
        if (geste >= 0)
            MenuPrincipal.declencher(geste)
    }

    contentItem: RowLayout {
        spacing: 24

        Text {
            Layout.fillWidth: true
            text: entree.text
            textFormat: Text.PlainText
            font.pixelSize: Typo.corps
            color: entree.highlighted ? "white" : Laque.encre
        }

        Text {
            visible: entree.raccourci.length > 0
            text: entree.raccourci
            textFormat: Text.PlainText
            font.pixelSize: Typo.corps
            color: entree.highlighted ? "white" : Laque.secondaire
        }
    }

    background: FormeLaque {
        rayon: 5
        couleur: entree.highlighted && entree.enabled ? Laque.accent : "transparent"
    }
}
