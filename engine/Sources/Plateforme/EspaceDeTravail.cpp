/*
 * Lists running applications from a proc-style folder and opens addresses through the desktop.
 * applicationsEnCours reads the numeric entries and follows each one's exe link. It keeps
 * processes whose executable lies inside a .app bundle and reads each bundle's identifier once.
 * ReleveEnCours indexes that list by identifier and by bundle path. ouvrir and activer do nothing
 * under test; otherwise they count their calls, which appelsOuvrir and appelsActiver report.
 */
#include "Plateforme/EspaceDeTravail.h"

#include "Plateforme/Environnement.h"
#include "Plateforme/ListePropriete.h"
#include "Plateforme/NomsDeFichiers.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

namespace {

std::atomic_int compteurOuvrir{0};
std::atomic_int compteurActiver{0};

std::optional<qint64> pidDepuisNom(const QString &nom)
{
    // At most 18 digits, so toLongLong cannot overflow a qint64.
    if (nom.isEmpty() || nom.size() > 18)
        return std::nullopt;
    for (const QChar c : nom) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return nom.toLongLong();
}

std::optional<QString> cibleDuLien(const QString &chemin)
{
    const QByteArray nom = octetsDepuisNom(chemin);
    QByteArray cible(PATH_MAX, Qt::Uninitialized);
    const ssize_t lu = ::readlink(nom.constData(), cible.data(), static_cast<size_t>(cible.size()));
    // A target as long as the buffer may have been cut short.
    if (lu <= 0 || lu >= cible.size())
        return std::nullopt;
    cible.truncate(static_cast<qsizetype>(lu));
    return nomDepuisOctets(cible);
}

// The outermost bundle strictly above the executable.
std::optional<QString> paquetExterieur(const QString &executable)
{
    if (!executable.startsWith(u'/'))
        return std::nullopt;
    const QStringList composants = executable.split(u'/', Qt::SkipEmptyParts);
    // The bound leaves out the last component, the executable itself. The first .app from the root
    // wins, so /A.app/Contents/B.app/x gives /A.app.
    for (qsizetype i = 0; i + 1 < composants.size(); ++i) {
        if (composants.at(i).endsWith(u".app"))
            return u'/' + composants.mid(0, i + 1).join(u'/');
    }
    return std::nullopt;
}

QString identifiantDuPaquet(const QString &paquet)
{
    const auto dictionnaire = lireFichierDictionnaire(paquet + u"/Contents/Info.plist"_s, Liens::refuser);
    if (!dictionnaire)
        return {};
    const QVariant valeur = dictionnaire->value(u"CFBundleIdentifier"_s);
    // An identifier of another type counts as none, like an unreadable property list.
    return valeur.typeId() == QMetaType::QString ? valeur.toString() : QString();
}

} // namespace

QList<AppEnCours> applicationsEnCours(const QString &racineProc)
{
    QList<qint64> pids;
    const QStringList noms = QDir(racineProc).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &nom : noms) {
        if (const auto pid = pidDepuisNom(nom))
            pids.append(*pid);
    }
    // Sorted so that the lowest pid of a bundle comes first, which is the entry ReleveEnCours
    // keeps.
    std::sort(pids.begin(), pids.end());

    // Helpers of one application share its bundle: its Info.plist is read once.
    QHash<QString, QString> identifiants;
    QList<AppEnCours> apps;
    for (const qint64 pid : std::as_const(pids)) {
        const auto executable = cibleDuLien(racineProc + u'/' + QString::number(pid) + u"/exe"_s);
        if (!executable)
            continue;
        const auto paquet = paquetExterieur(*executable);
        if (!paquet)
            continue;
        auto identifiant = identifiants.constFind(*paquet);
        // An empty identifier is cached too, so an unreadable property list is not read again for
        // later pids.
        if (identifiant == identifiants.cend())
            identifiant = identifiants.insert(*paquet, identifiantDuPaquet(*paquet));
        apps.append(AppEnCours{pid, *paquet, *identifiant});
    }
    return apps;
}

ReleveEnCours::ReleveEnCours(QList<AppEnCours> apps)
    : m_apps(std::move(apps))
{
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        const AppEnCours &app = m_apps.at(i);
        // Only the first entry for each key is indexed. Empty identifiers are not indexed, so they
        // never match.
        if (!app.identifiant.isEmpty() && !m_parIdentifiant.contains(app.identifiant))
            m_parIdentifiant.insert(app.identifiant, i);
        if (!m_parChemin.contains(app.cheminBundle))
            m_parChemin.insert(app.cheminBundle, i);
    }
}

std::optional<AppEnCours> ReleveEnCours::trouver(const QString &identifiant, const QString &cheminBundle) const
{
    // m_apps.size() stands for not found. Taking the smaller index returns whichever match comes
    // first: an identifier at 4 and a path at 1 give entry 1.
    qsizetype premiere = m_apps.size();
    if (!identifiant.isEmpty())
        premiere = std::min(premiere, m_parIdentifiant.value(identifiant, premiere));
    premiere = std::min(premiere, m_parChemin.value(cheminBundle, premiere));
    if (premiere == m_apps.size())
        return std::nullopt;
    return m_apps.at(premiere);
}

std::optional<QStringList> argumentsOuverture(const QString &adresse)
{
    for (const QChar c : adresse) {
        // Control characters, space, DEL and non-ASCII are refused, so the address goes out as one
        // plain argument.
        if (c.unicode() <= u' ' || c.unicode() >= 0x7f)
            return std::nullopt;
    }
    const QUrl url(adresse, QUrl::StrictMode);
    // QUrl accepts relative text without a scheme, so a scheme is required. A leading '-' is
    // refused so that xdg-open cannot take the address as an option.
    if (!url.isValid() || url.scheme().isEmpty() || adresse.startsWith(u'-'))
        return std::nullopt;
    return QStringList{adresse};
}

QString adresseFichier(const QString &chemin)
{
    return QUrl::fromLocalFile(chemin).toString(QUrl::FullyEncoded);
}

void ouvrir(const QString &adresse)
{
    if (sousTest())
        return;
    const auto arguments = argumentsOuverture(adresse);
    if (!arguments)
        return;
    // Counted before the launch, whether or not the process starts.
    compteurOuvrir.fetch_add(1, std::memory_order_relaxed);
    QProcess opener;
    opener.setProgram(u"xdg-open"_s);
    opener.setArguments(*arguments);
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.setStandardOutputFile(QProcess::nullDevice());
    opener.setStandardErrorFile(QProcess::nullDevice());
    // Whether the desktop could open it is not looked at.
    opener.startDetached();
}

void activer(const AppEnCours &)
{
    if (sousTest())
        return;
    compteurActiver.fetch_add(1, std::memory_order_relaxed);
}

int appelsOuvrir() noexcept
{
    return compteurOuvrir.load(std::memory_order_relaxed);
}

int appelsActiver() noexcept
{
    return compteurActiver.load(std::memory_order_relaxed);
}

} // namespace Tessolin::Plateforme
