import QtQuick
import QtQuick.Layouts
import Ilvaren.Kit

// Every component of the kit, on the window background, in the interface language.
Item {
    id: galerie

    // The main window's filter chips, [{ id, titre }], as the test takes them from the table's rules.
    required property var filtres

    property string recherche: "Fire"
    property string rechercheVide: ""
    property int frequence: 6
    // To update.
    property int filtre: 1
    property bool notifications: true
    property bool dock: false

    FondLaque {
        anchors.fill: parent
    }

    component Titre: Text {
        color: Laque.secondaire
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
    }

    component ToutMettreAJour: BoutonLaque {
        ton: BoutonLaque.Blanc
        symbole: "arrow.down"
        text: Langue.texte("Tout mettre à jour", "Update all", "Actualizar todo", "Alle aktualisieren")
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 22

        // The hero cards.
        ColumnLayout {
            Layout.preferredWidth: 470
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Titre { text: "CartePhareMisesAJour" }

            CartePhareMisesAJour {
                objectName: "heroZero"
                nombre: 0; phrase: null; compacte: false; langue: null; attente: null
                action: ToutMettreAJour {}
            }
            CartePhareMisesAJour {
                objectName: "heroAttente"
                nombre: 0; phrase: null; compacte: false; langue: null
                attente: Langue.texte("Vérification en cours…", "Checking…", "Comprobando…", "Wird geprüft …")
                action: ToutMettreAJour {}
            }
            CartePhareMisesAJour {
                objectName: "heroUne"
                nombre: 1; phrase: null; compacte: false; langue: null; attente: null
                action: ToutMettreAJour {}
            }
            CartePhareMisesAJour {
                objectName: "heroDouze"
                nombre: 12
                phrase: Langue.texte("Dernière vérification à 09:41 · 3 en Auto",
                                     "Last checked at 09:41 · 3 on Auto",
                                     "Última comprobación a las 09:41 · 3 en Auto",
                                     "Zuletzt geprüft um 09:41 · 3 auf Auto")
                compacte: false; langue: null; attente: null
                action: ToutMettreAJour {}
            }
            // Held in the middle of its sweep, for the eye.
            CartePhareMisesAJour {
                objectName: "heroReflet"
                balaye: true
                balayage: 0.35
                nombre: 0; phrase: null; compacte: true; langue: null; attente: null
                action: ToutMettreAJour {}
            }
            CartePhareMisesAJour {
                objectName: "heroCompacte"
                nombre: 3; phrase: null; compacte: true; langue: Language.De; attente: null
                action: ToutMettreAJour {}
            }

            Titre { text: "CreditOranthe · LogoIlvaren" }

            RowLayout {
                spacing: 14
                LogoIlvaren { taille: 44 }
                LogoIlvaren { taille: 30 }
                ColumnLayout {
                    spacing: 6
                    CreditOranthe { langue: null }
                    CreditOranthe { langue: Language.De }
                }
            }
        }

        // Settings, chips and search.
        ColumnLayout {
            Layout.preferredWidth: 370
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Titre { text: "CarteLaque · LigneReglage" }

            CarteLaque {
                objectName: "carteReglages"
                rayon: 22; marge: 14; pleineLargeur: true

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 10

                    RowLayout {
                        spacing: 8
                        TuileLaquee { symbole: "gearshape.fill"; teinte: Teinte.General; taille: 24 }
                        Text {
                            text: Langue.texte("Général", "General", "General", "Allgemein")
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: Laque.encre
                        }
                    }
                    InterrupteurLaque {
                        Layout.fillWidth: true
                        titre: Langue.texte("Afficher dans le Dock", "Show in Dock", "Mostrar en el Dock", "Im Dock anzeigen")
                        actif: galerie.dock
                        onModifie: valeur => galerie.dock = valeur
                    }
                    InterrupteurLaque {
                        Layout.fillWidth: true
                        titre: Langue.texte("Prévenir quand une nouvelle version est disponible",
                                            "Notify me when a new version is available",
                                            "Avisar cuando haya una nueva versión",
                                            "Benachrichtigen, wenn eine neue Version verfügbar ist")
                        actif: galerie.notifications
                        onModifie: valeur => galerie.notifications = valeur
                    }
                    SelecteurLaque {
                        Layout.fillWidth: true
                        titre: Langue.texte("Vérifier les mises à jour", "Check for updates", "Buscar actualizaciones", "Nach Updates suchen")
                        selection: galerie.frequence
                        choix: [1, 3, 6, 12, 24].map(h => ({
                            valeur: h,
                            texte: Langue.texte("Toutes les %1 h", "Every %1 h", "Cada %1 h", "Alle %1 Std.").arg(h)
                        }))
                        onModifie: valeur => galerie.frequence = valeur
                    }
                }
            }

            CarteLaque {
                rayon: 16; marge: 10; pleineLargeur: false
                Text {
                    text: Langue.texte("Carte à sa largeur", "Card at its width", "Tarjeta a su ancho", "Karte in ihrer Breite")
                    font.pixelSize: Typo.callout
                    color: Laque.encre
                }
            }

            Titre { text: "ChoixPucesLaque" }

            ChoixPucesLaque {
                objectName: "puces"
                Layout.fillWidth: true
                puces: galerie.filtres
                selection: galerie.filtre
                onModifie: id => galerie.filtre = id
            }
            ChoixPucesLaque {
                objectName: "pucesEtroites"
                Layout.preferredWidth: 220
                puces: galerie.filtres
                // Managed elsewhere.
                selection: 4
                onModifie: () => {}
            }

            Titre { text: "ChampRecherche" }

            CapsuleRecherche {
                ChampRecherche {
                    objectName: "rechercheVide"
                    texte: galerie.rechercheVide
                    invite: Langue.texte("Rechercher", "Search", "Buscar", "Suchen")
                    largeur: 220
                    onModifie: texte => galerie.rechercheVide = texte
                }
            }
            CapsuleRecherche {
                ChampRecherche {
                    objectName: "rechercheRemplie"
                    texte: galerie.recherche
                    invite: Langue.texte("Rechercher", "Search", "Buscar", "Suchen")
                    largeur: 220
                    onModifie: texte => galerie.recherche = texte
                }
            }
        }

        // Tiles, badges and buttons.
        ColumnLayout {
            Layout.preferredWidth: 330
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Titre { text: "TuileLaquee" }

            GridLayout {
                columns: 5
                columnSpacing: 10
                rowSpacing: 10
                Repeater {
                    model: [
                        { s: "gearshape.fill", t: Teinte.General },
                        { s: "arrow.down.circle.fill", t: Teinte.MisesAJourIlvaren },
                        { s: "network", t: Teinte.Internet },
                        { s: "bag.fill", t: Teinte.AppStore },
                        { s: "arrow.up.forward.app", t: Teinte.Microsoft },
                        { s: "terminal", t: Teinte.Homebrew },
                        { s: "hand.raised.fill", t: Teinte.LApp },
                        { s: "lock.shield.fill", t: Teinte.Ailleurs },
                        { s: "checkmark", t: Teinte.AJour },
                        { s: "exclamationmark.triangle.fill", t: Teinte.Erreur }
                    ]
                    TuileLaquee {
                        required property var modelData
                        symbole: modelData.s
                        teinte: modelData.t
                        taille: 28
                    }
                }
            }

            Titre { text: "PastilleVersion · PastilleStatut" }

            RowLayout {
                spacing: 10
                PastilleVersion { texte: "2.4.1" }
                PastilleVersion { texte: "126.0.6478.127" }
                PastilleVersion { texte: "" }
                Repeater {
                    model: ["aJour", "miseAJour", "inconnue", "ignoree", "gereeAilleurs"]
                    PastilleStatut {
                        required property string modelData
                        statut: modelData
                    }
                }
            }

            Titre { text: "BoutonLaque · BoutonVerre · RondVerre" }

            GridLayout {
                columns: 2
                columnSpacing: 10
                rowSpacing: 12

                BoutonLaque { ton: BoutonLaque.Indigo; text: Langue.texte("Mettre à jour", "Update", "Actualizar", "Aktualisieren") }
                BoutonLaque { ton: BoutonLaque.Blanc; text: Langue.texte("Mettre à jour", "Update", "Actualizar", "Aktualisieren") }
                BoutonLaque { ton: BoutonLaque.Indigo; enabled: false; text: Langue.texte("Mettre à jour", "Update", "Actualizar", "Aktualisieren") }
                BoutonLaque { ton: BoutonLaque.Blanc; enabled: false; text: Langue.texte("Commencer", "Start", "Empezar", "Los geht's") }
                RowLayout {
                    spacing: 8
                    BoutonVerre { teinte: Laque.accent; text: Langue.texte("Ouvrir", "Open", "Abrir", "Öffnen") }
                    BoutonVerre { teinte: Laque.accent; enabled: false; text: Langue.texte("Ouvrir", "Open", "Abrir", "Öffnen") }
                }
                BoutonVerre { teinte: Laque.erreur; text: Langue.texte("Réessayer", "Retry", "Reintentar", "Erneut") }
                RowLayout {
                    spacing: 8
                    RondVerre { teinte: Laque.secondaire; taille: 28; symbole: "gearshape.fill" }
                    RondVerre { teinte: Laque.secondaire; taille: 28; symbole: "info" }
                    RondVerre { teinte: Laque.secondaire; taille: 28; symbole: "power"; enabled: false }
                }
                RowLayout {
                    spacing: 8
                    BoutonActualiser { enCours: false; aide: Langue.texte("Vérifier maintenant", "Check now", "Comprobar ahora", "Jetzt prüfen"); taille: 30 }
                    BoutonActualiser { objectName: "actualiserEnCours"; enCours: true; aide: Langue.texte("Vérifier maintenant", "Check now", "Comprobar ahora", "Jetzt prüfen"); taille: 30 }
                }
            }

            Titre { text: "Rendu.sansVerre" }

            RowLayout {
                spacing: 12
                Repeater {
                    model: [false, true]

                    CarteLaque {
                        id: carteRendu
                        required property bool modelData
                        objectName: modelData ? "sansVerre" : "avecMatiere"
                        Rendu.sansVerre: modelData
                        rayon: 16; marge: 10; pleineLargeur: false

                        ColumnLayout {
                            spacing: 8
                            Text {
                                text: carteRendu.modelData ? "sansVerre" : Langue.texte("matière", "material", "material", "Material")
                                font.pixelSize: Typo.caption
                                color: Laque.secondaire
                            }
                            BoutonVerre { teinte: Laque.accent; text: "Auto" }
                            RowLayout {
                                spacing: 6
                                RondVerre { teinte: Laque.accent; taille: 26; symbole: "ellipsis.circle" }
                                RondVerre { teinte: Laque.accent; taille: 26; symbole: "arrow.right" }
                            }
                        }
                    }
                }
            }
        }
    }
}
