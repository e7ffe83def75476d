import QtQuick

TextInput {
    width: 200
    height: 40
}
