import QtQuick
import Ilvaren.Ecrans.Lignes

// One icon per bundle path of `chemins`, side by side; `prets` counts those loaded.
Item {
    id: racine

    required property var chemins
    property int prets: 0
    property int erreurs: 0

    Flow {
        anchors.fill: parent

        Repeater {
            model: racine.chemins

            IconeAppDuMac {
                required property string modelData

                chemin: modelData
                taille: 16
                onStatusChanged: {
                    if (status === Image.Ready)
                        racine.prets++
                    else if (status === Image.Error)
                        racine.erreurs++
                }
            }
        }
    }
}
