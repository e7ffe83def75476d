import QtQuick
import QtQml.Models
import QtQuick.Templates as T
import Ilvaren.Kit
import Ilvaren.Ecrans.Fenetres

// The application's menu bar as installed, shown while the application is a regular one. Its
// items are validated each time a menu opens; their shortcuts work without it (the menu's own
// application-wide handling). From the keyboard, F10 opens the first menu and Alt with the
// underlined letter of a title opens its menu.
T.MenuBar {
    id: barre

    visible: MenuPrincipal.visible
    height: visible ? implicitHeight : 0
    implicitWidth: contentWidth
    implicitHeight: Math.max(24, contentHeight)
    leftPadding: 6

    delegate: T.MenuBarItem {
        id: titre
        hoverEnabled: true
        // Qt gives the bar's items the role of the bar itself (see installerAccessibiliteControles).
        readonly property int roleAccessible: Accessible.MenuItem
        leftPadding: 9
        rightPadding: 9
        topPadding: 4
        bottomPadding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        contentItem: Text {
            text: barre.souligner(titre.text, titre.menu ? titre.menu.mnemonique : -1)
            // The menus' own titles, escaped, with their Alt letter underlined.
            textFormat: Text.StyledText
            font.pixelSize: Typo.corps
            font.weight: titre.menu && titre.menu.title === "Ilvaren" ? Font.DemiBold : Font.Normal
            color: titre.highlighted ? "white" : Laque.encre
        }

        background: FormeLaque {
            rayon: 5
            couleur: titre.highlighted ? Laque.accent : "transparent"
        }
    }

    contentItem: Row {
        spacing: 0
        Repeater {
            model: barre.contentModel
        }
    }

    background: Rectangle {
        color: Theme.panel
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.panelStroke
        }
    }

    Component {
        id: fabriqueMenu
        MenuLaque {
            id: menu

            // The rank of the letter of its title that Alt opens it with; -1 for none.
            property int mnemonique: -1
            // The Window menu: the open windows follow its own items.
            property bool fenetres: false
            property var listees: []

            onAboutToShow: {
                for (let i = 0; i < count; ++i) {
                    const element = itemAt(i)
                    if (element && element.geste !== undefined && element.geste >= 0)
                        element.enabled = MenuPrincipal.valider(element.geste)
                }
                if (!fenetres)
                    return
                for (const ancienne of listees) {
                    removeItem(ancienne)
                    ancienne.destroy()
                }
                const titres = MenuPrincipal.fenetresOuvertes()
                const nouvelles = []
                if (titres.length > 0)
                    nouvelles.push(fabriqueSeparateur.createObject(menu.contentItem))
                titres.forEach((titre, rang) => nouvelles.push(fabriqueFenetre.createObject(menu.contentItem, {
                                                                                                 text: titre,
                                                                                                 rang: rang
                                                                                             })))
                for (const nouvelle of nouvelles)
                    addItem(nouvelle)
                listees = nouvelles
            }
        }
    }

    Component {
        id: fabriqueFenetre
        EntreeMenuPrincipal {
            property int rang
            geste: -1
            raccourci: ""
            onTriggered: MenuPrincipal.mettreDevant(rang)
        }
    }

    Component {
        id: fabriqueElement
        EntreeMenuPrincipal {}
    }

    Component {
        id: fabriqueSeparateur
        T.MenuSeparator {
            topPadding: 4
            bottomPadding: 4
            leftPadding: 8
            rightPadding: 8
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            contentItem: Rectangle {
                implicitWidth: 100
                implicitHeight: 1
                color: Theme.panelStroke
            }
        }
    }

    function souligner(texte, rang) {
        const echapper = t => t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        if (rang < 0 || rang >= texte.length)
            return echapper(texte)
        return echapper(texte.slice(0, rang)) + "<u>" + echapper(texte[rang]) + "</u>" + echapper(texte.slice(rang + 1))
    }

    // Opens a menu as a click on its title does.
    function ouvrir(rang) {
        const titre = barre.itemAt(rang)
        if (titre && !(titre.menu && titre.menu.visible))
            titre.clicked()
    }

    Shortcut {
        sequence: "F10"
        context: Qt.WindowShortcut
        enabled: barre.visible && barre.count > 0
        onActivated: barre.ouvrir(0)
    }

    Instantiator {
        model: MenuPrincipal.menus

        delegate: Shortcut {
            required property var modelData
            required property int index

            sequence: modelData.mnemonique >= 0 ? "Alt+" + modelData.titre[modelData.mnemonique].toUpperCase() : ""
            context: Qt.WindowShortcut
            enabled: barre.visible && sequence !== ""
            onActivated: barre.ouvrir(index)
        }
    }

    // The bar is made again whole at each installation.
    function reconstruire() {
        while (count > 0) {
            const ancien = menuAt(0)
            removeMenu(ancien)
            ancien.destroy()
        }
        const menus = MenuPrincipal.menus
        menus.forEach((menu, rang) => {
            const nouveau = fabriqueMenu.createObject(barre, {
                                                          title: menu.titre,
                                                          mnemonique: menu.mnemonique,
                                                          fenetres: rang === menus.length - 1
                                                      })
            for (const element of menu.elements) {
                nouveau.addItem(element.separateur
                                ? fabriqueSeparateur.createObject(nouveau.contentItem)
                                : fabriqueElement.createObject(nouveau.contentItem, {
                                                                   text: element.titre,
                                                                   geste: element.action,
                                                                   raccourci: element.raccourci
                                                               }))
            }
            addMenu(nouveau)
        })
    }

    Connections {
        target: MenuPrincipal
        function onMenusChanged() {
            barre.reconstruire()
        }
    }

    Component.onCompleted: reconstruire()
}
