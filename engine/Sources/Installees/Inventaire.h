#pragma once

#include "Installees/AppDuMac.h"
#include "Plateforme/Hotes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace Tessolin {

// What the system's metadata index knows of one bundle's App Store origin.
struct MetaStoreSpotlight {
    bool aRecu = false;
    std::optional<qint64> adamId;

    bool operator==(const MetaStoreSpotlight &) const = default;
};

class MetadonneesSpotlight
{
public:
    virtual ~MetadonneesSpotlight() = default;
    // The index's App Store data for the bundle at this path, or nothing.
    virtual std::optional<MetaStoreSpotlight> metadonnees(const QString &chemin) const = 0;
};

// There is no metadata index here: it knows nothing of any bundle, so nothing gets marked.
class SpotlightReel final : public MetadonneesSpotlight
{
public:
    std::optional<MetaStoreSpotlight> metadonnees(const QString &chemin) const override;
};

// The installed applications, read from their bundles. Synchronous; never fails: what cannot
// be read is passed over.
namespace Inventaire {

// Fully resolved bundle path -> token of the cask that installed it.
using Casks = QHash<QString, QString>;
// Finds an installed application's bundle path by bundle identifier.
using TrouveurApp = std::function<std::optional<QString>(const QString &identifiant)>;
// Version and build.
using Version = std::pair<QString, QString>;

inline constexpr int profondeurScan = 3;

QStringList dossiersParDefaut();
QStringList caskroomsParDefaut();

// Creative Cloud is installed when `trouverApp` finds it, asked at most once per scan.
QList<AppDuMac> lister(const QStringList &dossiers, const QStringList &caskrooms,
                       const MetadonneesSpotlight &spotlight, const TrouveurApp &trouverApp,
                       const Hotes &hotes = {});
// The same, with the look-up of Creative Cloud by identifier in these folders (`trouverApp` below)
// answered from the bundles read by the scan itself.
QList<AppDuMac> lister(const QStringList &dossiers, const QStringList &caskrooms,
                       const MetadonneesSpotlight &spotlight, const Hotes &hotes = {});

// The bundles under a folder down to `profondeur` levels; never enters a bundle or a linked folder.
QStringList paquets(const QString &dossier, int profondeur);

Casks casksInstalles(const QStringList &caskrooms);

std::optional<AppDuMac> lire(const QString &chemin, const Casks &casks, bool creativeCloud,
                             const Hotes &hotes = {});

// An iPhone or iPad application, whose outer bundle holds the real one in "Wrapper".
std::optional<AppDuMac> lireAppIPhone(const QString &chemin);

QList<AppDuMac> avecSpotlight(QList<AppDuMac> apps, const MetadonneesSpotlight &spotlight);

std::optional<Version> versionInstallee(const QString &chemin);

// A Homebrew upgrade may have moved or renamed the bundle: the cask's links then tell where it is.
std::optional<Version> versionApresBrew(const QString &chemin, const std::optional<QString> &cask,
                                        const QStringList &caskrooms);

// The first bundle in the folders whose identifier is exactly this one.
std::optional<QString> trouverApp(const QString &identifiant, const QStringList &dossiers);

} // namespace Inventaire

} // namespace Tessolin
