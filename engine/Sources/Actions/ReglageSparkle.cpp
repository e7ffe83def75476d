#include "Actions/ReglageSparkle.h"

#include <QString>

namespace Tessolin {

std::optional<bool> ReglageSparkle::booleen(const std::optional<QVariant> &valeur)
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
        QStringView texte = brut;
        while (!texte.isEmpty() && (texte.front() == u' ' || texte.front() == u'\t'))
            texte = texte.sliced(1);
        while (!texte.isEmpty() && (texte.back() == u' ' || texte.back() == u'\t'))
            texte.chop(1);
        const QString bas = texte.toString().toLower();
        return bas == u"yes" || bas == u"true" || bas == u"1" || bas == u"y" || bas == u"t";
    }
    default:
        return std::nullopt;
    }
}

} // namespace Tessolin
