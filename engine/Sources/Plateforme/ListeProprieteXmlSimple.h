#pragma once

#include <QByteArrayView>
#include <QVariantMap>

#include <optional>
#include <span>
#include <string_view>

namespace Tessolin::Plateforme {

// Some keys of an XML property list of the plainest form, as tools write it, read without building
// its tree: one dictionary of keys, texts, whole numbers, reals, booleans, dates, data and
// containers, with no comment, attribute, CDATA section or character reference, and only the five
// named entities. Nothing as soon as the document is of another form, or a key asked for holds
// anything but a text, a whole number or a boolean: libplist then reads it.
//
// For a document it answers, what libplist 2.2 reads is a dictionary whose every value converts,
// and these keys hold there what is answered here. Only for a document that the examination of
// ExamenListePropriete.h has accepted.
// Whether a key, as the document writes it in UTF-8, is the key asked for once read into a QString,
// which drops one leading byte-order mark.
inline bool cleDemandee(std::string_view cle, std::string_view demandee)
{
    constexpr std::string_view marque = "\xEF\xBB\xBF";
    if (cle.starts_with(marque))
        cle.remove_prefix(marque.size());
    return cle == demandee;
}

std::optional<QVariantMap> clesXmlSimple(QByteArrayView octets, std::span<const char *const> cles);

} // namespace Tessolin::Plateforme
