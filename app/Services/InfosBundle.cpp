/*
 * Reads the embedded Info.plist resource into a dictionary and builds the localized version line
 * from its short version and build number.
 */
#include "InfosBundle.h"

#include "Plateforme/ListePropriete.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace Ilvaren::InfosBundle {

namespace {

QString texteOuInconnu(const std::optional<QVariantMap> &infos, const QString &cle)
{
    if (!infos)
        return u"?"_s;
    const QVariant valeur = infos->value(cle);
    // Only a value stored as text counts, so a number stored under the key also gives "?".
    return valeur.typeId() == QMetaType::QString ? valeur.toString() : u"?"_s;
}

} // namespace

const std::optional<QVariantMap> &principales()
{
    // A function-local static: the resource is opened and parsed on the first call only, and later
    // calls share that result, nullopt included.
    static const std::optional<QVariantMap> infos = []() -> std::optional<QVariantMap> {
        QFile fichier(u":/ilvaren/Info.plist"_s);
        if (!fichier.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Tessolin::Plateforme::lireDictionnaire(fichier.readAll());
    }();
    return infos;
}

QString version(const std::optional<QVariantMap> &infos, Language langue)
{
    return (langue == Language::es ? u"Versión %1 (%2)"_s : u"Version %1 (%2)"_s)
        .arg(texteOuInconnu(infos, u"CFBundleShortVersionString"_s), texteOuInconnu(infos, u"CFBundleVersion"_s));
}

} // namespace Ilvaren::InfosBundle
