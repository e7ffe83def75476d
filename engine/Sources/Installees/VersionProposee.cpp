/*
 * Converts an offered version to and from JSON and tells whether a JSON number is a whole 64-bit
 * value. enJson writes version and affichage always, and trackId only when it is set. depuisJson
 * reads them back and refuses the whole object when a field has the wrong type.
 */
#include "Installees/VersionProposee.h"

#include <QVariant>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessolin {

std::optional<qint64> entierJson(const QJsonValue &valeur)
{
    if (!valeur.isDouble())
        return std::nullopt;
    const QVariant v = valeur.toVariant();
    // A number that Qt already holds as a 64-bit integer is returned exactly, without going
    // through a double.
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong();
    const double d = valeur.toDouble();
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(d);
}

QJsonObject VersionProposee::enJson() const
{
    QJsonObject objet{{u"version"_s, version}, {u"affichage"_s, affichage}};
    if (trackId)
        objet.insert(u"trackId"_s, *trackId);
    return objet;
}

std::optional<VersionProposee> VersionProposee::depuisJson(const QJsonValue &valeur)
{
    if (!valeur.isObject())
        return std::nullopt;
    const QJsonObject objet = valeur.toObject();
    const QJsonValue version = objet.value(u"version"_s);
    const QJsonValue affichage = objet.value(u"affichage"_s);
    if (!version.isString() || !affichage.isString())
        return std::nullopt;
    VersionProposee resultat{version.toString(), affichage.toString(), std::nullopt};
    const QJsonValue trackId = objet.value(u"trackId"_s);
    // A missing or null trackId both mean none. Any other value must be whole, so "7" or 7.5
    // rejects the whole object rather than dropping the id.
    if (!trackId.isUndefined() && !trackId.isNull()) {
        const auto entier = entierJson(trackId);
        if (!entier)
            return std::nullopt;
        resultat.trackId = entier;
    }
    return resultat;
}

} // namespace Tessolin

#include "moc_VersionProposee.cpp"
