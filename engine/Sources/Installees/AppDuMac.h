#pragma once

#include "Enumerations.h"
#include "Installees/SourceElectron.h"

#include <QHash>
#include <QHashFunctions>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace Tessolin {

namespace Gestionnaires {
inline constexpr QStringView creativeCloud = u"com.adobe.acc.AdobeCreativeCloud";
inline constexpr QStringView setapp = u"com.setapp.DesktopClient";
} // namespace Gestionnaires

// One installed application. The first nine fields are fixed when the record is made; the
// screens read every field as a property, an absent optional as an empty text or URL
// (`flux`, `cask`, `microsoftID`, `electron`) or as undefined (`itemId`, `gestionnaire`).
class AppDuMac
{
    Q_GADGET
    Q_PROPERTY(QString chemin READ chemin CONSTANT)
    Q_PROPERTY(QString nom READ nom CONSTANT)
    Q_PROPERTY(QString identifiant READ identifiant CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString build READ build CONSTANT)
    Q_PROPERTY(Tessolin::FamilleApp famille READ famille CONSTANT)
    Q_PROPERTY(QString flux READ texteFlux CONSTANT)
    Q_PROPERTY(QString cask READ texteCask CONSTANT)
    Q_PROPERTY(bool autoPermiseParLApp READ autoPermiseParLApp CONSTANT)
    Q_PROPERTY(bool appIPhone MEMBER appIPhone CONSTANT)
    Q_PROPERTY(QVariant itemId READ varianteItemId CONSTANT)
    Q_PROPERTY(bool storeNonGere MEMBER storeNonGere CONSTANT)
    Q_PROPERTY(bool setapp MEMBER setapp CONSTANT)
    Q_PROPERTY(QString microsoftID READ texteMicrosoftID CONSTANT)
    Q_PROPERTY(QUrl electron READ adresseElectron CONSTANT)
    Q_PROPERTY(QVariant gestionnaire READ varianteGestionnaire CONSTANT)
    Q_PROPERTY(QString cleNotification READ cleNotification CONSTANT)
    Q_PROPERTY(QString nomFichier READ nomFichier CONSTANT)

public:
    // Every field by name: `AppDuMac({.chemin = ..., .nom = ..., .famille = ...})`.
    struct Champs {
        QString chemin;
        // None: the bundle's file name without ".app", as the inventory names every bundle.
        std::optional<QString> nom;
        QString identifiant;
        QString version;
        QString build;
        FamilleApp famille = FamilleApp::autre;
        std::optional<QString> flux;
        std::optional<QString> cask;
        bool autoPermiseParLApp = true;
        bool appIPhone = false;
        std::optional<qint64> itemId;
        bool storeNonGere = false;
        bool setapp = false;
        std::optional<QString> microsoftID;
        std::optional<SourceElectron> electron;
        std::optional<Gestionnaire> gestionnaire;
    };

    // A record of nothing, every text empty.
    AppDuMac() = default;
    explicit AppDuMac(Champs champs);

    const QString &chemin() const noexcept [[clang::lifetimebound]] { return m_chemin; }
    // Made on each call: most names are the bundle's file name and are not kept apart.
    QString nom() const { return m_nomDuChemin ? nomDuChemin(m_chemin) : m_nom; }
    const QString &identifiant() const noexcept [[clang::lifetimebound]] { return m_identifiant; }
    const QString &version() const noexcept [[clang::lifetimebound]] { return m_version; }
    const QString &build() const noexcept [[clang::lifetimebound]] { return m_build; }
    FamilleApp famille() const noexcept { return m_famille; }
    const std::optional<QString> &flux() const noexcept [[clang::lifetimebound]] { return rares().flux; }
    const std::optional<QString> &cask() const noexcept [[clang::lifetimebound]] { return rares().cask; }
    bool autoPermiseParLApp() const noexcept { return m_autoPermiseParLApp; }
    const std::optional<qint64> &itemId() const noexcept [[clang::lifetimebound]] { return rares().itemId; }
    const std::optional<QString> &microsoftID() const noexcept [[clang::lifetimebound]]
    {
        return rares().microsoftID;
    }
    const std::optional<SourceElectron> &electron() const noexcept [[clang::lifetimebound]]
    {
        return rares().electron;
    }
    void setItemId(std::optional<qint64> valeur);
    void setMicrosoftID(std::optional<QString> valeur);
    void setElectron(std::optional<SourceElectron> valeur);

    std::optional<Gestionnaire> gestionnaire;
    bool appIPhone = false;
    bool storeNonGere = false;
    bool setapp = false;

    const QString &id() const noexcept [[clang::lifetimebound]] { return m_chemin; }
    // Names the application in the announced versions and in notification identifiers.
    const QString &cleNotification() const noexcept [[clang::lifetimebound]];
    // The bundle's own file name, ".app" included.
    QString nomFichier() const;

    bool operator==(const AppDuMac &autre) const;

private:
    // The name shown for a bundle at `chemin`: its file name without ".app".
    static QString nomDuChemin(QStringView chemin);

    // What most bundles do not have, kept apart and shared between copies: a record without any
    // of it holds a null pointer.
    struct Rares : QSharedData {
        std::optional<QString> flux;
        std::optional<QString> cask;
        std::optional<QString> microsoftID;
        std::optional<qint64> itemId;
        std::optional<SourceElectron> electron;

        bool vide() const noexcept { return !flux && !cask && !microsoftID && !itemId && !electron; }
        bool operator==(const Rares &autre) const noexcept;
    };
    static const Rares aucune;

    const Rares &rares() const noexcept { return m_rares ? *m_rares.constData() : aucune; }
    // A block of its own, made when first needed.
    Rares &raresModifiables();
    void allegerRares();

    QString texteFlux() const { return flux().value_or(QString()); }
    QString texteCask() const { return cask().value_or(QString()); }
    QString texteMicrosoftID() const { return microsoftID().value_or(QString()); }
    QUrl adresseElectron() const { return electron() ? electron()->adresse : QUrl(); }
    QVariant varianteItemId() const { return itemId() ? QVariant(*itemId()) : QVariant(); }
    QVariant varianteGestionnaire() const
    {
        return gestionnaire ? QVariant::fromValue(*gestionnaire) : QVariant();
    }

    QString m_chemin;
    // Empty while the name is the one the path gives.
    QString m_nom;
    QString m_identifiant;
    QString m_version;
    QString m_build;
    QSharedDataPointer<Rares> m_rares;
    FamilleApp m_famille = FamilleApp::autre;
    bool m_autoPermiseParLApp = true;
    bool m_nomDuChemin = true;
};

size_t qHash(const AppDuMac &app, size_t graine = 0) noexcept;

} // namespace Tessolin
