import QtQuick
import Ilvaren.Kit

// The status dot of an application, the same by day and by night. Decorative: the row's text
// tells the status.
Rectangle {
    required property string statut

    implicitWidth: 7
    implicitHeight: 7
    radius: width / 2
    color: Laque.statut(statut)
    Accessible.ignored: true
}
