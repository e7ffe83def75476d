import QtQuick
import QtQuick.Window
import Ilvaren.Kit

// The application's icon, stretched to `taille` × `taille`. Decorative.
Image {
    required property real taille

    width: taille
    height: taille
    source: "qrc:/ilvaren/com.oranthe.ilvaren.svg"
    sourceSize: Qt.size(Math.ceil(taille * Screen.devicePixelRatio), Math.ceil(taille * Screen.devicePixelRatio))
    fillMode: Image.Stretch
    smooth: true
    mipmap: true
    Accessible.ignored: true
}
