import QtQuick
import Ilvaren.Kit

// A spring of the kit (damping fraction 0.85) of the given response, in seconds. It animates
// numbers and colours alike; put it in a Behavior that is off under reduced motion.
PropertyAnimation {
    required property real reponse

    duration: Kit.dureeRessort(reponse)
    easing: Kit.courbeRessort
}
