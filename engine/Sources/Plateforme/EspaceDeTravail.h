#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tessolin::Plateforme {

// A running process whose executable lies inside an application bundle.
struct AppEnCours {
    qint64 pid = 0;
    QString cheminBundle;
    QString identifiant;

    bool operator==(const AppEnCours &) const = default;
};

inline size_t qHash(const AppEnCours &app, size_t graine = 0) noexcept
{
    return qHashMulti(graine, app.pid, app.cheminBundle, app.identifiant);
}

// The running processes, by increasing process id, each with the outermost bundle that
// holds its executable and that bundle's identifier (empty when its Info.plist cannot be
// read). Processes outside any bundle, and entries that cannot be read, are left out.
// It reads every process and some bundles: never on the main thread.
QList<AppEnCours> applicationsEnCours(const QString &racineProc = QStringLiteral("/proc"));

// The running applications at one moment, indexed for the one question asked of them. An
// operation takes one, off the main thread, and asks it as often as it needs.
class ReleveEnCours
{
public:
    // Nothing runs.
    ReleveEnCours() = default;
    explicit ReleveEnCours(QList<AppEnCours> apps);

    const QList<AppEnCours> &apps() const noexcept [[clang::lifetimebound]] { return m_apps; }

    // The first running application, in the order of the list, whose bundle identifier is
    // `identifiant` (when it is not empty) or whose bundle is `cheminBundle`.
    std::optional<AppEnCours> trouver(const QString &identifiant, const QString &cheminBundle) const;

private:
    QList<AppEnCours> m_apps;
    // The first place of each identifier and of each bundle path in `m_apps`.
    QHash<QString, qsizetype> m_parIdentifiant;
    QHash<QString, qsizetype> m_parChemin;
};

// Hands an address to the desktop's opener exactly as written, detached. Addresses travel as
// text: QUrl lower-cases hosts, and "macappstore://showUpdatesPage" is not
// "macappstore://showupdatespage" to its handler. Nothing under a test run.
void ouvrir(const QString &adresse);

// The address of a file or a bundle: a file URL whose path is percent-encoded, so that the opener
// reads back the same path whatever its characters.
QString adresseFichier(const QString &chemin);

// Bringing another application to the front has no counterpart here: the call is only
// recorded. Nothing under a test run.
void activer(const AppEnCours &app);

// The opener's arguments for an address: the text itself, unchanged, or nothing when it cannot
// be passed safely (no scheme, so it could be taken for an option or a file, or characters that
// no address holds: blanks, controls, anything outside ASCII).
std::optional<QStringList> argumentsOuverture(const QString &adresse);

// How many times each effect really took place in this process.
int appelsOuvrir() noexcept;
int appelsActiver() noexcept;

} // namespace Tessolin::Plateforme
