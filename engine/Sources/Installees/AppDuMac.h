#pragma once

#include "Installees/SourceElectron.h"

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace Tessolin {

template<class E>
inline constexpr auto allCases = nullptr;

enum class FamilleApp { appStore, homebrew, sparkle, microsoft, electron, gereeAilleurs, autre };

template<>
inline constexpr std::array<FamilleApp, 7> allCases<FamilleApp>{
    FamilleApp::appStore, FamilleApp::homebrew,      FamilleApp::sparkle, FamilleApp::microsoft,
    FamilleApp::electron, FamilleApp::gereeAilleurs, FamilleApp::autre,
};

QString nom(FamilleApp famille);
inline size_t qHash(FamilleApp famille, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(famille), graine);
}
std::optional<FamilleApp> familleDepuisNom(QStringView texte);

enum class Gestionnaire { creativeCloud, setapp, lApp };

template<>
inline constexpr std::array<Gestionnaire, 3> allCases<Gestionnaire>{
    Gestionnaire::creativeCloud, Gestionnaire::setapp, Gestionnaire::lApp};

QString nom(Gestionnaire gestionnaire);
inline size_t qHash(Gestionnaire gestionnaire, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(gestionnaire), graine);
}
std::optional<Gestionnaire> gestionnaireDepuisNom(QStringView texte);

namespace Gestionnaires {
inline constexpr QStringView creativeCloud = u"com.adobe.acc.AdobeCreativeCloud";
inline constexpr QStringView setapp = u"com.setapp.DesktopClient";
} // namespace Gestionnaires

// One installed application. The first nine fields are fixed when the record is made.
class AppDuMac
{
public:
    AppDuMac(QString chemin, QString nom, QString identifiant, QString version, QString build,
             FamilleApp famille, std::optional<QString> flux, std::optional<QString> cask,
             bool autoPermiseParLApp, bool appIPhone = false, std::optional<qint64> itemId = {},
             bool storeNonGere = false, bool setapp = false,
             std::optional<QString> microsoftID = {}, std::optional<SourceElectron> electron = {},
             std::optional<Gestionnaire> gestionnaire = {});

    const QString &chemin() const noexcept { return m_chemin; }
    const QString &nom() const noexcept { return m_nom; }
    const QString &identifiant() const noexcept { return m_identifiant; }
    const QString &version() const noexcept { return m_version; }
    const QString &build() const noexcept { return m_build; }
    FamilleApp famille() const noexcept { return m_famille; }
    const std::optional<QString> &flux() const noexcept { return m_flux; }
    const std::optional<QString> &cask() const noexcept { return m_cask; }
    bool autoPermiseParLApp() const noexcept { return m_autoPermiseParLApp; }

    bool appIPhone = false;
    std::optional<qint64> itemId;
    bool storeNonGere = false;
    bool setapp = false;
    std::optional<QString> microsoftID;
    std::optional<SourceElectron> electron;
    std::optional<Gestionnaire> gestionnaire;

    const QString &id() const noexcept { return m_chemin; }
    // Names the application in the announced versions and in notification identifiers.
    const QString &cleNotification() const noexcept;
    // The bundle's own file name, ".app" included.
    QString nomFichier() const;

    bool operator==(const AppDuMac &) const = default;

private:
    QString m_chemin;
    QString m_nom;
    QString m_identifiant;
    QString m_version;
    QString m_build;
    FamilleApp m_famille;
    std::optional<QString> m_flux;
    std::optional<QString> m_cask;
    bool m_autoPermiseParLApp;
};

size_t qHash(const AppDuMac &app, size_t graine = 0) noexcept;

} // namespace Tessolin
