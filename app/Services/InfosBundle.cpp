#include "InfosBundle.h"

#include "Plateforme/ListePropriete.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace Ilvaren::InfosBundle {

const std::optional<QVariantMap> &principales()
{
    static const std::optional<QVariantMap> infos = []() -> std::optional<QVariantMap> {
        QFile fichier(u":/ilvaren/Info.plist"_s);
        if (!fichier.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Tessolin::Plateforme::lireDictionnaire(fichier.readAll());
    }();
    return infos;
}

} // namespace Ilvaren::InfosBundle
