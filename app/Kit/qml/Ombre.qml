import QtQuick
import Ilvaren.Kit

// The shadow of a sibling shape declared after it: the same shape, blurred by `flou` and moved
// by `decalageX`, `decalageY`.
OmbreLaque {
    required property Item cible
    property real decalageX: 0
    property real decalageY: 0

    x: cible.x - debord + decalageX
    y: cible.y - debord + decalageY
    width: cible.width + 2 * debord
    height: cible.height + 2 * debord
    visible: couleur.a > 0
}
