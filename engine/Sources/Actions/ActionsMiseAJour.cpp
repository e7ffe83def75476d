/*
 * Carries out the update of one application according to its family. It may open its App Store
 * page, run the Homebrew cask upgrade or the Microsoft installer, ask a Sparkle app to check, or
 * open the bundle, its manager or Microsoft AutoUpdate. The tools, the opener, the process survey
 * and the version re-reader are replaceable members set in the constructor. The entry point
 * without a survey first takes one off the main thread and then the family decides. Tool runs are
 * journaled, failed output is sorted into password, app-management, network or plain failures, and
 * success is judged by re-reading the installed version.
 */
#include "Actions/ActionsMiseAJour.h"

#include "Installees/ComparateurVersions.h"
#include "Installees/Inventaire.h"
#include "Plateforme/Environnement.h"
#include "Plateforme/Textes.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QElapsedTimer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Only the last 4000 UTF-16 units of a tool's output reach the journal.
constexpr qsizetype sortieJournaliseeMax = 4000;

// Letters and digits of ASCII only, and at least one, so the id handed to the installer carries no
// space, option sign or path.
bool identifiantMicrosoftAcceptable(QStringView id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')))
            return false;
    }
    return true;
}

// Besides LF and CR, vertical tab, form feed, NEL and the Unicode line and paragraph separators
// also end a line.
bool finDeLigne(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

// The lines of a text, empty ones left out; a CR LF pair gives no empty line in between,
// since empty lines go anyway.
QList<QStringView> lignes(QStringView texte)
{
    QList<QStringView> resultat;
    qsizetype debut = 0;
    // i runs up to the size inclusive, so a last line with no terminator is still emitted.
    for (qsizetype i = 0; i <= texte.size(); ++i) {
        if (i == texte.size() || finDeLigne(texte.at(i))) {
            // Consecutive breaks leave i equal to debut and add nothing: "a\r\nb" gives "a" and
            // "b".
            if (i > debut)
                resultat.append(texte.sliced(debut, i - debut));
            debut = i + 1;
        }
    }
    return resultat;
}

// The end of a command's output for the journal, never starting in the middle of a pair of
// surrogates.
QString finDeSortie(const QString &texte)
{
    if (texte.size() <= sortieJournaliseeMax)
        return texte;
    // If the first kept unit is a low surrogate, its high half was cut off; dropping it leaves
    // 3999 units.
    QStringView fin = QStringView(texte).last(sortieJournaliseeMax);
    if (fin.front().isLowSurrogate())
        fin = fin.sliced(1);
    return fin.toString();
}

// Keeps the start of the text: when the last kept unit is a high surrogate, it goes too, giving
// texteResultatMax - 1 units.
QString texteBorne(const QString &texte)
{
    if (texte.size() <= ActionsMiseAJour::texteResultatMax)
        return texte;
    qsizetype longueur = ActionsMiseAJour::texteResultatMax;
    if (texte.at(longueur - 1).isHighSurrogate())
        --longueur;
    return texte.first(longueur);
}

// The line of a tool's return, followed by the end of its output.
void journaliserRetour(const JournalVaviVaVid &journal, const QString &commande, const SortieCommande &sortie)
{
    journal.ecrireAvecSortie(commande + u" : code "_s + QString::number(sortie.code), finDeSortie(sortie.texte));
}

// The tool did not run, or was stopped before its end. A run stopped on request (the
// application was leaving) is told as one stopped at its limit: the same stop, and the same
// new attempt after the next check, where a failure would pause the automatic updates.
std::optional<ResultatAction> issueAnormale(const SortieCommande &sortie, const ResultatAction &introuvable)
{
    // Only a normal end returns nullopt, which sends the caller on to the exit code.
    switch (sortie.issue) {
    case SortieCommande::Issue::introuvable:
        return introuvable;
    case SortieCommande::Issue::delaiDepasse:
    case SortieCommande::Issue::interrompue:
        return ResultatAction::delaiDepasse();
    case SortieCommande::Issue::normale:
        break;
    }
    return std::nullopt;
}

// The shown line is the last non-blank one, but the network test reads the whole output.
ResultatAction echecDeCommande(const QString &texte)
{
    const QString ligne = texteBorne(ActionsMiseAJour::derniereLigne(texte));
    return ActionsMiseAJour::panneDeReseau(texte) ? ResultatAction::echecReseau(ligne) : ResultatAction::echec(ligne);
}

// After a run that ended well: the re-read version reached the proposal, or, when the two
// cannot be compared, the version or the build moved.
bool aAvance(const AppDuMac &app, const ActionsMiseAJour::Version &relue,
             std::optional<ComparateurVersions::Resultat> verdict)
{
    // With a verdict, equal or newer counts as done; only an older re-read version fails.
    if (verdict)
        return *verdict != ComparateurVersions::Resultat::plusAncienne;
    return relue.first != app.version() || relue.second != app.build();
}

// Gives nullopt when no re-reader is set; otherwise the re-read runs on Qt's global pool with its
// own copy of the app.
QCoro::Task<std::optional<ActionsMiseAJour::Version>>
relireHorsDuFilPrincipal(std::function<std::optional<ActionsMiseAJour::Version>(const AppDuMac &)> relire, AppDuMac app)
{
    if (!relire)
        co_return std::nullopt;
    co_return co_await QtConcurrent::run([relire = std::move(relire), app = std::move(app)] { return relire(app); });
}

// Everything after the last "/", a trailing one aside.
QString dernierComposant(QString chemin)
{
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    return chemin.sliced(chemin.lastIndexOf(u'/') + 1);
}

} // namespace

// Defaults: real Brew and Microsoft executors, look-ups in the default folders, the journal in the
// temp folder, and no bringing forward while under test.
ActionsMiseAJour::ActionsMiseAJour()
    : brew(std::make_shared<BrewReel>())
    , microsoft(std::make_shared<MicrosoftReel>())
    , trouverApp([](const QString &identifiant) {
        return Inventaire::trouverApp(identifiant, Inventaire::dossiersParDefaut());
    })
    , journal{QDir(QDir::tempPath()).filePath(u"Tessolin-journal.log"_s)}
    , versionInstallee([](const AppDuMac &app) {
        return Inventaire::versionApresBrew(app.chemin(), app.cask(), Inventaire::caskroomsParDefaut());
    })
    , ouvrir([](const QString &adresse) { Plateforme::ouvrir(adresse); })
    , releverEnCours([] { return Plateforme::ReleveEnCours(Plateforme::applicationsEnCours()); })
    , mettreDevant([](const Plateforme::AppEnCours &app) {
        if (!Plateforme::sousTest())
            Plateforme::activer(app);
    })
{
}

QString ActionsMiseAJour::pageMisesAJourStore()
{
    return u"macappstore://showUpdatesPage"_s;
}

// An app counts as open when the survey matches its identifier or its path.
std::optional<Plateforme::AppEnCours> ActionsMiseAJour::applicationOuverte(const AppDuMac &app,
                                                                          const Plateforme::ReleveEnCours &enCours)
{
    return enCours.trouver(app.identifiant(), app.chemin());
}

QCoro::Task<Plateforme::ReleveEnCours> ActionsMiseAJour::relever() const
{
    // The callable is copied before the suspension, so the pool task does not read it through
    // this.
    const auto releve = releverEnCours;
    if (!releve)
        co_return Plateforme::ReleveEnCours();
    co_return co_await QtConcurrent::run([releve] { return releve(); });
}

QCoro::Task<ResultatAction> ActionsMiseAJour::mettreAJour(AppDuMac app, std::optional<VersionProposee> proposee) const
{
    // Everything after the survey runs on this copy, so nothing after the suspension reads through
    // this.
    const ActionsMiseAJour copie = *this;
    Plateforme::ReleveEnCours enCours = co_await copie.relever();
    co_return co_await copie.mettreAJour(std::move(app), std::move(proposee), std::move(enCours));
}

QCoro::Task<ResultatAction> ActionsMiseAJour::mettreAJour(AppDuMac app, std::optional<VersionProposee> proposee,
                                                          Plateforme::ReleveEnCours enCours) const
{
    // Computed once for the Sparkle, Electron and other families, which open the bundle itself.
    const QString paquet = Plateforme::adresseFichier(app.chemin());
    const std::optional<Plateforme::AppEnCours> ouverte = applicationOuverte(app, enCours);
    switch (app.famille()) {
    case FamilleApp::appStore: {
        // Without a track id no page can be built; the failure carries no text.
        if (!proposee || !proposee->trackId)
            co_return ResultatAction::echec(QString());
        const QString page =
            u"macappstore://"_s + hotes.webAppStore + u"/app/id"_s + QString::number(*proposee->trackId);
        // A page address that the platform would not open is refused before anything is journaled.
        if (!Plateforme::argumentsOuverture(page))
            co_return ResultatAction::echec(QString());
        journal.ecrire(u"Store "_s + app.identifiant() + u" : page ouverte"_s);
        ouvrir(page);
        co_return ResultatAction::ouvert();
    }
    case FamilleApp::homebrew:
        // An app with no cask cannot be upgraded; an open app is left alone and brew never runs.
        if (!app.cask())
            co_return ResultatAction::echec(QString());
        if (ouverte)
            co_return ResultatAction::appOuverte();
        co_return co_await upgrade(app, *app.cask(), std::move(proposee));
    case FamilleApp::sparkle: {
        // An open Sparkle app is only brought forward, since the request below is made with the
        // app closed and is followed by launching it.
        if (ouverte) {
            mettreDevant(*ouverte);
            co_return ResultatAction::appOuverte();
        }
        // Copied before the suspension so the rest does not depend on this.
        const JournalVaviVaVid journalDeLAction = journal;
        const auto ouvrirPaquet = ouvrir;
        // The request is written on ReglageSparkle's own pool, then the bundle is opened so the
        // app can act on it.
        co_await QtConcurrent::run(ReglageSparkle::ecritures(),
                                   [reglage = sparkle, app] { reglage.demanderVerification(app); });
        journalDeLAction.ecrire(u"Sparkle "_s + app.identifiant() + u" : vérification demandée, app ouverte"_s);
        ouvrirPaquet(paquet);
        co_return ResultatAction::ouvert();
    }
    case FamilleApp::microsoft:
        if (!app.microsoftID())
            co_return ResultatAction::echec(QString());
        // A closed app is installed through the Microsoft tool; an open one gets Microsoft
        // AutoUpdate opened instead, if the tool is there.
        if (!ouverte)
            co_return co_await installerMicrosoft(app, *app.microsoftID(), std::move(proposee));
        if (!microsoft->disponible())
            co_return ResultatAction::microsoftIntrouvable();
        journal.ecrire(u"Microsoft "_s + app.identifiant() + u" : app ouverte, Microsoft AutoUpdate ouvert"_s);
        ouvrir(Plateforme::adresseFichier(microsoft->autoUpdate()));
        co_return ResultatAction::ouvert();
    case FamilleApp::electron:
        if (ouverte) {
            mettreDevant(*ouverte);
            co_return ResultatAction::appOuverte();
        }
        journal.ecrire(u"Electron "_s + app.identifiant() + u" : app lancée"_s);
        ouvrir(paquet);
        co_return ResultatAction::ouvert();
    case FamilleApp::gereeAilleurs: {
        std::optional<QString> gestionnaire;
        // Only Creative Cloud and Setapp have a manager to look for; any other gets its own bundle
        // opened.
        if (app.gestionnaire == Gestionnaire::creativeCloud)
            gestionnaire = Gestionnaires::creativeCloud.toString();
        else if (app.gestionnaire == Gestionnaire::setapp)
            gestionnaire = Gestionnaires::setapp.toString();
        std::optional<QString> cible;
        const JournalVaviVaVid journalDeLAction = journal;
        const auto ouvrirCible = ouvrir;
        if (gestionnaire) {
            // The look-up reads the bundles of the application folders.
            cible = co_await QtConcurrent::run(
                [trouver = trouverApp, id = *gestionnaire] { return trouver ? trouver(id) : std::nullopt; });
        }
        // When the manager is not found, or none applies, the app's own path is opened.
        const QString chemin = cible.value_or(app.chemin());
        journalDeLAction.ecrire(app.nom() + u" : gérée ailleurs, "_s + dernierComposant(chemin) + u" ouvert"_s);
        ouvrirCible(Plateforme::adresseFichier(chemin));
        co_return ResultatAction::ouvert();
    }
    case FamilleApp::autre:
        ouvrir(paquet);
        co_return ResultatAction::ouvert();
    }
    // Reached only for a family value outside the cases above.
    co_return ResultatAction::echec(QString());
}

// What a cask token looks like. Anything else could slip an option into the tool's command
// line, or a path the tool would read a cask from ("..", "x.rb"): tokens come from the names of
// folders and links on disk.
bool ActionsMiseAJour::tokenCaskAcceptable(QStringView token)
{
    // "-x", ".", "a..b" and "foo.rb" fail here; "Foo" fails below on its capital, while
    // "font-foo@2" passes.
    if (token.isEmpty() || token.startsWith(u'-') || token == u"." || token.contains(u"..") || token.endsWith(u".rb"))
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool permis = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'@' || u == u'.'
            || u == u'_' || u == u'+' || u == u'-';
        if (!permis)
            return false;
    }
    return true;
}

QStringList ActionsMiseAJour::argumentsUpgrade(const QString &cask)
{
    return {u"upgrade"_s, u"--cask"_s, u"--greedy"_s, cask};
}

// The journal form of the same command, also the text shown when a password is needed.
QString ActionsMiseAJour::commandeUpgrade(const QString &cask)
{
    return u"brew "_s + argumentsUpgrade(cask).join(u' ');
}

QCoro::Task<ResultatAction> ActionsMiseAJour::upgrade(AppDuMac app, QString cask,
                                                      std::optional<VersionProposee> proposee) const
{
    // The token is checked before anything is journaled or run.
    if (!tokenCaskAcceptable(cask))
        co_return ResultatAction::echec(QString());
    const std::shared_ptr<ExecuteurBrew> outil = brew;
    const JournalVaviVaVid journalDeLAction = journal;
    const auto relire = versionInstallee;

    const QStringList arguments = argumentsUpgrade(cask);
    const QString commande = commandeUpgrade(cask);
    journalDeLAction.ecrire(commande + u" : lancé"_s);
    const SortieCommande sortie = co_await outil->lancer(arguments);
    journaliserRetour(journalDeLAction, commande, sortie);

    // A missing tool, a timeout or an interruption is reported before the exit code is looked at.
    if (const auto interrompue = issueAnormale(sortie, ResultatAction::brewIntrouvable()))
        co_return *interrompue;
    if (sortie.code != 0) {
        // The password and app-management tests run before the generic failure, which would hide
        // them.
        if (demandeMotDePasse(sortie.texte))
            co_return ResultatAction::motDePasse(commande);
        if (refusDeGestionDesApps(sortie.texte))
            co_return ResultatAction::gestionDesApps();
        co_return echecDeCommande(sortie.texte);
    }

    // The version is re-read only after a zero exit code.
    const std::optional<Version> relue = co_await relireHorsDuFilPrincipal(relire, app);
    std::optional<ComparateurVersions::Resultat> verdict;
    if (relue && proposee)
        verdict = ComparateurVersions::comparerAuCatalogue(relue->first, relue->second, proposee->version);
    if (relue && aAvance(app, *relue, verdict))
        co_return ResultatAction::fait();
    // A clean exit that moved nothing is reported with the first Warning line of the output.
    co_return ResultatAction::rienInstalle(texteBorne(ligneAvertissement(sortie.texte)));
}

QCoro::Task<ResultatAction> ActionsMiseAJour::installerMicrosoft(AppDuMac app, QString id,
                                                                 std::optional<VersionProposee> proposee) const
{
    // The id is checked before the tool runs.
    if (!identifiantMicrosoftAcceptable(id))
        co_return ResultatAction::echec(QString());
    const std::shared_ptr<ExecuteurMicrosoft> outil = microsoft;
    const JournalVaviVaVid journalDeLAction = journal;
    const auto relire = versionInstallee;

    const QString commande = u"msupdate --install --apps "_s + id;
    journalDeLAction.ecrire(commande + u" : lancé"_s);
    QElapsedTimer chrono;
    chrono.start();
    const SortieCommande sortie = co_await outil->installer(id);
    const double secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
    journaliserRetour(journalDeLAction, commande, sortie);

    // Unlike for brew, the re-read comes before the exit is judged, so the timing line is
    // journaled even for a failed run.
    const std::optional<Version> relue = co_await relireHorsDuFilPrincipal(relire, app);
    journalDeLAction.ecrire(commande + u" : a rendu la main après "_s + texteSecondes(secondes)
                            + u" s ; build relu aussitôt : "_s + (relue ? relue->second : u"illisible"_s)
                            + u" (avant : "_s + app.build() + u", proposé : "_s
                            + (proposee ? proposee->version : u"inconnu"_s) + u')');

    if (const auto interrompue = issueAnormale(sortie, ResultatAction::microsoftIntrouvable()))
        co_return *interrompue;
    if (sortie.code != 0)
        co_return echecDeCommande(sortie.texte);

    std::optional<ComparateurVersions::Resultat> verdict;
    if (relue && proposee)
        verdict = ComparateurVersions::comparer(relue->second, proposee->version);
    if (relue && aAvance(app, *relue, verdict))
        co_return ResultatAction::fait();
    // A clean exit that installed nothing is shown with the last non-blank line of the output.
    co_return ResultatAction::rienInstalle(texteBorne(derniereLigne(sortie.texte)));
}

void ActionsMiseAJour::ouvrirMisesAJourStore() const
{
    journal.ecrire(u"Store : page Mises à jour ouverte"_s);
    ouvrir(pageMisesAJourStore());
}

bool ActionsMiseAJour::demandeMotDePasse(QStringView texte)
{
    const QString bas = texte.toString().toLower();
    // Case-insensitive: "sudo: a terminal is required to read the password" matches; "password"
    // without "sudo" does not.
    return bas.contains(u"sudo")
        && (bas.contains(u"password") || bas.contains(u"terminal is required") || bas.contains(u"mot de passe"));
}

bool ActionsMiseAJour::refusDeGestionDesApps(QStringView texte)
{
    const QString bas = texte.toString().toLower();
    // Either phrase alone is enough for app management; "operation not permitted" counts only with
    // a path under /applications/.
    return bas.contains(u"app management")
        || (bas.contains(u"operation not permitted") && bas.contains(u"/applications/"));
}

bool ActionsMiseAJour::panneDeReseau(QStringView texte)
{
    const QString bas = texte.toString().toLower();
    // Matched case-insensitively anywhere in the output; "curl: (" is the start of curl's error
    // lines.
    return bas.contains(u"failed to download") || bas.contains(u"download failed") || bas.contains(u"curl: (");
}

QString ActionsMiseAJour::derniereLigne(QStringView texte)
{
    const QList<QStringView> toutes = lignes(texte);
    for (auto it = toutes.crbegin(); it != toutes.crend(); ++it) {
        // Lines are trimmed of spaces and tabs only, so a line of other blanks still counts; an
        // all-blank text gives an empty string.
        const QStringView ligne = Plateforme::rognerEspacesEtTabulations(*it);
        if (!ligne.isEmpty())
            return ligne.toString();
    }
    return {};
}

QString ActionsMiseAJour::ligneAvertissement(QStringView texte)
{
    const QList<QStringView> toutes = lignes(texte);
    for (const QStringView brute : toutes) {
        const QStringView ligne = Plateforme::rognerEspacesEtTabulations(brute);
        // The first match wins, and the prefix is case-sensitive.
        if (ligne.startsWith(u"Warning:"))
            return ligne.toString();
    }
    return {};
}

QString ActionsMiseAJour::texteSecondes(double secondes)
{
    // One decimal: 12.345 gives "12.3".
    return QString::number(secondes, 'f', 1);
}

} // namespace Tessolin
