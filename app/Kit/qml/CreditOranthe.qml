import QtQuick
import QtQuick.Controls
import Ilvaren.Kit

// The maker's credit line: "Made with ❤️ by" and the maker's name, filled with its gradient
// (the accent under increased contrast), a link to the maker's site in the language. `langue`
// may be null: the interface language.
Row {
    id: credit

    required property var langue

    readonly property int langueEffective: langue === null || langue === undefined ? Langue.effective : langue
    readonly property url adresse: Kit.adresseCredit(langueEffective)
    readonly property bool nuit: Apparence.sombre
    readonly property bool contraste: Apparence.contrasteAccru

    spacing: 5

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        anchors.verticalCenter: parent.verticalCenter
        text: Kit.phraseCredit(credit.langueEffective)
        textFormat: Text.PlainText
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Laque.secondaire
    }

    Item {
        id: lien
        objectName: "lien"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: marque.implicitWidth
        implicitHeight: marque.implicitHeight
        Accessible.role: Accessible.Link
        Accessible.name: marque.text
        Accessible.onPressAction: lien.active()
        // Reached with Tab, followed with Space or Return.
        activeFocusOnTab: true
        Keys.onSpacePressed: lien.active()
        Keys.onReturnPressed: lien.active()
        Keys.onEnterPressed: lien.active()
        ToolTip.text: credit.adresse.toString()
        ToolTip.visible: survol.hovered
        ToolTip.delay: 700

        signal active()

        onActive: Kit.ouvrirAdresse(credit.adresse)

        Text {
            id: marque
            text: Kit.nomMarque()
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Laque.accent
            visible: credit.contraste
        }

        TexteDegrade {
            anchors.fill: marque
            visible: !credit.contraste
            texte: marque.text
            police: marque.font
            debut: Laque.credit(0, credit.nuit)
            fin: Laque.credit(1, credit.nuit)
        }

        // Where the keyboard's focus is: a line under the name.
        Rectangle {
            objectName: "focus"
            visible: lien.activeFocus
            anchors.top: marque.bottom
            width: marque.width
            height: 1
            color: Laque.accent
        }

        MainAuSurvol {
            id: survol
            actif: true
        }

        TapHandler {
            onTapped: lien.active()
        }
    }
}
