/*
 * Writes and reads the engine's one UTC timestamp form. Writing cuts the time to whole seconds
 * before formatting. Reading checks the text character by character against a template, then lets
 * QDate and QTime refuse impossible values.
 */
#include "Plateforme/DatesIso.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

QString texteIso8601(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const qint64 ms = date.toMSecsSinceEpoch();
    // Rounds toward the earlier second even before the epoch: -1500 ms gives -2 s, where plain
    // division gives -1.
    const qint64 secondes = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    return QDateTime::fromSecsSinceEpoch(secondes, QTimeZone::utc())
        .toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

std::optional<QDateTime> dateIso8601(QStringView texte)
{
    // yyyy-MM-ddTHH:mm:ssZ
    constexpr QStringView modele = u"0000-00-00T00:00:00Z";
    if (texte.size() != modele.size())
        return std::nullopt;
    for (qsizetype i = 0; i < modele.size(); ++i) {
        const char16_t attendu = modele[i].unicode();
        const char16_t lu = texte[i].unicode();
        // A '0' in the template takes any ASCII digit; every other character must match exactly,
        // so a lower-case 'z' fails.
        if (attendu == u'0' ? (lu < u'0' || lu > u'9') : lu != attendu)
            return std::nullopt;
    }
    const auto nombre = [&](qsizetype debut, qsizetype longueur) {
        int n = 0;
        for (qsizetype i = debut; i < debut + longueur; ++i)
            n = n * 10 + (texte[i].unicode() - u'0');
        return n;
    };
    const QDate jour(nombre(0, 4), nombre(5, 2), nombre(8, 2));
    const QTime heure(nombre(11, 2), nombre(14, 2), nombre(17, 2));
    // Digits alone let through month 13 or hour 24; these checks refuse them.
    if (!jour.isValid() || !heure.isValid())
        return std::nullopt;
    return QDateTime(jour, heure, QTimeZone::utc());
}

std::optional<QDateTime> dateIso8601(const QJsonValue &valeur)
{
    if (!valeur.isString())
        return std::nullopt;
    return dateIso8601(QStringView(valeur.toString()));
}

} // namespace Tessolin::Plateforme
