import QtQuick
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The rows of a ModeleApps as the panel shows them, 412 points wide, in columns.
Item {
    id: racine

    required property ModeleApps modele

    FondLaque {
        anchors.fill: parent
    }

    Flow {
        anchors.fill: parent
        anchors.margins: 14
        flow: Flow.TopToBottom
        spacing: 6

        Repeater {
            model: racine.modele

            LigneAppDuMac {
                objectName: "ligne-" + ligne.nom
                width: 412
                modele: racine.modele
            }
        }
    }
}
