import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// A pop-up menu on the opaque panel. It opens inside the window that shows it (pushed back
// from the edges, never squeezed), which for the status item's panel is as narrow as the panel.
T.Menu {
    id: menu

    margins: 6
    padding: 5
    implicitWidth: Math.max(160, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let largeur = 0
            for (let i = 0; i < count; ++i) {
                const entree = menu.itemAt(i)
                if (entree)
                    largeur = Math.max(largeur, entree.implicitWidth)
            }
            return largeur
        }
        model: menu.contentModel
        interactive: false
        clip: true
        currentIndex: menu.currentIndex
    }

    background: Item {
        Ombre {
            cible: panneau
            rayon: 8
            couleur: Qt.rgba(0, 0, 0, Apparence.sombre ? 0.45 : 0.16)
            flou: 8
            decalageY: 3
        }

        FormeLaque {
            id: panneau
            anchors.fill: parent
            rayon: 8
            couleur: Theme.panel
            contour: Theme.panelStroke
            largeurContour: 1
        }
    }
}
