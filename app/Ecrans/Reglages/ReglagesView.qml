import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Reglages

// The settings window's content: a scrolling column of the General card, the own updates' card,
// the network card and the footer. It scrolls to the section its choice asks for.
Item {
    id: vue

    required property ModeleReglages modele

    readonly property var textes: modele.textes

    // The section's top, padding included, at the top of the view.
    function defiler(anime) {
        const carte = modele.choix.cible === "misesAJour" ? blocMisesAJour : blocGeneral
        const cible = Math.max(0, Math.min(carte.y, defilement.contentHeight - defilement.height))
        animation.stop()
        if (anime && !Apparence.mouvementReduit) {
            animation.to = cible
            animation.start()
        } else {
            defilement.contentY = cible
        }
    }

    FondLaque {
        anchors.fill: parent
    }

    Flickable {
        id: defilement
        objectName: "defilement"
        anchors.fill: parent
        contentWidth: width
        contentHeight: colonne.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Shown only while there is something to scroll.
        ScrollBar.vertical: ScrollBar {
            objectName: "barreDefilement"
            policy: defilement.contentHeight > defilement.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        NumberAnimation {
            id: animation
            target: defilement
            property: "contentY"
            duration: 350
            easing.type: Easing.InOutQuad
        }

        ColumnLayout {
            id: colonne
            width: defilement.width
            spacing: 0

            Item {
                id: blocGeneral
                objectName: "blocGeneral"
                Layout.fillWidth: true
                implicitHeight: carteGeneral.implicitHeight + 18

                CarteReglages {
                    id: carteGeneral
                    objectName: "carteGeneral"
                    x: 18
                    y: 18
                    width: parent.width - 36
                    titre: vue.textes.general
                    symbole: "gearshape.fill"
                    teinte: Teinte.General

                    InterrupteurLaque {
                        objectName: "session"
                        Layout.fillWidth: true
                        titre: vue.textes.session
                        actif: vue.modele.session
                        onModifie: valeur => vue.modele.basculerSession(valeur)
                    }

                    // Laid out by hand: the wrapped message's height follows the width it is given.
                    Item {
                        objectName: "refus"
                        Layout.fillWidth: true
                        visible: vue.modele.messageRefus.length > 0
                        implicitHeight: message.implicitHeight
                                        + (boutonRefus.visible ? 6 + boutonRefus.implicitHeight : 0)

                        Text {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            id: message
                            width: parent.width
                            text: vue.modele.messageRefus
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: Typo.caption
                            color: Laque.erreur
                        }

                        BoutonVerre {
                            id: boutonRefus
                            objectName: "ouvrirReglagesSysteme"
                            y: message.height + 6
                            visible: vue.modele.boutonRefus
                            teinte: Laque.accent
                            text: vue.textes.ouvrirReglagesSysteme
                            onClicked: vue.modele.ouvrirReglagesOuverture()
                        }
                    }

                    InterrupteurLaque {
                        objectName: "dock"
                        Layout.fillWidth: true
                        titre: vue.textes.dock
                        actif: AppSettings.montrerDansLeDock
                        onModifie: valeur => vue.modele.basculerDock(valeur)
                    }

                    InterrupteurLaque {
                        objectName: "notifications"
                        Layout.fillWidth: true
                        titre: vue.textes.notifications
                        actif: AppSettings.notifications
                        onModifie: valeur => vue.modele.basculerNotifications(valeur)
                    }

                    SelecteurLaque {
                        objectName: "frequence"
                        Layout.fillWidth: true
                        titre: vue.textes.frequence
                        selection: vue.modele.frequence
                        choix: vue.textes.choixFrequence
                        onModifie: valeur => vue.modele.choisirFrequence(valeur)
                    }

                    SelecteurLaque {
                        objectName: "langue"
                        Layout.fillWidth: true
                        titre: vue.textes.langue
                        selection: vue.modele.langue
                        choix: vue.textes.choixLangue
                        onModifie: valeur => vue.modele.choisirLangue(valeur)
                    }
                }
            }

            Item {
                id: blocMisesAJour
                objectName: "blocMisesAJour"
                Layout.fillWidth: true
                implicitHeight: carteMisesAJour.implicitHeight + 14

                CarteReglages {
                    id: carteMisesAJour
                    objectName: "carteMisesAJour"
                    x: 18
                    y: 14
                    width: parent.width - 36
                    titre: vue.textes.misesAJour
                    symbole: "arrow.down.circle.fill"
                    teinte: Teinte.MisesAJourIlvaren

                    InterrupteurLaque {
                        objectName: "verificationAuto"
                        Layout.fillWidth: true
                        visible: vue.modele.misesAJourActives
                        titre: vue.textes.verificationAuto
                        actif: vue.modele.verificationAuto
                        onModifie: valeur => vue.modele.basculerVerificationAuto(valeur)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: vue.modele.misesAJourActives
                        spacing: 10

                        BoutonVerre {
                            objectName: "rechercher"
                            teinte: Laque.accent
                            text: vue.textes.rechercher
                            enabled: vue.modele.peutVerifier
                            onClicked: vue.modele.rechercherMaintenant()
                        }

                        Text {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            objectName: "derniereVerification"
                            Layout.fillWidth: true
                            text: vue.modele.derniereVerification
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: Typo.caption
                            color: Laque.secondaire
                        }
                    }

                    Text {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        objectName: "inactives"
                        Layout.fillWidth: true
                        visible: !vue.modele.misesAJourActives
                        text: vue.textes.inactives
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: Typo.callout
                        color: Laque.secondaire
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: carteInternet.implicitHeight + 14

                CarteReglages {
                    id: carteInternet
                    objectName: "carteInternet"
                    x: 18
                    y: 14
                    width: parent.width - 36
                    titre: vue.textes.internet
                    symbole: "network"
                    teinte: Teinte.Internet

                    Repeater {
                        model: vue.modele.lignesInternet

                        delegate: Text {
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font.pixelSize: Typo.callout
                            color: Laque.secondaire
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                implicitHeight: pied.implicitHeight + 36

                Column {
                    id: pied
                    objectName: "pied"
                    y: 18
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8

                    PastilleVersion {
                        anchors.horizontalCenter: parent.horizontalCenter
                        texte: vue.modele.version
                    }

                    CreditOranthe {
                        anchors.horizontalCenter: parent.horizontalCenter
                        langue: null
                    }
                }
            }
        }
    }

    Connections {
        target: vue.modele.choix
        function onJetonChanged() {
            vue.defiler(true)
        }
    }

    Component.onCompleted: Qt.callLater(vue.defiler, false)
}
