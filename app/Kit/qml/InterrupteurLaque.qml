import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// A settings row whose control is a switch tinted with the accent. `actif` is the state shown;
// a click asks for the other one through modifie(), which the screen writes back.
LigneReglage {
    id: ligne

    required property bool actif

    signal modifie(bool valeur)

    T.Switch {
        id: interrupteur

        readonly property bool nuit: Apparence.sombre
        readonly property bool contraste: Apparence.contrasteAccru

        checked: ligne.actif
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        padding: 0
        implicitWidth: 38
        implicitHeight: 22
        Accessible.name: ligne.titre

        onToggled: {
            ligne.modifie(checked)
            checked = Qt.binding(() => ligne.actif)
        }

        MainAuSurvol {
            actif: true
        }

        indicator: Item {
            implicitWidth: 38
            implicitHeight: 22

            FormeLaque {
                id: piste
                anchors.fill: parent
                forme: FormeLaque.Capsule
                couleur: interrupteur.checked ? Laque.accent
                                              : interrupteur.nuit ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.10)
                contour: interrupteur.contraste ? Laque.secondaire
                                                : interrupteur.nuit ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.06)
                largeurContour: interrupteur.contraste ? 1 : 0.5
            }

            Ombre {
                cible: bouton
                forme: FormeLaque.Capsule
                couleur: Qt.rgba(0, 0, 0, 0.22)
                flou: 1
                decalageY: 0.5
            }

            FormeLaque {
                id: bouton
                width: 20
                height: 20
                y: 1
                x: interrupteur.checked ? parent.width - width - 1 : 1
                forme: FormeLaque.Capsule
                couleur: "white"
                contour: interrupteur.contraste ? Laque.secondaire : "transparent"
                largeurContour: interrupteur.contraste ? 1 : 0

                Behavior on x {
                    enabled: !Apparence.mouvementReduit
                    AnimationRessort { reponse: 0.2 }
                }
            }
        }
    }
}
