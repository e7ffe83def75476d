import QtQuick
import QtQuick.Window

Window {
    width: 120
    height: 80
    visible: true
    color: "white"

    Rectangle {
        x: 10
        y: 10
        width: 40
        height: 30
        color: "#b3261e"
    }
}
