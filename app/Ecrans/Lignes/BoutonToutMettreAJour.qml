import QtQuick
import QtQuick.Controls
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The "Update all" button of the hero cards: the white lacquered capsule, a spinner over its
// hidden label while everything is being updated, its help even while disabled.
Item {
    id: racine

    required property var store
    readonly property string aide: modele.aide
    readonly property bool aideVisible: survol.hovered

    implicitWidth: bouton.implicitWidth
    implicitHeight: bouton.implicitHeight

    ModeleToutMettreAJour {
        id: modele
        store: racine.store
    }

    BoutonLaque {
        id: bouton
        objectName: "boutonToutMettreAJour"
        anchors.fill: parent
        ton: BoutonLaque.Blanc
        text: modele.titre
        symbole: "arrow.down"
        enabled: modele.actif
        focusPolicy: Qt.NoFocus
        Accessible.name: modele.titre

        onClicked: modele.cliquer()

        // The label keeps its room while hidden, so the spinner does not change the size.
        contentItem: Item {
            implicitWidth: etiquette.implicitWidth
            implicitHeight: etiquette.implicitHeight

            EtiquetteBouton {
                id: etiquette
                anchors.fill: parent
                texte: bouton.text
                symbole: bouton.symbole
                couleur: bouton.couleurEtiquette
                opacity: modele.enCours ? 0 : 1
            }

            Rouet {
                objectName: "rouet"
                anchors.centerIn: parent
                visible: modele.enCours
                taille: 12
                couleur: bouton.couleurEtiquette
            }
        }
    }

    // A disabled button takes no hover: its help comes from here.
    HoverHandler {
        id: survol
    }

    ToolTip.text: aide
    ToolTip.visible: aideVisible
    ToolTip.delay: 700
}
