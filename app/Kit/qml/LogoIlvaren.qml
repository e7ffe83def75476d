import QtQuick
import Ilvaren.Kit

// The application's icon, stretched to `taille` × `taille`. Decorative.
IconeIlvaren {
    required property real taille

    width: taille
    height: taille
    Accessible.ignored: true
}
