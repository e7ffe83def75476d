import QtQuick

Image {
}
