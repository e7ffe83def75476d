import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// One application as a row of the panel: its icon; its name, family, versions and last result
// (the bundle path as help); then its action above its "Auto" switch at the trailing end.
// Give it its width (the list's); its height follows its content. As a ListView delegate over
// ModeleApps it takes the role `ligne` by itself; `modele` is the ModeleApps whose operations
// it starts (the source model, not a proxy over it).
Item {
    id: rangee

    required property rangeeApp ligne
    required property ModeleApps modele

    implicitWidth: 412
    implicitHeight: Math.max(icone.height, bloc.height, fin.height) + 8

    IconeAppDuMac {
        id: icone
        y: 4
        chemin: rangee.ligne.chemin
        taille: 30
    }

    Column {
        id: bloc
        x: icone.width + 10
        y: 4
        // Between the block and the trailing column: a space of at least 6 and the spacing.
        width: Math.max(0, rangee.width - x - fin.width - 26)
        spacing: 2

        Item {
            width: bloc.width
            height: Math.max(nom.height, famille.height)

            NomApp {
                id: nom
                objectName: "nom"
                anchors.verticalCenter: parent.verticalCenter
                // The name keeps its room first; the family gets the rest.
                width: Math.min(Math.ceil(implicitWidth), Math.max(0, bloc.width - 12 - Math.min(famille.implicitWidth, 60)))
                ligne: rangee.ligne
                taillePolice: Typo.callout
                graisse: Font.Medium
            }

            TitreFamille {
                id: famille
                x: nom.width + 6
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, bloc.width - x))
                ligne: rangee.ligne
                avecPastille: true
            }
        }

        VersionsApp {
            id: versions
            width: Math.min(implicitWidth, bloc.width)
            ligne: rangee.ligne
        }

        ResultatLigne {
            id: resultat
            width: bloc.width
            ligne: rangee.ligne
            modele: rangee.modele
            lignesMax: 0
        }

        HoverHandler {
            id: survolBloc
        }

        BulleAide {
            texte: rangee.ligne.chemin
            visible: survolBloc.hovered && !famille.survole && !versions.survole && !resultat.survole
        }
    }

    ColumnLayout {
        id: fin
        anchors.right: parent.right
        y: 4
        spacing: 4

        BoutonMettreAJour {
            Layout.alignment: Qt.AlignRight
            ligne: rangee.ligne
            modele: rangee.modele
        }

        InterrupteurAuto {
            Layout.alignment: Qt.AlignRight
            ligne: rangee.ligne
            modele: rangee.modele
            avecTitre: true
        }
    }
}
