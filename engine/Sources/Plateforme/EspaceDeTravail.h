#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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
QList<AppEnCours> applicationsEnCours(const QString &racineProc = QStringLiteral("/proc"));

// Hands the address to the desktop's opener, detached. Nothing under a test run.
void ouvrir(const QUrl &url);

// Bringing another application to the front has no counterpart here: the call is only
// recorded. Nothing under a test run.
void activer(const AppEnCours &app);

// The opener's arguments for an address, or nothing when it cannot be passed safely (an
// address without a scheme could be taken for an option).
std::optional<QStringList> argumentsOuverture(const QUrl &url);

// How many times each effect really took place in this process.
int appelsOuvrir() noexcept;
int appelsActiver() noexcept;

} // namespace Tessolin::Plateforme
