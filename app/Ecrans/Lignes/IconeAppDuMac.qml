import QtQuick
import Ilvaren.Ecrans.Lignes

// The icon of the application bundle at `chemin`, `taille` points square: the bundle's own,
// read off the main thread and kept until the next listing of the applications, or our
// generic one when it has none that can be read. Decorative: the name beside it says it all.
Item {
    id: icone

    required property string chemin
    required property real taille

    readonly property alias status: image.status

    implicitWidth: taille
    implicitHeight: taille
    Accessible.ignored: true

    Image {
        id: image
        anchors.fill: parent
        source: IconesApps.adresse(icone.chemin, IconesApps.generation)
        sourceSize: Qt.size(Math.ceil(icone.taille), Math.ceil(icone.taille))
        fillMode: Image.Stretch
        smooth: true
        mipmap: true
        asynchronous: true
    }
}
