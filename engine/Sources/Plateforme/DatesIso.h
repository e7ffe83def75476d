#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

namespace Tessolin::Plateforme {

// The one date text that the engine stores: "yyyy-MM-ddTHH:mm:ssZ", in UTC, the fraction of a
// second dropped (rounded down). An invalid date has no text: the empty text.
QString texteIso8601(const QDateTime &date);

// Reads only that exact form. A fraction, an offset, a date alone or lower-case letters are
// nothing, unlike Qt::ISODate.
std::optional<QDateTime> dateIso8601(QStringView texte);
// The same, from a JSON value that must be a string.
std::optional<QDateTime> dateIso8601(const QJsonValue &valeur);

} // namespace Tessolin::Plateforme
