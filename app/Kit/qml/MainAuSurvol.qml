import QtQuick

// Put in a control: the pointing hand while the pointer is over it (with `actif`), the ordinary
// pointer otherwise. A disabled control takes no hover, so it keeps the ordinary pointer.
HoverHandler {
    required property bool actif

    cursorShape: actif ? Qt.PointingHandCursor : Qt.ArrowCursor
}
