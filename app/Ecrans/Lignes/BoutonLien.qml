import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// A button drawn as a link: its title in the accent, at `taillePolice`, underlined under the
// pointer, with the pointing hand and no focus ring.
T.AbstractButton {
    id: lien

    required property real taillePolice

    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    implicitWidth: Math.ceil(etiquette.implicitWidth)
    implicitHeight: Math.ceil(etiquette.implicitHeight)
    opacity: Kit.opaciteCapsule(enabled)
    Accessible.name: text

    MainAuSurvol {
        actif: lien.enabled
    }

    contentItem: Text {
        id: etiquette
        text: lien.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        font.pixelSize: lien.taillePolice
        font.underline: lien.hovered && lien.enabled
        color: Laque.accent
    }
}
