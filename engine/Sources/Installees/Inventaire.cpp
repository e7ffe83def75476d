#include "Installees/Inventaire.h"

#include "Installees/SourceElectron.h"
#include "Installees/SourceMicrosoft.h"
#include "Plateforme/Booleen.h"
#include "Plateforme/Fichiers.h"
#include "Plateforme/ListePropriete.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A bundle's own property list. A link there reads as unreadable: followed, it would let a bundle
// take another file's identity, out of the bundle included.
std::optional<QVariantMap> lireInfos(const QString &chemin)
{
    return Plateforme::lireFichierDictionnaire(chemin, Plateforme::Liens::refuser);
}

// Every symbolic link resolved; a path that does not resolve (dangling, looping) stays as it
// reads, cleaned.
QString resoudre(const QString &chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    const std::unique_ptr<char, decltype(&std::free)> resolu(::realpath(nom.constData(), nullptr), &std::free);
    return resolu ? QFile::decodeName(resolu.get()) : QDir::cleanPath(chemin);
}

// A folder being listed, held by its descriptor so that what is opened below it is what was listed.
class Dossier
{
public:
    struct Entree {
        QString nom;
        QByteArray octets;
        unsigned char type = DT_UNKNOWN; // DT_DIR, DT_LNK, ...; DT_UNKNOWN when it cannot be told
    };

    enum class Liens { suivre, refuser };

    // The folders handed to the inventory may be links themselves: they are followed.
    static Dossier ouvrir(const QString &chemin)
    {
        const QByteArray nom = QFile::encodeName(chemin);
        return Dossier(nom.isEmpty() ? -1 : ::open(nom.constData(), drapeaux));
    }

    Dossier(Dossier &&autre) noexcept
        : m_fd(std::exchange(autre.m_fd, -1))
    {
    }
    Dossier &operator=(Dossier &&) = delete;
    ~Dossier()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    Dossier sousDossier(const Entree &entree, Liens liens) const
    {
        if (m_fd < 0)
            return Dossier(-1);
        const int options = drapeaux | (liens == Liens::refuser ? O_NOFOLLOW : 0);
        return Dossier(::openat(m_fd, entree.octets.constData(), options));
    }

    bool ouvert() const noexcept { return m_fd >= 0; }

    // Sorted by name, so that every scan of the same folder meets its entries in the same order.
    // The folder is read once: a second call finds nothing.
    QList<Entree> entrees() const
    {
        QList<Entree> resultat;
        if (m_fd < 0)
            return resultat;
        alignas(dirent64) char tampon[32768];
        ssize_t n;
        while ((n = ::getdents64(m_fd, tampon, sizeof tampon)) > 0) {
            for (ssize_t position = 0; position < n;) {
                const auto *e = reinterpret_cast<const dirent64 *>(tampon + position);
                position += e->d_reclen;
                const QByteArray octets(e->d_name);
                if (octets == "." || octets == "..")
                    continue;
                unsigned char type = e->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat infos {};
                    if (::fstatat(m_fd, e->d_name, &infos, AT_SYMLINK_NOFOLLOW) == 0)
                        type = S_ISDIR(infos.st_mode) ? DT_DIR : S_ISLNK(infos.st_mode) ? DT_LNK : DT_REG;
                }
                resultat.append(Entree{QFile::decodeName(octets), octets, type});
            }
        }
        std::sort(resultat.begin(), resultat.end(),
                  [](const Entree &a, const Entree &b) { return a.nom < b.nom; });
        return resultat;
    }

    std::optional<QString> lien(const Entree &entree) const
    {
        if (m_fd < 0)
            return std::nullopt;
        char cible[PATH_MAX];
        const ssize_t n = ::readlinkat(m_fd, entree.octets.constData(), cible, sizeof cible);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof cible)
            return std::nullopt;
        return QFile::decodeName(QByteArray(cible, static_cast<qsizetype>(n)));
    }

private:
    static constexpr int drapeaux = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

    explicit Dossier(int fd)
        : m_fd(fd)
    {
    }

    int m_fd = -1;
};

bool cache(const Dossier::Entree &entree)
{
    return entree.nom.startsWith(u'.');
}

// A bundle found by the scan, with its fully resolved path when the scan could tell it for free.
struct Paquet {
    QString chemin;
    QString resolu;
};

// `resolu` is the resolved path of the folder, or empty when no one needs it. Folders below the
// first are never links, so a bundle that is a plain folder resolves to its folder's path and its
// name; only a bundle that is a link costs a resolution.
void paquetsDans(const Dossier &dossier, const QString &chemin, const QString &resolu, int profondeur,
                 QList<Paquet> &resultat)
{
    if (profondeur < 1 || !dossier.ouvert())
        return;
    for (const Dossier::Entree &entree : dossier.entrees()) {
        if (cache(entree))
            continue;
        if (entree.nom.endsWith(u".app")) {
            QString cheminPaquet = joindre(chemin, entree.nom);
            QString resoluPaquet;
            if (!resolu.isEmpty())
                resoluPaquet = entree.type == DT_DIR ? joindre(resolu, entree.nom) : resoudre(cheminPaquet);
            resultat.append(Paquet{std::move(cheminPaquet), std::move(resoluPaquet)});
        } else if (entree.type == DT_DIR && profondeur > 1) {
            paquetsDans(dossier.sousDossier(entree, Dossier::Liens::refuser), joindre(chemin, entree.nom),
                        resolu.isEmpty() ? resolu : joindre(resolu, entree.nom), profondeur - 1, resultat);
        }
    }
}

QList<Paquet> paquetsResolus(const QString &dossier, int profondeur, bool resoudreChemins)
{
    QList<Paquet> resultat;
    if (profondeur < 1)
        return resultat;
    const Dossier racine = Dossier::ouvrir(dossier);
    if (racine.ouvert())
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

QString nomAffiche(QStringView chemin)
{
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    QStringView nom = chemin.sliced(chemin.lastIndexOf(u'/') + 1);
    if (nom.endsWith(u".app"))
        nom.chop(4);
    return nom.toString();
}

bool dansSetapp(QStringView chemin)
{
    for (const QStringView composant : chemin.tokenize(u'/'))
        if (composant == u"Setapp")
            return true;
    return false;
}

// `creativeCloud` is asked only when an Adobe application needs the answer: on this platform
// the look-up scans the application folders once more.
std::optional<AppDuMac> lireResolu(const QString &chemin, const QString &resolu, const Casks &casks,
                                   const std::function<bool()> &creativeCloud, const QString &hoteGitHub)
{
    const auto infos = lireInfos(joindre(chemin, u"Contents/Info.plist"));
    if (!infos)
        return lireAppIPhone(chemin);

    QString identifiant = texte(*infos, u"CFBundleIdentifier"_s).value_or(QString());
    const bool recu = Plateforme::existe(joindre(chemin, u"Contents/_MASReceipt/receipt"));
    // The system's own applications are not listed; Apple's applications from the App Store are.
    if (identifiant.startsWith(u"com.apple.") && !recu)
        return std::nullopt;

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
    const auto tokenCask = casks.constFind(resolu);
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
    } else if ((electron = FluxElectron::lire(chemin, hoteGitHub))) {
        famille = FamilleApp::electron;
    } else if (identifiant.startsWith(u"com.adobe.")) {
        famille = FamilleApp::gereeAilleurs;
        gestionnaire = creativeCloud() ? Gestionnaire::creativeCloud : Gestionnaire::lApp;
    }

    const auto autorise = infos->constFind(u"SUAllowsAutomaticUpdates"_s);
    const bool autoPermise = autorise == infos->cend() ? true : Plateforme::booleenSouple(*autorise).value_or(true);

    return AppDuMac({.chemin = chemin,
                     .nom = nomAffiche(chemin),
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
}

// Sorted as the file manager lists names: numbers by value, case ignored, in the user's language.
// The records are sorted through their positions: moving whole records costs more than the comparisons.
QList<AppDuMac> trierParNom(QList<AppDuMac> apps)
{
    QCollator collateur;
    collateur.setNumericMode(true);
    collateur.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<qsizetype> ordre(static_cast<size_t>(apps.size()));
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](qsizetype a, qsizetype b) {
        return collateur.compare(apps.at(a).nom(), apps.at(b).nom()) < 0;
    });
    QList<AppDuMac> triees;
    triees.reserve(apps.size());
    for (const qsizetype i : ordre)
        triees.append(std::move(apps[i]));
    return triees;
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
    const Casks casks = casksInstalles(caskrooms);
    std::optional<bool> creativeCloudInstalle;
    const std::function<bool()> creativeCloud = [&] {
        if (!creativeCloudInstalle)
            creativeCloudInstalle = trouverApp && trouverApp(Gestionnaires::creativeCloud.toString()).has_value();
        return *creativeCloudInstalle;
    };

    QSet<QString> vus;
    QList<AppDuMac> apps;
    for (const QString &dossier : dossiers) {
        const QList<Paquet> trouves = paquetsResolus(dossier, profondeurScan, true);
        apps.reserve(apps.size() + trouves.size());
        for (const auto &[chemin, resolu] : trouves) {
            if (vus.contains(resolu))
                continue;
            vus.insert(resolu);
            if (auto app = lireResolu(chemin, resolu, casks, creativeCloud, hotes.webGitHub))
                apps.append(std::move(*app));
        }
    }
    return avecSpotlight(trierParNom(std::move(apps)), spotlight);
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
            const Dossier dossierToken = racine.sousDossier(token, Dossier::Liens::suivre);
            for (const Dossier::Entree &version : dossierToken.entrees()) {
                if (cache(version))
                    continue;
                const Dossier dossierVersion = dossierToken.sousDossier(version, Dossier::Liens::suivre);
                const QString cheminVersion = joindre(joindre(caskroom, token.nom), version.nom);
                for (const Dossier::Entree &entree : dossierVersion.entrees()) {
                    if (entree.type != DT_LNK || !entree.nom.endsWith(u".app"))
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
    return lireResolu(chemin, resoudre(chemin), casks, [creativeCloud] { return creativeCloud; }, hotes.webGitHub);
}

std::optional<AppDuMac> lireAppIPhone(const QString &chemin)
{
    const QString wrapper = joindre(chemin, u"Wrapper");
    const Dossier dossier = Dossier::ouvrir(wrapper);
    if (!dossier.ouvert())
        return std::nullopt;
    const QList<Dossier::Entree> entrees = dossier.entrees();
    const auto interne = std::find_if(entrees.cbegin(), entrees.cend(),
                                      [](const Dossier::Entree &e) { return e.nom.endsWith(u".app"); });
    if (interne == entrees.cend())
        return std::nullopt;

    const auto infos = lireInfos(joindre(joindre(wrapper, interne->nom), u"Info.plist"));
    if (!infos)
        return std::nullopt;
    auto identifiant = texte(*infos, u"CFBundleIdentifier"_s);
    if (!identifiant)
        return std::nullopt;
    const QVariantMap meta = lireInfos(joindre(wrapper, u"iTunesMetadata.plist")).value_or(QVariantMap());

    const auto interneOuMeta = [&](const QString &cle, const QString &cleMeta) {
        auto valeur = texte(*infos, cle);
        return valeur ? valeur : texte(meta, cleMeta);
    };
    QString build = interneOuMeta(u"CFBundleVersion"_s, u"bundleVersion"_s).value_or(QString());
    QString version = interneOuMeta(u"CFBundleShortVersionString"_s, u"bundleShortVersionString"_s).value_or(build);
    const auto itemId = meta.contains(u"itemId"_s) ? entier(meta.value(u"itemId"_s)) : std::nullopt;

    return AppDuMac({.chemin = chemin,
                     .nom = nomAffiche(chemin),
                     .identifiant = std::move(*identifiant),
                     .version = std::move(version),
                     .build = std::move(build),
                     .famille = FamilleApp::appStore,
                     .autoPermiseParLApp = true,
                     .appIPhone = true,
                     .itemId = itemId});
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
            apps[i].itemId = meta->adamId;
    }
    return apps;
}

std::optional<Version> versionInstallee(const QString &chemin)
{
    const auto infos = lireInfos(joindre(chemin, u"Contents/Info.plist"));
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
            const auto infos = lireInfos(joindre(chemin, u"Contents/Info.plist"));
            if (infos && texte(*infos, u"CFBundleIdentifier"_s) == identifiant)
                return chemin;
        }
    }
    return std::nullopt;
}

} // namespace Inventaire

} // namespace Tessolin
