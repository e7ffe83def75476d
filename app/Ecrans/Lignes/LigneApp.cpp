/*
 * Turns the engine's application facts (family, manager, status, Auto state, check state) into the
 * texts, tones and cell shapes that an application row and the hero card show, each in the
 * language given. Every translated text is picked by choisir from its French, English, Spanish and
 * German forms, in that order. The functions are pure, which lets the row model recompute a row
 * from its inputs and compare results. Some build on others: titreFamille on titre, the Open help
 * on titreFamille, and a cell's help on the shape that BoutonMettreAJour::forme chose.
 */
#include "LigneApp.h"

#include "ReglesFamille.h"
#include "Store/VaviVaVidStore.h"

using namespace Qt::StringLiterals;
using Tessolin::AppDuMac;
using Tessolin::EtatAuto;
using Tessolin::FamilleApp;
using Tessolin::Gestionnaire;
using Tessolin::StatutApp;

namespace Ilvaren {

// Each family with a title of its own returns here; autre, and any value outside the listed cases,
// leaves the switch and gets "Other".
QString titre(FamilleApp famille, Language langue)
{
    switch (famille) {
    case FamilleApp::appStore:
        return u"Mac App Store"_s;
    case FamilleApp::homebrew:
        return u"Homebrew"_s;
    case FamilleApp::sparkle:
        return choisir(
            langue, u"L'app (Sparkle)"_s, u"The app (Sparkle)"_s, u"La app (Sparkle)"_s, u"Die App (Sparkle)"_s);
    case FamilleApp::microsoft:
        return u"Microsoft AutoUpdate"_s;
    case FamilleApp::electron:
        return choisir(
            langue, u"L'app (Electron)"_s, u"The app (Electron)"_s, u"La app (Electron)"_s, u"Die App (Electron)"_s);
    case FamilleApp::gereeAilleurs:
        return choisir(
            langue, u"Gérée ailleurs"_s, u"Managed elsewhere"_s, u"Gestión externa"_s, u"Anderswo verwaltet"_s);
    case FamilleApp::autre:
        break;
    }
    return choisir(langue, u"Autre"_s, u"Other"_s, u"Otra"_s, u"Andere"_s);
}

QString titreFamille(const AppDuMac &app, Language langue)
{
    // Only an application managed elsewhere is named by its manager; every other family keeps its
    // family title.
    if (app.famille() != FamilleApp::gereeAilleurs)
        return titre(app.famille(), langue);
    if (app.gestionnaire == Gestionnaire::creativeCloud)
        return u"Adobe Creative Cloud"_s;
    if (app.gestionnaire == Gestionnaire::setapp)
        return u"Setapp"_s;
    // Reached both for an application that updates itself and for one whose manager is neither
    // Creative Cloud nor Setapp.
    return choisir(langue, u"L'app elle-même"_s, u"The app itself"_s, u"La propia app"_s, u"Die App selbst"_s);
}

QString texteOccupe(Language langue)
{
    return choisir(langue, u"Une mise à jour est déjà en cours"_s, u"An update is already running"_s,
        u"Ya hay una actualización en curso"_s, u"Ein Update läuft bereits"_s);
}

QString texteVerification(bool verificationEnCours, const std::optional<QDateTime> &derniereVerification,
    Language langue, const QDateTime &maintenant)
{
    // A running check wins over a known last check, so the status reads "Checking…" even when an
    // earlier check is on record.
    if (verificationEnCours)
        return choisir(langue, u"Vérification…"_s, u"Checking…"_s, u"Comprobando…"_s, u"Wird geprüft …"_s);
    if (derniereVerification) {
        const QString format = choisir(langue, u"Dernière vérification : %1"_s, u"Last check: %1"_s,
            u"Última comprobación: %1"_s, u"Zuletzt geprüft: %1"_s);
        // maintenant is passed on so that admHeureOuDate can tell whether the check fell on the
        // same day as now.
        return format.arg(admHeureOuDate(*derniereVerification, langue, maintenant));
    }
    return choisir(
        langue, u"Pas encore vérifié"_s, u"Not checked yet"_s, u"Aún sin comprobar"_s, u"Noch nicht geprüft"_s);
}

QString texteVerification(const Tessolin::VaviVaVidStore &store, Language langue)
{
    // Uses the default maintenant, the current date and time.
    return texteVerification(store.verificationEnCours(), store.etat().derniereVerification, langue);
}

std::optional<QString> attentePhare(bool verificationEnCours, const std::optional<QDateTime> &derniereVerification,
    Language langue, const QDateTime &maintenant)
{
    // Once a check has completed, the card stops waiting for good, even while a later check runs.
    if (derniereVerification)
        return std::nullopt;
    // With no last check, the text is either "Checking…" or "Not checked yet".
    return texteVerification(verificationEnCours, derniereVerification, langue, maintenant);
}

std::optional<QString> attentePhare(const Tessolin::VaviVaVidStore &store, Language langue)
{
    return attentePhare(store.verificationEnCours(), store.etat().derniereVerification, langue);
}

Laque::Teinte teinteFamille(FamilleApp famille)
{
    switch (famille) {
    case FamilleApp::appStore:
        return Laque::Teinte::appStore;
    case FamilleApp::homebrew:
        return Laque::Teinte::homebrew;
    case FamilleApp::sparkle:
    // Sparkle and Electron applications share one tint, since in both the application updates
    // itself.
    case FamilleApp::electron:
        return Laque::Teinte::lApp;
    case FamilleApp::microsoft:
        return Laque::Teinte::microsoft;
    case FamilleApp::gereeAilleurs:
    case FamilleApp::autre:
        break;
    }
    return Laque::Teinte::ailleurs;
}

namespace VersionsApp {

QString installee(const AppDuMac &app, StatutApp statut, const Tessolin::FormatVersions::Paire &versions)
{
    // Only when an update is shown does the installed version come from the formatted pair, so
    // that it lines up with the new version beside it.
    return statut == StatutApp::miseAJour ? versions.installee : app.version();
}

} // namespace VersionsApp

namespace NouvelleVersion {

Cellule cellule(const AppDuMac &app, StatutApp statut, const Tessolin::FormatVersions::Paire &versions,
    const std::optional<Tessolin::VersionProposee> &proposee, Language langue)
{
    switch (statut) {
    case StatutApp::aJour:
        // Up to date: green text, not bold, and an empty help, which means no help.
        return {choisir(langue, u"À jour"_s, u"Up to date"_s, u"Al día"_s, u"Aktuell"_s), Ton::Ok, false, QString()};
    case StatutApp::miseAJour:
        // The new version is both the bold accent text and its help, e.g. "2.1" for each.
        return {versions.nouvelle, Ton::Accent, true, versions.nouvelle};
    case StatutApp::inconnue: {
        const QString texte = choisir(
            langue, u"Version inconnue"_s, u"Unknown version"_s, u"Versión desconocida"_s, u"Version unbekannt"_s);
        QString aide = texte;
        // The App Store case is tested first, so an iPhone app whose copy the account's store does
        // not update gets the App Store help. With neither flag, the help repeats the text.
        if (app.storeNonGere) {
            aide = choisir(langue, u"L'App Store de ce compte ne propose pas les mises à jour de cette copie."_s,
                u"This account's App Store does not offer updates for this copy."_s,
                u"La App Store de esta cuenta no ofrece actualizaciones para esta copia."_s,
                u"Der App Store dieses Kontos bietet für diese Kopie keine Updates an."_s);
        } else if (app.appIPhone) {
            aide = choisir(langue,
                u"App iPhone/iPad : Apple ne dit pas si sa nouvelle version est proposée sur le Mac. "
                u"Regardez « Mises à jour » dans l'App Store."_s,
                u"iPhone/iPad app: Apple does not say whether its new version is offered on the Mac. "
                u"Check “Updates” in the App Store."_s,
                u"App de iPhone/iPad: Apple no indica si su nueva versión se ofrece en el Mac. "
                u"Consulte «Actualizaciones» en la App Store."_s,
                u"iPhone-/iPad-App: Apple gibt nicht an, ob die neue Version auf dem Mac angeboten wird. "
                u"Siehe „Updates“ im App Store."_s);
        }
        return {texte, Ton::Secondaire, false, aide};
    }
    case StatutApp::ignoree: {
        const QString format = choisir(langue, u"%1 ignorée"_s, u"%1 skipped"_s, u"%1 omitida"_s, u"%1 übersprungen"_s);
        // With no proposed version the placeholder is filled with an empty string, e.g. "
        // skipped"; with one, "2.1 skipped".
        const QString texte = format.arg(proposee ? proposee->affichage : QString());
        return {texte, Ton::Secondaire, false, texte};
    }
    case StatutApp::gereeAilleurs:
        break;
    }
    // gereeAilleurs leaves the switch and lands here, as does any value outside the listed cases.
    // The help names who updates it, e.g. "Managed elsewhere (Setapp)".
    const QString texte = titre(FamilleApp::gereeAilleurs, langue);
    return {texte, Ton::Secondaire, false, texte + u" ("_s + titreFamille(app, langue) + u')'};
}

} // namespace NouvelleVersion

namespace BoutonMettreAJour {

FormeAction::Valeur forme(bool enCours, StatutApp statut)
{
    // A running update always shows its progress, whatever the status.
    if (enCours)
        return FormeAction::Progression;
    switch (statut) {
    case StatutApp::miseAJour:
        return FormeAction::MettreAJour;
    case StatutApp::ignoree:
        return FormeAction::NePlusIgnorer;
    case StatutApp::gereeAilleurs:
        return FormeAction::Ouvrir;
    case StatutApp::aJour:
    case StatutApp::inconnue:
        break;
    }
    // Up to date and unknown statuses have no action.
    return FormeAction::Rien;
}

bool actif(FormeAction::Valeur forme, FamilleApp famille, bool occupe)
{
    // Only the Update button can wait; every other shape, Rien included, stays active.
    if (forme != FormeAction::MettreAJour)
        return true;
    // Disabled only when an installation runs and the family's rules mark it as handled by a tool,
    // e.g. occupe true and regles(famille).outil true gives false.
    return !(occupe && Tessolin::regles(famille).outil);
}

QString texte(FormeAction::Valeur forme, Language langue)
{
    switch (forme) {
    case FormeAction::Progression:
        return choisir(langue, u"Mise à jour…"_s, u"Updating…"_s, u"Actualizando…"_s, u"Wird aktualisiert …"_s);
    case FormeAction::MettreAJour:
        return choisir(langue, u"Mettre à jour"_s, u"Update"_s, u"Actualizar"_s, u"Aktualisieren"_s);
    case FormeAction::NePlusIgnorer:
        return choisir(langue, u"Ne plus ignorer"_s, u"Stop skipping"_s, u"Dejar de omitir"_s, u"Wieder anzeigen"_s);
    case FormeAction::Ouvrir:
        return choisir(langue, u"Ouvrir"_s, u"Open"_s, u"Abrir"_s, u"Öffnen"_s);
    case FormeAction::Rien:
        break;
    }
    return QString();
}

QString aide(FormeAction::Valeur forme, bool actif, const AppDuMac &app, Language langue)
{
    // An enabled Update button has no help; a waiting one explains why with the busy text.
    if (forme == FormeAction::MettreAJour && !actif)
        return texteOccupe(langue);
    if (forme == FormeAction::Ouvrir)
        return aideOuvrir(app, langue);
    return QString();
}

QString aideOuvrir(const AppDuMac &app, Language langue)
{
    // A Creative Cloud or Setapp application sends the user to its manager, named through
    // titreFamille, e.g. "Open Setapp".
    if (app.gestionnaire == Gestionnaire::creativeCloud || app.gestionnaire == Gestionnaire::setapp)
        return choisir(langue, u"Ouvrir %1"_s, u"Open %1"_s, u"Abrir %1"_s, u"%1 öffnen"_s)
            .arg(titreFamille(app, langue));
    return choisir(langue, u"Ouvrir l'app : elle se met à jour elle-même"_s, u"Open the app: it updates itself"_s,
        u"Abrir la app: se actualiza sola"_s, u"App öffnen: Sie aktualisiert sich selbst"_s);
}

QString texteIgnorer(Language langue)
{
    return choisir(langue, u"Ignorer cette version"_s, u"Skip this version"_s, u"Omitir esta versión"_s,
        u"Diese Version überspringen"_s);
}

QString libellePlusDActions(const QString &nom, Language langue)
{
    return choisir(langue, u"Plus d'actions pour %1"_s, u"More actions for %1"_s, u"Más acciones para %1"_s,
        u"Weitere Aktionen für %1"_s)
        .arg(nom);
}

QString nomAccessible(FormeAction::Valeur forme, const QString &nom, Language langue)
{
    switch (forme) {
    case FormeAction::MettreAJour:
        return choisir(langue, u"Mettre à jour %1"_s, u"Update %1"_s, u"Actualizar %1"_s, u"%1 aktualisieren"_s)
            .arg(nom);
    case FormeAction::NePlusIgnorer:
        return choisir(langue, u"Ne plus ignorer %1"_s, u"Stop skipping %1"_s, u"Dejar de omitir %1"_s,
            u"%1 wieder anzeigen"_s)
            .arg(nom);
    case FormeAction::Ouvrir:
        return choisir(langue, u"Ouvrir %1"_s, u"Open %1"_s, u"Abrir %1"_s, u"%1 öffnen"_s).arg(nom);
    // The progress text and the empty cell are not buttons, so they get no accessible name.
    case FormeAction::Progression:
    case FormeAction::Rien:
        break;
    }
    return QString();
}

} // namespace BoutonMettreAJour

namespace InterrupteurAuto {

FormeAuto::Valeur forme(EtatAuto etat)
{
    switch (etat) {
    case EtatAuto::actif:
    case EtatAuto::inactif:
        // Both on and off show the switch; its position is set apart, from the store's state or
        // from a change still being asked.
        return FormeAuto::Interrupteur;
    case EtatAuto::regleDansLApp:
        return FormeAuto::ReglageDansLApp;
    case EtatAuto::indisponible:
        break;
    }
    return FormeAuto::Rien;
}

QString titre()
{
    return u"Auto"_s;
}

QString nomAccessible(const QString &nom, Language langue)
{
    return choisir(langue, u"Auto pour %1"_s, u"Auto for %1"_s, u"Auto para %1"_s, u"Auto für %1"_s).arg(nom);
}

QString aide(Language langue)
{
    return choisir(langue, u"L'app se met à jour seule"_s, u"The app updates itself"_s, u"La app se actualiza sola"_s,
        u"Die App aktualisiert sich selbst"_s);
}

QString texteReglageDansLApp(Language langue)
{
    return choisir(
        langue, u"Réglé dans l'app"_s, u"Set in the app"_s, u"Se ajusta en la app"_s, u"In der App eingestellt"_s);
}

} // namespace InterrupteurAuto

QString cleTriAuto(EtatAuto etat)
{
    // The Auto state's integer value, in decimal.
    return QString::number(static_cast<int>(etat));
}

QString cleTriAction(StatutApp statut)
{
    switch (statut) {
    case StatutApp::miseAJour:
        // Single digits, so text order matches rank order: updates first, then unknown, skipped,
        // managed elsewhere, and up to date last.
        return u"0"_s;
    case StatutApp::inconnue:
        return u"1"_s;
    case StatutApp::ignoree:
        return u"2"_s;
    case StatutApp::gereeAilleurs:
        return u"3"_s;
    case StatutApp::aJour:
        break;
    }
    return u"4"_s;
}

} // namespace Ilvaren
