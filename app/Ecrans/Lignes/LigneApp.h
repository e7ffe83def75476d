#pragma once

#include "L10n.h"
#include "Laque.h"

#include "Installees/AppDuMac.h"
#include "Installees/ComparateurVersions.h"
#include "Installees/VersionProposee.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

// --- Display texts of the engine's types, in a language.

QString titre(Tessolin::FamilleApp famille, Language langue);

// Who updates the application: its family's title, or for an application managed elsewhere
// its manager ("The app itself" when it manages itself or names none).
QString titreFamille(const Tessolin::AppDuMac &app, Language langue);

// The check status: running, last check (its time alone when it was today), or never.
QString texteVerification(bool verificationEnCours, const std::optional<QDateTime> &derniereVerification,
    Language langue, const QDateTime &maintenant = QDateTime::currentDateTime());
QString texteVerification(const Tessolin::VaviVaVidStore &store, Language langue);

// "An update is already running": the help of an Update or Update all button that waits, and the
// result of an update refused because another runs. The screen greys the buttons from the store's
// busy flag, and the store refuses on its own as well; both say it with these words.
QString texteOccupe(Language langue);

// The hero card's waiting text: the check status until a check has completed once, then nothing.
std::optional<QString> attentePhare(bool verificationEnCours, const std::optional<QDateTime> &derniereVerification,
    Language langue, const QDateTime &maintenant = QDateTime::currentDateTime());
std::optional<QString> attentePhare(const Tessolin::VaviVaVidStore &store, Language langue);

// --- What the cells of an application row show, as QML names it.

// A text colour of the palette, resolved for the scheme of the moment where it is drawn.
namespace Ton {
Q_NAMESPACE
QML_ELEMENT

enum Valeur { Encre, Secondaire, Accent, Ok, Alerte, Erreur };
Q_ENUM_NS(Valeur)

} // namespace Ton

// The action cell: nothing, the progress of a running update, the Update button with its skip
// menu, the Stop skipping link, or the Open button.
namespace FormeAction {
Q_NAMESPACE
QML_ELEMENT

enum Valeur { Rien, Progression, MettreAJour, NePlusIgnorer, Ouvrir };
Q_ENUM_NS(Valeur)

} // namespace FormeAction

// The "Auto" cell: nothing, the switch, or the text that says the application sets it itself.
namespace FormeAuto {
Q_NAMESPACE
QML_ELEMENT

enum Valeur { Rien, Interrupteur, ReglageDansLApp };
Q_ENUM_NS(Valeur)

} // namespace FormeAuto

// The family's dot in the row.
Laque::Teinte teinteFamille(Tessolin::FamilleApp famille);

namespace VersionsApp {

// The installed version shown: the pair's when an update is shown, the record's otherwise.
QString installee(
    const Tessolin::AppDuMac &app, Tessolin::StatutApp statut, const Tessolin::FormatVersions::Paire &versions);

} // namespace VersionsApp

namespace NouvelleVersion {

struct Cellule {
    QString texte;
    Ton::Valeur ton = Ton::Secondaire;
    bool grasse = false;
    // Empty: no help.
    QString aide;

    bool operator==(const Cellule &) const = default;
};

Cellule cellule(const Tessolin::AppDuMac &app, Tessolin::StatutApp statut,
    const Tessolin::FormatVersions::Paire &versions, const std::optional<Tessolin::VersionProposee> &proposee,
    Language langue);

} // namespace NouvelleVersion

namespace BoutonMettreAJour {

FormeAction::Valeur forme(bool enCours, Tessolin::StatutApp statut);
// Only the Update button of a Homebrew or Microsoft AutoUpdate application waits while an
// installation runs.
bool actif(FormeAction::Valeur forme, Tessolin::FamilleApp famille, bool occupe);
// The button's title, or the progress text; empty for nothing.
QString texte(FormeAction::Valeur forme, Language langue);
// The button's help; empty for none.
QString aide(FormeAction::Valeur forme, bool actif, const Tessolin::AppDuMac &app, Language langue);
QString aideOuvrir(const Tessolin::AppDuMac &app, Language langue);
// The skip menu's item and help, and the menu's accessibility label, which names the
// application (`nom`) so that a reader tells the rows' menus apart.
QString texteIgnorer(Language langue);
QString libellePlusDActions(const QString &nom, Language langue);
// The action button's name for a reader, with the application's name ("Update Alpha"); empty
// where the cell holds no button.
QString nomAccessible(FormeAction::Valeur forme, const QString &nom, Language langue);

} // namespace BoutonMettreAJour

namespace InterrupteurAuto {

FormeAuto::Valeur forme(Tessolin::EtatAuto etat);
// The switch's label, the same in every language.
QString titre();
// The switch's name for a reader, with the application's name ("Auto for Alpha").
QString nomAccessible(const QString &nom, Language langue);
QString aide(Language langue);
QString texteReglageDansLApp(Language langue);

} // namespace InterrupteurAuto

// Sort keys of the table's Auto and Action columns: the Auto state's rank, and the statuses
// with an update first and up-to-date last.
QString cleTriAuto(Tessolin::EtatAuto etat);
QString cleTriAction(Tessolin::StatutApp statut);

} // namespace Ilvaren
