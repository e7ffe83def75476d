pragma Singleton

import QtQml

// The text sizes of the screens, in points (logical pixels). The fonts are the desktop's own:
// there is no rounded design here, so rounded texts use the same family.
QtObject {
    readonly property real corps: 13
    readonly property real titre3: 15
    readonly property real callout: 12
    readonly property real caption: 10
    readonly property real caption2: 10
}
