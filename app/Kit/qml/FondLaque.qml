import QtQuick
import Ilvaren.Kit

// The background of a whole window: the 3 × 3 mesh of day or night colours, or the window's
// base colour under increased contrast.
Item {
    Rectangle {
        anchors.fill: parent
        visible: Apparence.contrasteAccru
        color: Theme.night
    }

    MaillageFond {
        anchors.fill: parent
        visible: !Apparence.contrasteAccru
        sombre: Apparence.sombre
    }
}
