#include "Installees/Inventaire.h"

#include "Installees/SourceElectron.h"
#include "Installees/SourceMicrosoft.h"
#include "Plateforme/Booleen.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/ListePropriete.h"
#include "Plateforme/NomsDeFichiers.h"

#include <QCollator>
#include <QDir>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Tessolin {

std::optional<MetaStoreSpotlight> SpotlightReel::metadonnees(const QString &) const
{
    return std::nullopt;
}

namespace Inventaire {

namespace {

QString joindre(const QString &dossier, QStringView nom)
{
    QString chemin;
    chemin.reserve(dossier.size() + 1 + nom.size());
    chemin.append(dossier);
    if (!chemin.endsWith(u'/'))
        chemin.append(u'/');
    return chemin.append(nom);
}

// The keys read of a bundle's property lists.
constexpr const char *clesInfos[] = {"CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString",
                                     "SUFeedURL", "SUAllowsAutomaticUpdates"};
constexpr const char *clesVersion[] = {"CFBundleVersion", "CFBundleShortVersionString"};
constexpr const char *clesIdentifiant[] = {"CFBundleIdentifier"};
constexpr const char *clesVersionEtIdentifiant[] = {"CFBundleIdentifier", "CFBundleVersion",
                                                    "CFBundleShortVersionString"};
constexpr const char *clesMetadonnees[] = {"bundleVersion", "bundleShortVersionString", "itemId"};

// A bundle's own property list. A link there reads as unreadable: followed, it would let a bundle
// take another file's identity, out of the bundle included.
std::optional<QVariantMap> lireInfos(const QString &chemin, std::span<const char *const> cles)
{
    return Plateforme::lireFichierCles(chemin, Plateforme::Liens::refuser, cles);
}

// Every symbolic link resolved; a path that does not resolve (dangling, looping) stays as it
// reads, cleaned.
QString resoudre(const QString &chemin)
{
    return Plateforme::cheminResolu(chemin).value_or(QDir::cleanPath(chemin));
}

using Plateforme::Dossier;
using Plateforme::Liens;

bool cache(const Dossier::Entree &entree)
{
    return entree.nom.startsWith(u'.');
}

// A bundle found by the scan, with its fully resolved path when the scan could tell it for free,
// and the folder it was listed in, below which its files are opened.
struct Paquet {
    QString chemin;
    QString resolu;
    std::shared_ptr<const Dossier> dossier;
    QByteArray nom;
};

// `resolu` is the resolved path of the folder, or empty when no one needs it. Folders below the
// first are never links, so a bundle that is a plain folder resolves to its folder's path and its
// name; only a bundle that is a link costs a resolution.
void paquetsDans(const std::shared_ptr<const Dossier> &dossier, const QString &chemin, const QString &resolu,
                 int profondeur, QList<Paquet> &resultat)
{
    if (profondeur < 1 || !dossier->ouvert())
        return;
    for (const Dossier::Entree &entree : dossier->entrees()) {
        if (cache(entree))
            continue;
        if (entree.nom.endsWith(u".app")) {
            QString cheminPaquet = joindre(chemin, entree.nom);
            QString resoluPaquet;
            if (!resolu.isEmpty())
                resoluPaquet =
                    entree.sorte == Dossier::Sorte::dossier ? joindre(resolu, entree.nom) : resoudre(cheminPaquet);
            resultat.append(Paquet{std::move(cheminPaquet), std::move(resoluPaquet), dossier, entree.octets});
        } else if (entree.sorte == Dossier::Sorte::dossier && profondeur > 1) {
            paquetsDans(std::make_shared<const Dossier>(dossier->sousDossier(entree, Liens::refuser)),
                        joindre(chemin, entree.nom), resolu.isEmpty() ? resolu : joindre(resolu, entree.nom),
                        profondeur - 1, resultat);
        }
    }
}

QList<Paquet> paquetsResolus(const QString &dossier, int profondeur, bool resoudreChemins)
{
    QList<Paquet> resultat;
    if (profondeur < 1)
        return resultat;
    const auto racine = std::make_shared<const Dossier>(Dossier::ouvrir(dossier));
    if (racine->ouvert())
        paquetsDans(racine, dossier, resoudreChemins ? resoudre(dossier) : QString(), profondeur, resultat);
    return resultat;
}

std::optional<QString> texte(const QVariantMap &dictionnaire, const QString &cle)
{
    const auto it = dictionnaire.constFind(cle);
    if (it == dictionnaire.cend() || it->metaType().id() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

// Numbers of a property list, stored booleans included, as the whole number they hold.
std::optional<qint64> entier(const QVariant &valeur)
{
    switch (valeur.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return valeur.toLongLong();
    case QMetaType::Double: {
        const double d = std::trunc(valeur.toDouble());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    default:
        return std::nullopt;
    }
}

Version versionDe(const QVariantMap &infos)
{
    QString build = texte(infos, u"CFBundleVersion"_s).value_or(QString());
    QString version = texte(infos, u"CFBundleShortVersionString"_s).value_or(build);
    return {std::move(version), std::move(build)};
}

bool dansSetapp(QStringView chemin)
{
    for (const QStringView composant : chemin.tokenize(u'/'))
        if (composant == u"Setapp")
            return true;
    return false;
}

// The files of an iPhone application are read below its "Wrapper", into `tampon`.
std::optional<AppDuMac> lireEnveloppe(const QString &chemin, QByteArray &tampon)
{
    const Dossier wrapper = Dossier::ouvrir(joindre(chemin, u"Wrapper"));
    if (!wrapper.ouvert())
        return std::nullopt;
    const QList<Dossier::Entree> entrees = wrapper.entrees();
    const auto interne = std::find_if(entrees.cbegin(), entrees.cend(),
                                      [](const Dossier::Entree &e) { return e.nom.endsWith(u".app"); });
    if (interne == entrees.cend())
        return std::nullopt;

    const auto lire = [&](const QByteArray &relatif, std::span<const char *const> cles) {
        return wrapper.lireFichier(relatif, Plateforme::tailleMaxPropriete, Liens::refuser, tampon)
            ? Plateforme::lireCles(tampon, cles)
            : std::nullopt;
    };
    const auto infos = lire(interne->octets + "/Info.plist", clesVersionEtIdentifiant);
    if (!infos)
        return std::nullopt;
    auto identifiant = texte(*infos, u"CFBundleIdentifier"_s);
    if (!identifiant)
        return std::nullopt;
    const QVariantMap meta = lire("iTunesMetadata.plist", clesMetadonnees).value_or(QVariantMap());

    const auto interneOuMeta = [&](const QString &cle, const QString &cleMeta) {
        auto valeur = texte(*infos, cle);
        return valeur ? valeur : texte(meta, cleMeta);
    };
    QString build = interneOuMeta(u"CFBundleVersion"_s, u"bundleVersion"_s).value_or(QString());
    QString version = interneOuMeta(u"CFBundleShortVersionString"_s, u"bundleShortVersionString"_s).value_or(build);
    const auto itemId = meta.contains(u"itemId"_s) ? entier(meta.value(u"itemId"_s)) : std::nullopt;

    return AppDuMac({.chemin = chemin,
                     .identifiant = std::move(*identifiant),
                     .version = std::move(version),
                     .build = std::move(build),
                     .famille = FamilleApp::appStore,
                     .autoPermiseParLApp = true,
                     .appIPhone = true,
                     .itemId = itemId});
}

// One bundle as the scan reads it.
struct Lu {
    std::optional<AppDuMac> app;
    // Its own Info.plist names it Creative Cloud, as the look-up by identifier would find it.
    bool creativeCloud = false;
    // An Adobe application, whose manager depends on whether Creative Cloud is installed: lApp
    // until that is known.
    bool adobe = false;
};

// `tampon` serves from one bundle to the next.
Lu lireResolu(const Paquet &paquet, const Casks &casks, const QString &hoteGitHub, QByteArray &tampon)
{
    const QString &chemin = paquet.chemin;
    const auto sous = [&paquet](QByteArrayView relatif) {
        QByteArray chemin;
        chemin.reserve(paquet.nom.size() + 1 + relatif.size());
        return chemin.append(paquet.nom).append('/').append(relatif);
    };
    // A link there reads as unreadable: followed, it would let a bundle take another file's identity.
    const auto infos = paquet.dossier->lireFichier(sous("Contents/Info.plist"), Plateforme::tailleMaxPropriete,
                                                   Liens::refuser, tampon)
        ? Plateforme::lireCles(tampon, clesInfos)
        : std::nullopt;
    if (!infos)
        return Lu{lireEnveloppe(chemin, tampon)};

    QString identifiant = texte(*infos, u"CFBundleIdentifier"_s).value_or(QString());
    Lu lu;
    lu.creativeCloud = identifiant == Gestionnaires::creativeCloud;
    const bool recu = paquet.dossier->existe(sous("Contents/_MASReceipt/receipt"));
    // The system's own applications are not listed; Apple's applications from the App Store are.
    if (identifiant.startsWith(u"com.apple.") && !recu)
        return lu;

    auto [version, build] = versionDe(*infos);
    std::optional<QString> flux = texte(*infos, u"SUFeedURL"_s);
    if (flux && flux->isEmpty())
        flux.reset();

    FamilleApp famille = FamilleApp::autre;
    std::optional<QString> cask;
    bool setapp = false;
    std::optional<QString> microsoftID;
    std::optional<SourceElectron> electron;
    std::optional<Gestionnaire> gestionnaire;
    const auto tokenCask = casks.constFind(paquet.resolu);
    const auto &microsoft = SourceMicrosoft::table();

    if (identifiant.toLower().endsWith(u"-setapp") || dansSetapp(chemin)) {
        famille = FamilleApp::gereeAilleurs;
        gestionnaire = Gestionnaire::setapp;
        setapp = true;
    } else if (recu) {
        famille = FamilleApp::appStore;
        if (tokenCask != casks.cend())
            cask = *tokenCask;
    } else if (tokenCask != casks.cend()) {
        famille = FamilleApp::homebrew;
        cask = *tokenCask;
    } else if (flux) {
        famille = FamilleApp::sparkle;
    } else if (const auto id = microsoft.constFind(identifiant); id != microsoft.cend()) {
        famille = FamilleApp::microsoft;
        microsoftID = *id;
    } else if (paquet.dossier->lireFichier(sous(FluxElectron::fichierUtf8), FluxElectron::tailleMax, Liens::refuser,
                                           tampon)
               && (electron = FluxElectron::source(tampon, hoteGitHub))) {
        famille = FamilleApp::electron;
    } else if (identifiant.startsWith(u"com.adobe.")) {
        famille = FamilleApp::gereeAilleurs;
        gestionnaire = Gestionnaire::lApp;
        lu.adobe = true;
    }

    const auto autorise = infos->constFind(u"SUAllowsAutomaticUpdates"_s);
    const bool autoPermise = autorise == infos->cend() ? true : Plateforme::booleenSouple(*autorise).value_or(true);

    lu.app = AppDuMac({.chemin = chemin,
                       .identifiant = std::move(identifiant),
                       .version = std::move(version),
                       .build = std::move(build),
                       .famille = famille,
                       .flux = std::move(flux),
                       .cask = std::move(cask),
                       .autoPermiseParLApp = autoPermise,
                       .setapp = setapp,
                       .microsoftID = std::move(microsoftID),
                       .electron = std::move(electron),
                       .gestionnaire = gestionnaire});
    return lu;
}

// Sorted as the file manager lists names: numbers by value, case ignored, in the user's language.
// The records are sorted through their positions, then each is moved once to its place, in place:
// moving whole records, or filling a second list of them, costs more than the comparisons.
QList<AppDuMac> trierParNom(QList<AppDuMac> apps)
{
    QCollator collateur;
    collateur.setNumericMode(true);
    collateur.setCaseSensitivity(Qt::CaseInsensitive);
    const auto n = static_cast<size_t>(apps.size());
    std::vector<size_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), 0);
    AppDuMac *const records = apps.data();
    std::vector<QString> noms(n);
    for (size_t i = 0; i < n; ++i)
        noms[i] = records[i].nom();
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](size_t a, size_t b) { return collateur.compare(noms[a], noms[b]) < 0; });
    noms = {};
    // Place k receives record ordre[k]: each cycle of the permutation is followed once.
    std::vector<bool> place(n);
    for (size_t debut = 0; debut < n; ++debut) {
        if (place[debut] || ordre[debut] == debut)
            continue;
        AppDuMac premier = std::move(records[debut]);
        size_t k = debut;
        for (;;) {
            place[k] = true;
            const size_t source = ordre[k];
            if (source == debut) {
                records[k] = std::move(premier);
                break;
            }
            records[k] = std::move(records[source]);
            k = source;
        }
    }
    return apps;
}

// Without `trouverApp`, Creative Cloud is looked up among the bundles of this same pass: the look-up
// by identifier would read the same Info.plist files of the same folders, in the same order.
QList<AppDuMac> listerAvec(const QStringList &dossiers, const QStringList &caskrooms,
                           const MetadonneesSpotlight &spotlight, const TrouveurApp *trouverApp, const Hotes &hotes)
{
    const Casks casks = casksInstalles(caskrooms);
    QList<QList<Paquet>> parDossier;
    qsizetype nombre = 0;
    for (const QString &dossier : dossiers) {
        parDossier.append(paquetsResolus(dossier, profondeurScan, true));
        nombre += parDossier.last().size();
    }
    QSet<QString> vus;
    vus.reserve(nombre);
    QList<AppDuMac> apps;
    apps.reserve(nombre);
    QList<qsizetype> adobe;
    bool creativeCloudLu = false;
    QByteArray tampon;
    for (const QList<Paquet> &trouves : std::as_const(parDossier)) {
        for (const Paquet &paquet : trouves) {
            if (vus.contains(paquet.resolu))
                continue;
            vus.insert(paquet.resolu);
            Lu lu = lireResolu(paquet, casks, hotes.webGitHub, tampon);
            creativeCloudLu = creativeCloudLu || lu.creativeCloud;
            if (!lu.app)
                continue;
            if (lu.adobe)
                adobe.append(apps.size());
            apps.append(std::move(*lu.app));
        }
    }
    // Asked once, and only when an Adobe application needs the answer.
    if (!adobe.isEmpty()) {
        const bool creativeCloud = trouverApp
            ? *trouverApp && (*trouverApp)(Gestionnaires::creativeCloud.toString()).has_value()
            : creativeCloudLu;
        for (const qsizetype i : std::as_const(adobe))
            apps[i].gestionnaire = creativeCloud ? Gestionnaire::creativeCloud : Gestionnaire::lApp;
    }
    return avecSpotlight(trierParNom(std::move(apps)), spotlight);
}

} // namespace

QStringList dossiersParDefaut()
{
    return {u"/Applications"_s, joindre(QDir::homePath(), u"Applications")};
}

QStringList caskroomsParDefaut()
{
    static const QStringList caskrooms{u"/opt/homebrew/Caskroom"_s, u"/usr/local/Caskroom"_s};
    return caskrooms;
}

QList<AppDuMac> lister(const QStringList &dossiers, const QStringList &caskrooms,
                       const MetadonneesSpotlight &spotlight, const TrouveurApp &trouverApp, const Hotes &hotes)
{
    return listerAvec(dossiers, caskrooms, spotlight, &trouverApp, hotes);
}

QList<AppDuMac> lister(const QStringList &dossiers, const QStringList &caskrooms,
                       const MetadonneesSpotlight &spotlight, const Hotes &hotes)
{
    return listerAvec(dossiers, caskrooms, spotlight, nullptr, hotes);
}

QStringList paquets(const QString &dossier, int profondeur)
{
    QStringList resultat;
    for (Paquet &paquet : paquetsResolus(dossier, profondeur, false))
        resultat.append(std::move(paquet.chemin));
    return resultat;
}

Casks casksInstalles(const QStringList &caskrooms)
{
    Casks casks;
    for (const QString &caskroom : caskrooms) {
        const Dossier racine = Dossier::ouvrir(caskroom);
        for (const Dossier::Entree &token : racine.entrees()) {
            if (cache(token))
                continue;
            const Dossier dossierToken = racine.sousDossier(token, Liens::suivre);
            for (const Dossier::Entree &version : dossierToken.entrees()) {
                if (cache(version))
                    continue;
                const Dossier dossierVersion = dossierToken.sousDossier(version, Liens::suivre);
                const QString cheminVersion = joindre(joindre(caskroom, token.nom), version.nom);
                for (const Dossier::Entree &entree : dossierVersion.entrees()) {
                    if (entree.sorte != Dossier::Sorte::lien || !entree.nom.endsWith(u".app"))
                        continue;
                    const auto cible = dossierVersion.lien(entree);
                    if (!cible)
                        continue;
                    const QString chemin = cible->startsWith(u'/') ? *cible : joindre(cheminVersion, *cible);
                    casks.insert(resoudre(chemin), token.nom);
                }
            }
        }
    }
    return casks;
}

std::optional<AppDuMac> lire(const QString &chemin, const Casks &casks, bool creativeCloud, const Hotes &hotes)
{
    const Paquet paquet{chemin, resoudre(chemin), std::make_shared<const Dossier>(Dossier::courant()),
                        Plateforme::octetsDepuisNom(chemin)};
    QByteArray tampon;
    Lu lu = lireResolu(paquet, casks, hotes.webGitHub, tampon);
    if (lu.app && lu.adobe && creativeCloud)
        lu.app->gestionnaire = Gestionnaire::creativeCloud;
    return std::move(lu.app);
}

std::optional<AppDuMac> lireAppIPhone(const QString &chemin)
{
    QByteArray tampon;
    return lireEnveloppe(chemin, tampon);
}

QList<AppDuMac> avecSpotlight(QList<AppDuMac> apps, const MetadonneesSpotlight &spotlight)
{
    QList<std::pair<qsizetype, std::optional<MetaStoreSpotlight>>> reponses;
    bool uneReponse = false;
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const AppDuMac &app = apps.at(i);
        if (app.famille() != FamilleApp::appStore || app.appIPhone)
            continue;
        auto meta = spotlight.metadonnees(app.chemin());
        uneReponse = uneReponse || meta.has_value();
        reponses.append({i, std::move(meta)});
    }
    // An index that is off or empty answers nothing for anyone: nothing is marked then.
    if (!uneReponse)
        return apps;
    for (const auto &[i, meta] : reponses) {
        if (!meta)
            apps[i].storeNonGere = true;
        else if (meta->adamId)
            apps[i].setItemId(meta->adamId);
    }
    return apps;
}

std::optional<Version> versionInstallee(const QString &chemin)
{
    const auto infos = lireInfos(joindre(chemin, u"Contents/Info.plist"), clesVersion);
    if (!infos)
        return std::nullopt;
    return versionDe(*infos);
}

std::optional<Version> versionApresBrew(const QString &chemin, const std::optional<QString> &cask,
                                        const QStringList &caskrooms)
{
    if (Plateforme::existe(chemin))
        return versionInstallee(chemin);
    if (!cask)
        return std::nullopt;
    const Casks casks = casksInstalles(caskrooms);
    QStringList chemins;
    for (auto it = casks.cbegin(); it != casks.cend(); ++it)
        if (it.value() == *cask && Plateforme::existe(it.key()))
            chemins.append(it.key());
    if (chemins.isEmpty())
        return std::nullopt;
    std::sort(chemins.begin(), chemins.end());
    return versionInstallee(chemins.front());
}

std::optional<QString> trouverApp(const QString &identifiant, const QStringList &dossiers)
{
    if (identifiant.isEmpty())
        return std::nullopt;
    for (const QString &dossier : dossiers) {
        for (const QString &chemin : paquets(dossier, profondeurScan)) {
            const auto infos = lireInfos(joindre(chemin, u"Contents/Info.plist"), clesIdentifiant);
            if (infos && texte(*infos, u"CFBundleIdentifier"_s) == identifiant)
                return chemin;
        }
    }
    return std::nullopt;
}

} // namespace Inventaire

} // namespace Tessolin
