import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ilvaren.Kit

// The search field: a magnifier, the text field and, while there is text, a clear button, in
// the panel capsule (before the glass version; from it on CapsuleRecherche draws the capsule).
// Edits, Escape and the clear button ask for the new text through modifie(), which the screen
// writes back into `texte`; Ctrl+F gives the field the focus from anywhere in its window.
Item {
    id: champ

    required property string texte
    required property string invite
    required property real largeur

    signal modifie(string texte)

    readonly property bool actif: saisie.activeFocus

    implicitWidth: largeur
    implicitHeight: rangee.implicitHeight + 10

    function focaliser() {
        saisie.forceActiveFocus(Qt.PopupFocusReason)
    }

    function effacer() {
        saisie.clear()
        champ.modifie("")
    }

    // FondChampRecherche: the capsule before the glass version.
    FormeLaque {
        anchors.fill: parent
        visible: Kit.capsuleDansLeChamp
        forme: FormeLaque.Capsule
        couleur: Theme.panel
        contour: Theme.panelStroke
        largeurContour: 1
    }

    // The whole capsule gives the text field the focus.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: saisie.forceActiveFocus()
    }

    Shortcut {
        sequences: [StandardKey.Find]
        context: Qt.WindowShortcut
        onActivated: saisie.forceActiveFocus()
        onActivatedAmbiguously: saisie.forceActiveFocus()
    }

    RowLayout {
        id: rangee
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 6

        Symbole {
            Layout.preferredWidth: Typo.callout + 1
            Layout.preferredHeight: Typo.callout + 1
            nom: "magnifyingglass"
            couleur: Theme.secondaryText
            graisse: Symbole.Moyenne
        }

        T.TextField {
            id: saisie
            objectName: "saisie"
            Layout.fillWidth: true
            text: champ.texte
            placeholderText: champ.invite
            // Faded, the prompt would fall under a readable contrast on the white panel.
            placeholderTextColor: Theme.secondaryText
            color: Laque.encre
            selectionColor: Laque.accent
            selectedTextColor: "white"
            font.pixelSize: Typo.corps
            padding: 0
            verticalAlignment: TextInput.AlignVCenter
            implicitWidth: 40
            implicitHeight: Math.max(contentHeight, placeholder.implicitHeight)
            Accessible.name: champ.invite

            onTextEdited: champ.modifie(text)
            Keys.onEscapePressed: champ.effacer()

            Text {
                id: placeholder
                anchors.fill: parent
                visible: saisie.length === 0 && !saisie.preeditText
                text: saisie.placeholderText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font: saisie.font
                color: saisie.placeholderTextColor
            }
        }

        T.AbstractButton {
            id: effacer
            objectName: "effacer"
            visible: Kit.montreEffacer(champ.texte)
            Layout.preferredWidth: Typo.callout + 2
            Layout.preferredHeight: Typo.callout + 2
            // Reached with Tab; a click leaves the focus where it is.
            focusPolicy: Qt.TabFocus
            Accessible.name: Kit.libelleEffacer(Langue.effective)
            Accessible.onPressAction: effacer.clicked()

            onClicked: {
                // The button goes with the text: the keyboard's focus goes back to the field.
                const auClavier = effacer.activeFocus
                champ.effacer()
                if (auClavier)
                    saisie.forceActiveFocus(Qt.TabFocusReason)
            }

            MainAuSurvol {
                actif: true
            }

            contentItem: Symbole {
                nom: "xmark.circle.fill"
                couleur: effacer.visualFocus ? Laque.accent : Theme.secondaryText
            }
        }
    }
}
