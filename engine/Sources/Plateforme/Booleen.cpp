/*
 * Turns a loosely typed value into a boolean: a bool as it is, any number by being nonzero, a text
 * by a short list of true words; any other type gives no answer.
 */
#include "Plateforme/Booleen.h"

#include "Plateforme/Textes.h"

namespace Tessolin::Plateforme {

std::optional<bool> booleenSouple(const std::optional<QVariant> &valeur)
{
    if (!valeur)
        return std::nullopt;
    switch (valeur->metaType().id()) {
    case QMetaType::Bool:
        return valeur->toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return valeur->toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return valeur->toDouble() != 0.0;
    case QMetaType::QString: {
        const QString brut = valeur->toString();
        const QString bas = rognerEspacesEtTabulations(brut).toString().toLower();
        // Any other text, such as "no" or "2", is false rather than no answer.
        return bas == u"yes" || bas == u"true" || bas == u"1" || bas == u"y" || bas == u"t";
    }
    default:
        return std::nullopt;
    }
}

} // namespace Tessolin::Plateforme
