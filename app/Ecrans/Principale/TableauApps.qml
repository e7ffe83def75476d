import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes
import Ilvaren.Ecrans.Principale

// The main window's content: the header, the hero card with "Update all", the Mac App Store
// banner while such an application is installed, the filter chips and the sortable table.
// `modele` keeps the search text, the filter and the sort order for as long as the window.
Item {
    id: vue

    required property ModeleTableau modele

    readonly property var textes: modele.textes
    readonly property var colonnes: modele.colonnes
    readonly property var largeurs: modele.largeurs

    Binding {
        target: vue.modele
        property: "disponible"
        value: tableau.width
    }

    Binding {
        target: vue.modele
        property: "entetes"
        value: {
            const besoins = []
            for (let i = 0; i < titres.count; ++i)
                besoins.push(titres.itemAt(i)?.largeurVoulue ?? 0)
            return besoins
        }
    }

    // Each action and each result link a row can show, laid out as a row lays them out but never
    // shown: no column is narrower than the widest it holds, with the cell's margins (6 on each
    // side; in the App column, the icon and its spacing before the result).
    Repeater {
        id: actions
        model: vue.modele.exemplesActions

        BoutonMettreAJour {
            required property var modelData
            visible: false
            ligne: modelData
            modele: vue.modele.source
        }
    }

    Repeater {
        id: liens
        model: vue.modele.exemplesLiens

        ResultatLigne {
            required property var modelData
            visible: false
            ligne: modelData
            modele: vue.modele.source
        }
    }

    Binding {
        target: vue.modele
        property: "contenus"
        value: {
            let action = 0
            for (let i = 0; i < actions.count; ++i)
                action = Math.max(action, Math.ceil(actions.itemAt(i)?.implicitWidth ?? 0))
            let lien = 0
            for (let j = 0; j < liens.count; ++j)
                lien = Math.max(lien, liens.itemAt(j)?.largeurMinimale ?? 0)
            return [6 + 22 + 8 + lien + 6, 0, 0, action + 12, 0, 0]
        }
    }

    FondLaque {
        anchors.fill: parent
    }

    // Shown while a screen reader listens, the window gives its search field the focus: the
    // reader starts there, not in silence. Otherwise nothing has it, and no caret blinks in a
    // window at rest.
    function focaliserPourLecteur() {
        if (vue.Window.window && vue.Window.window.visible && Kit.lecteurEcoute())
            recherche.focaliser()
    }

    Connections {
        target: vue.Window.window
        function onVisibleChanged() {
            vue.focaliserPourLecteur()
        }
    }
    Component.onCompleted: focaliserPourLecteur()

    TextesStore {
        id: textesStore
        store: vue.modele.store
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        RowLayout {
            objectName: "entete"
            Layout.fillWidth: true
            spacing: 10

            LogoIlvaren {
                taille: 44
            }

            ColumnLayout {
                spacing: 1

                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: "Ilvaren"
                    textFormat: Text.PlainText
                    font.pixelSize: 26
                    font.weight: Font.Black
                    color: Laque.encre
                }

                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "verification"
                    text: textesStore.texteVerification
                    textFormat: Text.PlainText
                    font.pixelSize: Typo.caption
                    color: Laque.secondaire
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 12
            }

            CapsuleRecherche {
                ChampRecherche {
                    id: recherche
                    objectName: "recherche"
                    texte: vue.modele.recherche
                    invite: vue.textes.invite
                    largeur: 220
                    onModifie: texte => vue.modele.recherche = texte
                }
            }

            BoutonActualiser {
                objectName: "verifier"
                enCours: vue.modele.verificationEnCours
                aide: vue.textes.verifierMaintenant
                taille: 28
                onClicked: vue.modele.verifier()
            }

            RondVerre {
                id: reglages
                objectName: "reglages"
                symbole: "gearshape.fill"
                teinte: Laque.secondaire
                taille: 28
                Accessible.name: vue.textes.reglages
                onClicked: vue.modele.demanderReglages()

                BulleAide {
                    texte: vue.textes.reglages
                    visible: reglages.hovered
                }
            }
        }

        CartePhareMisesAJour {
            objectName: "phare"
            Layout.fillWidth: true
            nombre: vue.modele.nombreAMettreAJour
            phrase: vue.textes.phrase
            compacte: false
            langue: null
            attente: textesStore.attentePhare
            action: Component {
                BoutonToutMettreAJour {
                    store: vue.modele.store
                }
            }
        }

        CarteLaque {
            objectName: "bandeauStore"
            visible: vue.modele.bandeauStore
            rayon: 16
            marge: 10
            pleineLargeur: true

            RowLayout {
                Layout.fillWidth: true
                spacing: 10

                TuileLaquee {
                    symbole: "bag.fill"
                    teinte: Teinte.AppStore
                    taille: 24
                }

                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Layout.fillWidth: true
                    text: vue.textes.bandeau
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Typo.callout
                    color: Laque.encre
                }

                BoutonVerre {
                    objectName: "ouvrirReglagesMiseAJour"
                    visible: Kit.reglagesOuvrables
                    teinte: Laque.accent
                    text: vue.textes.ouvrirReglages
                    onClicked: Kit.ouvrirReglagesMiseAJour()
                }
            }
        }

        ChoixPucesLaque {
            objectName: "puces"
            Layout.fillWidth: true
            puces: vue.modele.puces
            selection: vue.modele.filtre
            onModifie: id => vue.modele.filtre = id
        }

        Item {
            id: tableau
            objectName: "tableau"
            Accessible.role: Accessible.Table
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 100
            Layout.preferredHeight: 420

            Row {
                id: entetes
                objectName: "entetes"
                Accessible.role: Accessible.Row
                width: parent.width

                Repeater {
                    id: titres
                    model: vue.colonnes

                    delegate: EnteteColonne {
                        required property var modelData
                        required property int index

                        width: vue.largeurs[index]
                        cle: modelData.cle
                        titre: modelData.titre
                        tri: vue.modele.tri
                        // The sort order, which Qt cannot give a reader otherwise.
                        Accessible.description: premiere ? (croissant ? vue.textes.triCroissant
                                                                      : vue.textes.triDecroissant) : ""
                        onClicked: vue.modele.trier(cle)
                    }
                }
            }

            // The edges between the headers, which a drag moves.
            Repeater {
                model: vue.colonnes.length - 1

                delegate: MouseArea {
                    required property int index

                    property real depart: 0

                    objectName: "bord"
                    x: vue.largeurs.slice(0, index + 1).reduce((somme, largeur) => somme + largeur, 0) - width / 2
                    width: 8
                    height: entetes.height
                    cursorShape: Qt.SplitHCursor
                    preventStealing: true
                    onPressed: mouse => {
                        depart = mapToItem(tableau, mouse.x, 0).x
                        vue.modele.commencerDeplacement()
                    }
                    onPositionChanged: mouse => vue.modele.deplacerBord(index, mapToItem(tableau, mouse.x, 0).x - depart)

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: parent.height - 10
                        color: Theme.panelStroke
                    }
                }
            }

            Rectangle {
                anchors.top: entetes.bottom
                width: parent.width
                height: 1
                color: Theme.panelStroke
            }

            ListView {
                id: liste
                objectName: "lignes"
                anchors.top: entetes.bottom
                anchors.topMargin: 1
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                // The rows' own keys walk them (allerA).
                keyNavigationEnabled: false
                model: vue.modele.lignes

                ScrollBar.vertical: ScrollBar {}

                // Up and Down take the focus from a row's control to the same one of the row
                // above or below (to its first control when that one has none).
                // Rows without a control are passed over.
                function allerA(depart, pas, nom) {
                    for (let rang = depart + pas; rang >= 0 && rang < count; rang += pas) {
                        positionViewAtIndex(rang, ListView.Contain)
                        const rangee = itemAtIndex(rang)
                        if (!rangee)
                            continue
                        const cible = rangee.controle(nom) ?? rangee.nextItemInFocusChain(true)
                        let dans = cible
                        while (dans && dans !== rangee)
                            dans = dans.parent
                        if (dans) {
                            cible.forceActiveFocus(Qt.TabFocusReason)
                            return true
                        }
                    }
                    return false
                }

                delegate: LigneTableau {
                    id: rangee
                    required property int index

                    width: liste.width
                    largeurs: vue.largeurs
                    modele: vue.modele.source

                    // At the first or last row the focus stays where it is.
                    Keys.onUpPressed: liste.allerA(index, -1, rangee.Window.activeFocusItem?.objectName ?? "")
                    Keys.onDownPressed: liste.allerA(index, 1, rangee.Window.activeFocusItem?.objectName ?? "")
                }
            }

            Text {
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                objectName: "aucune"
                anchors.centerIn: liste
                visible: vue.modele.texteAucune
                text: vue.textes.aucune
                textFormat: Text.PlainText
                font.pixelSize: Typo.corps
                color: Laque.secondaire
            }
        }
    }
}
