import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// An entry of MenuLaque, checked when it is the current choice.
T.MenuItem {
    id: entree

    checkable: true
    hoverEnabled: true
    // A reader's Press is a click: the entry is triggered and the menu closes.
    Accessible.onPressAction: if (entree.enabled) entree.clicked()
    leftPadding: 24
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    indicator: Symbole {
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        width: 11
        height: 11
        visible: entree.checked
        nom: "checkmark"
        couleur: entree.highlighted ? "white" : Laque.encre
        graisse: Symbole.Grasse
    }

    contentItem: Text {
        text: entree.text
        textFormat: Text.PlainText
        font.pixelSize: Typo.corps
        color: entree.highlighted ? "white" : Laque.encre
    }

    background: FormeLaque {
        rayon: 5
        couleur: entree.highlighted ? Laque.accent : "transparent"
    }
}
