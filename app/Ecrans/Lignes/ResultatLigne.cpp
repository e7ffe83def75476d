/*
 * Turns an update action's result into what an application row shows: a message in the interface
 * language, a symbol name, a tone, the button that follows and its label, and the pause text. The
 * wording of the "opened" and "app open" cases depends on the application's family, so one case
 * reads differently for App Store, Sparkle, Microsoft, Electron or other applications.
 * commandeCopiable accepts a password case's text only when it rebuilds exactly into an upgrade
 * command, and copier puts only such a text on the clipboard. sansCoupureDansLesMots joins words
 * so that a line breaks only at spaces.
 */
#include "ResultatLigne.h"

#include "Actions/ActionsMiseAJour.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;
using Tessolin::AppDuMac;
using Tessolin::FamilleApp;
using Tessolin::Gestionnaire;
using Tessolin::ResultatAction;
using Cas = Tessolin::ResultatAction::Cas;

namespace Ilvaren::ResultatLigne {

namespace {

// The "opened" text, chosen by the family: each named family gets its own wording, and everything
// that breaks out of the switch gets the generic "use its own updater" text.
QString texteOuvert(const AppDuMac &app, Language langue)
{
    switch (app.famille()) {
    case FamilleApp::appStore:
        return choisir(langue, u"Mac App Store ouvert : cliquez « Mettre à jour » sur la page de l'app"_s,
            u"Mac App Store opened: click “Update” on the app's page"_s,
            u"Mac App Store abierta: pulse «Actualizar» en la página de la app"_s,
            u"Mac App Store geöffnet: auf der App-Seite „Aktualisieren“ klicken"_s);
    case FamilleApp::sparkle:
        return choisir(langue, u"App ouverte : si rien ne s'affiche, menu de l'app › Rechercher les mises à jour"_s,
            u"App opened: if nothing shows up, app menu › Check for Updates"_s,
            u"App abierta: si no aparece nada, menú de la app › Buscar actualizaciones"_s,
            u"App geöffnet: falls nichts erscheint, App-Menü › Nach Updates suchen"_s);
    case FamilleApp::microsoft:
        return choisir(langue, u"Microsoft AutoUpdate ouvert : la mise à jour se fait là"_s,
            u"Microsoft AutoUpdate opened: update from there"_s,
            u"Microsoft AutoUpdate abierto: actualice desde allí"_s,
            u"Microsoft AutoUpdate geöffnet: dort aktualisieren"_s);
    case FamilleApp::electron:
        return choisir(langue, u"App ouverte : elle se met à jour seule, ou par son menu"_s,
            u"App opened: it updates itself, or from its menu"_s, u"App abierta: se actualiza sola o desde su menú"_s,
            u"App geöffnet: Sie aktualisiert sich selbst oder über ihr Menü"_s);
    case FamilleApp::gereeAilleurs:
        // Only Creative Cloud and Setapp are named, through titreFamille; any other manager
        // elsewhere breaks out to the generic text, like homebrew and autre.
        if (app.gestionnaire == Gestionnaire::creativeCloud || app.gestionnaire == Gestionnaire::setapp)
            return choisir(langue, u"%1 ouvert : la mise à jour se fait là"_s, u"%1 opened: update from there"_s,
                u"%1 abierto: actualice desde allí"_s, u"%1 geöffnet: dort aktualisieren"_s)
                .arg(titreFamille(app, langue));
        break;
    case FamilleApp::homebrew:
    case FamilleApp::autre:
        break;
    }
    return choisir(langue, u"App ouverte : utilisez son propre outil de mise à jour"_s,
        u"App opened: use its own updater"_s, u"App abierta: use su propia herramienta de actualización"_s,
        u"App geöffnet: das eigene Update-Werkzeug verwenden"_s);
}

QString texteAppOuverte(const AppDuMac &app, Language langue)
{
    // Sparkle and Electron apps in front are pointed to their menu's update check; every other
    // family is told to quit the app and try again.
    if (app.famille() == FamilleApp::sparkle || app.famille() == FamilleApp::electron)
        return choisir(langue, u"L'app est devant : menu de l'app › Rechercher les mises à jour"_s,
            u"The app is in front: app menu › Check for Updates"_s,
            u"La app está delante: menú de la app › Buscar actualizaciones"_s,
            u"Die App ist im Vordergrund: App-Menü › Nach Updates suchen"_s);
    return choisir(langue, u"L'app, ou une app liée, est ouverte : quittez-la, puis recommencez"_s,
        u"The app, or a related app, is open: quit it, then try again"_s,
        u"La app, o una app relacionada, está abierta: ciérrela y vuelva a intentarlo"_s,
        u"Die App oder eine zugehörige App ist geöffnet: beenden und erneut versuchen"_s);
}

// The case's own text after the format's colon, or the bare text when it carries none.
QString avecTexte(const QString &seul, const QString &format, const QString &texte)
{
    // Example: an empty texte gives "Failed"; "disk full" with "Failed: %1" gives "Failed: disk
    // full".
    return texte.isEmpty() ? seul : format.arg(texte);
}

} // namespace

QString texte(const ResultatAction &resultat, const AppDuMac &app, Language langue)
{
    // One case per branch; occupe breaks out to texteOccupe at the end, which also answers for any
    // value the switch does not name.
    switch (resultat.cas()) {
    case Cas::fait:
        return choisir(langue, u"Mis à jour"_s, u"Updated"_s, u"Actualizada"_s, u"Aktualisiert"_s);
    case Cas::ouvert:
        return texteOuvert(app, langue);
    case Cas::appOuverte:
        return texteAppOuverte(app, langue);
    case Cas::motDePasse:
        // The command is the result's own text, put in whole; commandeCopiable decides separately
        // whether the Copy button may take it.
        return choisir(langue, u"Homebrew demande le mot de passe administrateur, à lancer dans le Terminal : %1"_s,
            u"Homebrew needs the administrator password; run in Terminal: %1"_s,
            u"Homebrew pide la contraseña de administrador; ejecute en Terminal: %1"_s,
            u"Homebrew braucht das Administratorpasswort; im Terminal ausführen: %1"_s)
            .arg(resultat.texte());
    case Cas::echec:
    // A network failure reads the same as any failure; only the detail text, when there is one,
    // tells them apart.
    case Cas::echecReseau:
        return avecTexte(choisir(langue, u"Échec"_s, u"Failed"_s, u"Error"_s, u"Fehlgeschlagen"_s),
            choisir(langue, u"Échec : %1"_s, u"Failed: %1"_s, u"Error: %1"_s, u"Fehlgeschlagen: %1"_s),
            resultat.texte());
    case Cas::brewIntrouvable:
        return choisir(langue, u"Échec : Homebrew (brew) est introuvable"_s, u"Failed: Homebrew (brew) not found"_s,
            u"Error: no se encuentra Homebrew (brew)"_s, u"Fehlgeschlagen: Homebrew (brew) nicht gefunden"_s);
    case Cas::microsoftIntrouvable:
        return choisir(langue, u"Échec : Microsoft AutoUpdate est introuvable"_s,
            u"Failed: Microsoft AutoUpdate not found"_s, u"Error: no se encuentra Microsoft AutoUpdate"_s,
            u"Fehlgeschlagen: Microsoft AutoUpdate nicht gefunden"_s);
    case Cas::delaiDepasse:
        return choisir(langue, u"Échec : délai dépassé"_s, u"Failed: timed out"_s, u"Error: tiempo agotado"_s,
            u"Fehlgeschlagen: Zeitüberschreitung"_s);
    case Cas::rienInstalle:
        // Microsoft AutoUpdate gets a fixed text without detail; every other family is worded as
        // Homebrew, with the result's detail when it carries one.
        if (app.famille() == FamilleApp::microsoft)
            return choisir(langue, u"Microsoft AutoUpdate n'a rien installé"_s,
                u"Microsoft AutoUpdate installed nothing"_s, u"Microsoft AutoUpdate no instaló nada"_s,
                u"Microsoft AutoUpdate hat nichts installiert"_s);
        return avecTexte(choisir(langue, u"Homebrew n'a rien installé"_s, u"Homebrew installed nothing"_s,
                             u"Homebrew no instaló nada"_s, u"Homebrew hat nichts installiert"_s),
            choisir(langue, u"Homebrew n'a rien installé : %1"_s, u"Homebrew installed nothing: %1"_s,
                u"Homebrew no instaló nada: %1"_s, u"Homebrew hat nichts installiert: %1"_s),
            resultat.texte());
    case Cas::gestionDesApps:
        return choisir(langue,
            u"macOS refuse la modification de cette app : autorisez Ilvaren dans Réglages Système › "
            u"Confidentialité et sécurité › Gestion des apps, puis recommencez"_s,
            u"macOS refused to modify this app: allow Ilvaren in System Settings › Privacy & Security › "
            u"App Management, then try again"_s,
            u"macOS rechazó modificar esta app: autorice a Ilvaren en Ajustes del Sistema › Privacidad y "
            u"seguridad › Gestión de apps y vuelva a intentarlo"_s,
            u"macOS hat die Änderung dieser App verweigert: Ilvaren in Systemeinstellungen › Datenschutz & "
            u"Sicherheit › App-Verwaltung erlauben, dann erneut versuchen"_s);
    case Cas::occupe:
        break;
    }
    return texteOccupe(langue);
}

QString texteDate(const QString &message, const QDateTime &date, Language langue, QDate aujourdHui)
{
    // Example: "Updated" and a result's date give "Updated · " followed by the date or time as
    // admHeureOuDate writes it for that language and that today.
    return message + u" · "_s + admHeureOuDate(date, langue, aujourdHui);
}

QString symbole(Cas cas)
{
    // The six failure cases break out to the warning triangle returned after the switch.
    switch (cas) {
    case Cas::fait:
        return u"checkmark.circle.fill"_s;
    case Cas::ouvert:
    case Cas::appOuverte:
        return u"arrow.up.forward.app"_s;
    case Cas::motDePasse:
        return u"terminal"_s;
    case Cas::gestionDesApps:
        return u"lock.shield"_s;
    case Cas::occupe:
        return u"hourglass"_s;
    case Cas::echec:
    case Cas::echecReseau:
    case Cas::rienInstalle:
    case Cas::brewIntrouvable:
    case Cas::microsoftIntrouvable:
    case Cas::delaiDepasse:
        break;
    }
    return u"exclamationmark.triangle.fill"_s;
}

Ton::Valeur ton(Cas cas)
{
    // fait alone is Ok; the two opened cases are Accent; cases that ask something of the user, or
    // found nothing done, are Alerte; the rest are Erreur.
    switch (cas) {
    case Cas::fait:
        return Ton::Ok;
    case Cas::ouvert:
    case Cas::appOuverte:
        return Ton::Accent;
    case Cas::motDePasse:
    case Cas::rienInstalle:
    case Cas::gestionDesApps:
    case Cas::occupe:
        return Ton::Alerte;
    case Cas::echec:
    case Cas::echecReseau:
    case Cas::brewIntrouvable:
    case Cas::microsoftIntrouvable:
    case Cas::delaiDepasse:
        break;
    }
    return Ton::Erreur;
}

BoutonResultat::Valeur bouton(Cas cas)
{
    // Only two cases carry a button: a password refusal offers to copy its command, an App
    // Management refusal offers System Settings.
    if (cas == Cas::motDePasse)
        return BoutonResultat::Copier;
    if (cas == Cas::gestionDesApps)
        return BoutonResultat::OuvrirReglages;
    return BoutonResultat::Aucun;
}

QString texteBouton(BoutonResultat::Valeur bouton, Language langue)
{
    // Aucun, or any other value, gives an empty label.
    switch (bouton) {
    case BoutonResultat::Copier:
        return choisir(langue, u"Copier"_s, u"Copy"_s, u"Copiar"_s, u"Kopieren"_s);
    case BoutonResultat::OuvrirReglages:
        return choisir(
            langue, u"Ouvrir les réglages"_s, u"Open settings"_s, u"Abrir ajustes"_s, u"Einstellungen öffnen"_s);
    case BoutonResultat::Aucun:
        break;
    }
    return QString();
}

QString textePause(Language langue)
{
    return choisir(langue, u"Auto en pause jusqu'à la prochaine version"_s, u"Auto paused until the next version"_s,
        u"Auto en pausa hasta la próxima versión"_s, u"Auto pausiert bis zur nächsten Version"_s);
}

std::optional<QString> commandeCopiable(const ResultatAction &resultat)
{
    // Only the password case carries a command to copy.
    if (resultat.cas() != Cas::motDePasse)
        return std::nullopt;
    const QString &commande = resultat.texte();
    // The command built with an empty token is taken as the fixed prefix every upgrade command
    // starts with.
    const QString prefixe = Tessolin::ActionsMiseAJour::commandeUpgrade(QString());
    if (!commande.startsWith(prefixe))
        return std::nullopt;
    // What follows the prefix must be an acceptable cask token and must rebuild exactly the same
    // command; a text with anything else around the token fails the comparison and gives nullopt,
    // so the clipboard only ever gets a command of the form commandeUpgrade builds.
    const QString token = commande.sliced(prefixe.size());
    if (!Tessolin::ActionsMiseAJour::tokenCaskAcceptable(token)
        || Tessolin::ActionsMiseAJour::commandeUpgrade(token) != commande)
        return std::nullopt;
    return commande;
}

bool copier(const ResultatAction &resultat)
{
    const auto commande = commandeCopiable(resultat);
    // Returns false without touching the clipboard when the result has no command to copy.
    if (!commande)
        return false;
    QClipboard *pressePapiers = QGuiApplication::clipboard();
    pressePapiers->clear();
    pressePapiers->setText(*commande);
    return true;
}

// Walks the line-break opportunities of the text; an opportunity with a space on either side is
// left as it is, and every other one gets U+2060 (word joiner) so that the layout cannot break
// there. Example: "foo-bar" has an opportunity after the hyphen and becomes "foo-", U+2060, "bar".
// The reserve allows one joiner per eight characters.
QString sansCoupureDansLesMots(const QString &texte)
{
    QString tenu;
    tenu.reserve(texte.size() + texte.size() / 8);
    QTextBoundaryFinder coupures(QTextBoundaryFinder::Line, texte);
    qsizetype debut = 0;
    // The loop ends at the text's final boundary (position equal to its size) or when no boundary
    // is left; on an empty text none passes and the result is empty.
    for (qsizetype position = coupures.toNextBoundary(); position > 0 && position < texte.size();
         position = coupures.toNextBoundary()) {
        if (texte.at(position - 1).isSpace() || texte.at(position).isSpace())
            continue;
        tenu.append(QStringView(texte).sliced(debut, position - debut));
        tenu.append(QChar(0x2060));
        debut = position;
    }
    // The tail after the last joiner, or the whole text when none was added.
    tenu.append(QStringView(texte).sliced(debut));
    return tenu;
}

} // namespace Ilvaren::ResultatLigne
