import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit
import Ilvaren.Ecrans.Lignes

// The installed version, an arrow when an update is shown (a small dot otherwise), then the
// new-version cell, on one line in the caption font.
RowLayout {
    id: versions

    required property rangeeApp ligne

    readonly property bool survole: nouvelle.survole || (survolInstallee.hovered && survolInstallee.enabled)
    readonly property bool fleche: ligne.statut === "miseAJour"

    spacing: 4

    Text {
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        id: installee
        objectName: "versionInstallee"
        Layout.fillWidth: true
        // Layouts round widths down: the text asks for its whole width.
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        text: versions.ligne.versionInstallee
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        font.pixelSize: Typo.caption
        color: Laque.secondaire

        // Cut short, it is its own help.
        HoverHandler {
            id: survolInstallee
            enabled: installee.truncated
        }

        BulleAide {
            texte: installee.text
            visible: survolInstallee.hovered && survolInstallee.enabled
        }
    }

    Symbole {
        objectName: "repereVersions"
        Layout.preferredWidth: versions.fleche ? 9 : 3
        Layout.preferredHeight: versions.fleche ? 9 : 3
        Layout.alignment: Qt.AlignVCenter
        nom: versions.fleche ? "arrow.right" : "circle.fill"
        couleur: Laque.secondaire
        graisse: Symbole.Grasse
        Accessible.ignored: true
    }

    NouvelleVersion {
        id: nouvelle
        objectName: "nouvelleVersion"
        Layout.fillWidth: true
        // Layouts round widths down: the text asks for its whole width.
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        ligne: versions.ligne
        taillePolice: Typo.caption
    }
}
