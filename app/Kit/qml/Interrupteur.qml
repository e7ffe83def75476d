import QtQuick
import QtQuick.Templates as T
import Ilvaren.Kit

// The kit's switch, `hauteur` points high (22 in a settings row, less in a table), tinted with
// the accent. `actif` is the state shown; a click asks for the other one through modifie() and
// the switch goes back to showing `actif`, so that it follows what the screen made of the
// request, not the click.
T.Switch {
    id: interrupteur

    required property bool actif
    required property real hauteur

    signal modifie(bool valeur)

    readonly property bool nuit: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru
    // Focused from the keyboard, the track takes the accent's outline: the switch has no other
    // hover form, and a keyboard user must see where the focus is.
    readonly property bool focusVisible: visualFocus && enabled

    checked: actif
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: Math.round(hauteur * 38 / 22)
    implicitHeight: hauteur

    // A reader's Toggle or Press asks as a click does; the screen writes the state back.
    Accessible.onToggleAction: if (enabled) modifie(!actif)
    Accessible.onPressAction: if (enabled) modifie(!actif)

    onToggled: {
        interrupteur.modifie(checked)
        checked = Qt.binding(() => interrupteur.actif)
    }

    MainAuSurvol {
        actif: true
    }

    indicator: Item {
        implicitWidth: interrupteur.implicitWidth
        implicitHeight: interrupteur.hauteur

        FormeLaque {
            id: piste
            anchors.fill: parent
            forme: FormeLaque.Capsule
            couleur: interrupteur.checked ? Laque.accent
                                          : interrupteur.nuit ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0, 0, 0, 0.10)
            contour: interrupteur.focusVisible ? Laque.accent
                                               : interrupteur.contraste ? Laque.secondaire
                                               : interrupteur.nuit ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(0, 0, 0, 0.06)
            largeurContour: interrupteur.focusVisible ? 2 : interrupteur.contraste ? 1 : 0.5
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
            width: interrupteur.hauteur - 2
            height: width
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
