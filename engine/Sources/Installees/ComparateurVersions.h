#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace Tessolin {

// The one comparison of version texts. No answer when a version cannot be read or the two
// follow different numbering schemes.
namespace ComparateurVersions {

enum class Resultat { plusAncienne, egale, plusRecente };

std::optional<QList<quint64>> morceaux(QStringView texte);
std::optional<Resultat> comparer(QStringView a, QStringView b);
std::optional<Resultat> comparerAuCatalogue(QStringView installee, QStringView build, QStringView proposee);

} // namespace ComparateurVersions

namespace FormatVersions {

struct Paire {
    QString installee;
    QString nouvelle;
    bool operator==(const Paire &) const = default;
};

// Two versions that read the same are told apart by their builds, and only then.
Paire paire(const QString &installee, const QString &build, const QString &nouvelle,
            const std::optional<QString> &buildPropose);

} // namespace FormatVersions

} // namespace Tessolin
