/*
 * Reads and writes Sparkle updater keys in other applications' preference domains.
 * StockageCFPreferences turns a domain into a property-list path under the home folder, once
 * domaineAcceptable has vetted the domain, and passes the file work to FichierPreferences, which
 * rewrites one key and keeps the rest. ReglageSparkle sits on top of a StockageReglages. etat and
 * poser check possible first, while demanderVerification checks only the container. Its lire takes
 * the stored value, else parDefaut (the bundle's Info.plist unless replaced), else no. ecritures
 * supplies the single-thread pool on which those writes are meant to run.
 */
#include "Actions/ReglageSparkle.h"

#include "Plateforme/Booleen.h"
#include "Plateforme/EcritureAtomique.h"
#include "Plateforme/Environnement.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/ListePropriete.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QThreadPool>
#include <QTimeZone>

#include <array>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

const QString cleVerificationsAuto = u"SUEnableAutomaticChecks"_s;
const QString cleMiseAJourAuto = u"SUAutomaticallyUpdate"_s;
const QString cleDerniereVerification = u"SULastCheckTime"_s;

} // namespace

bool domaineAcceptable(QStringView domaine)
{
    // "." and ".." are made only of permitted characters, yet as a container name they would name
    // the containers folder itself or its parent, so they are refused by name.
    if (domaine.isEmpty() || domaine == u"." || domaine == u"..")
        return false;
    // The check goes one UTF-16 unit at a time, so any non-ASCII character fails. For example,
    // "com.example.App" passes and "com/example" fails at the slash.
    for (QChar c : domaine) {
        const char16_t u = c.unicode();
        const bool permis = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'-' || u == u'_';
        if (!permis)
            return false;
    }
    return true;
}

QString StockageCFPreferences::fichier(const QString &domaine)
{
    // The empty path is the refusal: lire then reports the key as unset and ecrire writes nothing.
    if (!domaineAcceptable(domaine))
        return {};
    return QDir::homePath() + u"/Library/Preferences/"_s + domaine + u".plist"_s;
}

std::optional<QVariant> StockageCFPreferences::lire(const QString &cle, const QString &domaine) const
{
    const QString chemin = fichier(domaine);
    if (chemin.isEmpty())
        return std::nullopt;
    return FichierPreferences::lire(chemin, cle);
}

void StockageCFPreferences::ecrire(const QString &cle, const std::optional<QVariant> &valeur, const QString &domaine)
{
    // Under a test run, writes are dropped silently, while reads still go to the real file.
    if (Plateforme::sousTest())
        return;
    const QString chemin = fichier(domaine);
    if (!chemin.isEmpty())
        FichierPreferences::ecrire(chemin, cle, valeur);
}

std::optional<QVariant> FichierPreferences::lire(const QString &fichier, const QString &cle)
{
    const auto dictionnaire = Plateforme::lireFichierDictionnaire(fichier);
    // A file that cannot be read as a dictionary makes the key read as unset.
    if (!dictionnaire)
        return std::nullopt;
    const auto it = dictionnaire->constFind(cle);
    if (it == dictionnaire->constEnd())
        return std::nullopt;
    return *it;
}

bool FichierPreferences::ecrire(const QString &fichier, const QString &cle, const std::optional<QVariant> &valeur)
{
    // The starting document is an empty binary dictionary, used only when the file does not exist
    // yet.
    QByteArray document = Plateforme::ecrirePropriete(QVariantMap(), Plateforme::FormatPropriete::binaire);
    if (Plateforme::existe(fichier)) {
        // The read is bounded by tailleMaxPropriete. A file that exists but cannot be read stops
        // the write, so it is never replaced by a fresh dictionary.
        auto lu = Plateforme::lireFichierBorne(fichier, Plateforme::tailleMaxPropriete);
        if (!lu)
            return false;
        document = std::move(*lu);
    }
    // The other application's own keys go back exactly as they were read.
    const auto octets = Plateforme::remplacerCle(document, cle, valeur);
    // If the key cannot be set in the document, the file stays untouched and the call reports
    // false.
    if (!octets)
        return false;
    return Plateforme::ecrireFichierAtomique(fichier, *octets);
}

// The Info.plist lookup is only the starting fallback: parDefaut can be replaced, or left empty to
// skip it.
ReglageSparkle::ReglageSparkle(std::shared_ptr<StockageReglages> stockage, QString conteneurs)
    : stockage(std::move(stockage))
    , conteneurs(std::move(conteneurs))
    , parDefaut(&ReglageSparkle::valeurInfoPlist)
{
}

QString ReglageSparkle::conteneursParDefaut()
{
    return QDir::homePath() + u"/Library/Containers"_s;
}

std::optional<QVariant> ReglageSparkle::valeurInfoPlist(const AppDuMac &app, const QString &cle)
{
    // An application with no path has no bundle to read a default from.
    if (app.chemin().isEmpty())
        return std::nullopt;
    // Only the key asked for is decoded: this runs for each Sparkle application at every check.
    const QByteArray nom = cle.toUtf8();
    // The key's UTF-8 bytes live in nom, which outlives the read that uses cles.
    const std::array<const char *, 1> cles{nom.constData()};
    const auto infos =
        Plateforme::lireFichierCles(app.chemin() + u"/Contents/Info.plist"_s, Plateforme::Liens::refuser, cles);
    if (!infos)
        return std::nullopt;
    const auto valeur = infos->constFind(cle);
    if (valeur == infos->cend())
        return std::nullopt;
    return *valeur;
}

bool ReglageSparkle::horsConteneur(const AppDuMac &app) const
{
    // An identifier that is not a plain domain name is treated like a sandboxed application.
    const QString &identifiant = app.identifiant();
    // An acceptable identifier whose folder exists under conteneurs means a sandboxed application.
    // For example, an existing "<conteneurs>/com.example.App" makes the result false.
    return domaineAcceptable(identifiant) && !Plateforme::existe(conteneurs + u'/' + identifiant);
}

bool ReglageSparkle::possible(const AppDuMac &app) const
{
    // All three must hold; otherwise etat reports regleDansLApp and poser does nothing.
    return app.famille() == FamilleApp::sparkle && app.autoPermiseParLApp() && horsConteneur(app);
}

EtatAuto ReglageSparkle::etat(const AppDuMac &app) const
{
    if (!possible(app))
        return EtatAuto::regleDansLApp;
    // Both keys must read yes for actif. With checks on but automatic update unset and absent from
    // Info.plist, the state is inactif.
    const bool verifications = lire(cleVerificationsAuto, app);
    const bool miseAJour = lire(cleMiseAJourAuto, app);
    return verifications && miseAJour ? EtatAuto::actif : EtatAuto::inactif;
}

void ReglageSparkle::poser(bool actif, const AppDuMac &app) const
{
    if (!possible(app))
        return;
    // Turning on sets both keys. Turning off clears only automatic update and leaves automatic
    // checks as they were.
    if (actif)
        stockage->ecrire(cleVerificationsAuto, QVariant(true), app.identifiant());
    stockage->ecrire(cleMiseAJourAuto, QVariant(actif), app.identifiant());
}

void ReglageSparkle::demanderVerification(const AppDuMac &app) const
{
    // Only the container check applies here, not possible, so the family and the app's permission
    // play no part.
    if (!horsConteneur(app))
        return;
    // The last check is set to second zero of the Unix epoch in UTC, so any check interval has
    // already elapsed.
    stockage->ecrire(cleDerniereVerification, QVariant(QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc())),
                     app.identifiant());
}

bool ReglageSparkle::lire(const QString &cle, const AppDuMac &app) const
{
    std::optional<QVariant> valeur = stockage->lire(cle, app.identifiant());
    // The fallback runs only when the domain holds nothing, so a stored no outweighs a yes in
    // Info.plist.
    if (!valeur && parDefaut)
        valeur = parDefaut(app, cle);
    // A value that cannot be read as yes or no counts as no, just like an absent one.
    return booleen(valeur).value_or(false);
}

QThreadPool *ReglageSparkle::ecritures()
{
    // Never destroyed: destroying a pool waits for its runs.
    static QThreadPool *const pool = [] {
        auto *file = new QThreadPool;
        // With one thread, the submitted writes run one at a time.
        file->setMaxThreadCount(1);
        return file;
    }();
    return pool;
}

std::optional<bool> ReglageSparkle::booleen(const std::optional<QVariant> &valeur)
{
    return Plateforme::booleenSouple(valeur);
}

} // namespace Tessolin
