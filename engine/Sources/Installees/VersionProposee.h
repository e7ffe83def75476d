#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace Tessolin {

// A version that a source offers for an installed application. The screens read `trackId`
// as undefined when absent.
struct VersionProposee {
    Q_GADGET
    Q_PROPERTY(QString version MEMBER version CONSTANT)
    Q_PROPERTY(QString affichage MEMBER affichage CONSTANT)
    Q_PROPERTY(QVariant trackId READ varianteTrackId CONSTANT)

public:
    QString version;   // compared with the installed version
    QString affichage; // shown to the user
    std::optional<qint64> trackId;

    bool operator==(const VersionProposee &) const = default;

    QJsonObject enJson() const;
    static std::optional<VersionProposee> depuisJson(const QJsonValue &valeur);

private:
    QVariant varianteTrackId() const { return trackId ? QVariant(*trackId) : QVariant(); }
};

// The answer of one look-up of one application.
class ReponseSource
{
public:
    enum class Cas { trouvee, absente, erreur };

    static ReponseSource trouvee(VersionProposee version) { return ReponseSource(Cas::trouvee, std::move(version)); }
    static ReponseSource absente() { return ReponseSource(Cas::absente, std::nullopt); }
    static ReponseSource erreur() { return ReponseSource(Cas::erreur, std::nullopt); }

    Cas cas() const noexcept { return m_cas; }
    // Present only for `trouvee`.
    const std::optional<VersionProposee> &version() const noexcept [[clang::lifetimebound]] { return m_version; }

    bool operator==(const ReponseSource &) const = default;

private:
    ReponseSource(Cas cas, std::optional<VersionProposee> version)
        : m_cas(cas)
        , m_version(std::move(version))
    {
    }

    Cas m_cas;
    std::optional<VersionProposee> m_version;
};

// Whether a JSON number is a whole number that fits in 64 bits; its value then.
std::optional<qint64> entierJson(const QJsonValue &valeur);

} // namespace Tessolin
