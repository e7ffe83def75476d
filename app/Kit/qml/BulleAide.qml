import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// A help tooltip on the opaque panel. Its text is always plain, since it may be outside text
// (a path, a version, a tool's words). Put it in the item it explains and show it while the
// pointer rests there:
//     HoverHandler { id: survol }
//     BulleAide { texte: ...; visible: survol.hovered && texte.length > 0 }
T.ToolTip {
    id: bulle

    required property string texte

    text: texte
    delay: 700
    margins: 6
    padding: 6
    leftPadding: 8
    rightPadding: 8
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height + 4 : 0
    implicitWidth: Math.min(Math.ceil(etiquette.implicitWidth), 360) + leftPadding + rightPadding
    implicitHeight: etiquette.implicitHeight + topPadding + bottomPadding

    contentItem: Text {
        id: etiquette
        text: bulle.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: Typo.caption
        color: Laque.encre
    }

    background: FormeLaque {
        rayon: 5
        couleur: Theme.panel
        contour: Theme.panelStroke
        largeurContour: 1
    }
}
