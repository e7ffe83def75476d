import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// A checkbox in the ink colour: a rounded square, filled with the accent and a check mark when
// ticked. A click asks for the other state through modifie(); the screen writes it back.
T.CheckBox {
    id: caseACocher

    required property bool coche

    signal modifie(bool valeur)

    checked: coche
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    spacing: 8
    padding: 0
    implicitWidth: implicitIndicatorWidth + spacing + implicitContentWidth
    implicitHeight: Math.max(implicitIndicatorHeight, implicitContentHeight)

    onToggled: {
        modifie(checked)
        checked = Qt.binding(() => caseACocher.coche)
    }

    indicator: FormeLaque {
        x: 0
        y: (caseACocher.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        rayon: 4
        couleur: caseACocher.checked ? Laque.accent : Theme.panel
        contour: caseACocher.checked ? Laque.accent : Apparence.contrasteAccru ? Laque.secondaire : Theme.panelStroke
        largeurContour: 1

        Symbole {
            anchors.centerIn: parent
            width: 10
            height: 10
            visible: caseACocher.checked
            nom: "checkmark"
            couleur: "white"
            graisse: Symbole.Grasse
        }
    }

    contentItem: Text {
        leftPadding: caseACocher.indicator.width + caseACocher.spacing
        text: caseACocher.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: Typo.corps
        color: Laque.encre
    }
}
