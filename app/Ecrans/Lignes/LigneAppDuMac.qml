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

        // The family beside the name, or under it when the two do not fit on one line: its
        // text is never cut short.
        Item {
            id: titres

            readonly property bool familleDessous: Math.ceil(nom.implicitWidth) + 6 + Math.ceil(famille.implicitWidth) > bloc.width

            width: bloc.width
            height: familleDessous ? nom.height + famille.height : Math.max(nom.height, famille.height)

            NomApp {
                id: nom
                objectName: "nom"
                y: titres.familleDessous ? 0 : (titres.height - height) / 2
                width: Math.min(Math.ceil(implicitWidth), bloc.width)
                ligne: rangee.ligne
                taillePolice: Typo.callout
                graisse: Font.Medium
            }

            TitreFamille {
                id: famille
                x: titres.familleDessous ? 0 : nom.width + 6
                y: titres.familleDessous ? nom.height : (titres.height - height) / 2
                width: Math.min(Math.ceil(implicitWidth), bloc.width)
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
        }

        HoverHandler {
            id: survolBloc
        }

        BulleAide {
            texte: rangee.ligne.chemin
            visible: survolBloc.hovered && !nom.survole && !famille.survole && !versions.survole
                     && !resultat.survole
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
