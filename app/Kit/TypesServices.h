#pragma once

#include "L10n.h"
#include "Reglages.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

namespace Ilvaren::Kit {

// The settings that the engine was given (ObjetsQml): screens bind to their properties.
struct AppSettingsQml {
    Q_GADGET
    QML_FOREIGN(Ilvaren::AppSettings)
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON

public:
    static AppSettings *create(QQmlEngine *, QJSEngine *);
};

// The interface languages as QML names them: QML reads only enumerators that start with a
// capital, so these stand for Language::fr, en, es and de, value for value. AppSettings.language
// compares equal to them: AppSettings.language === Language.De.
namespace LanguageQml {
Q_NAMESPACE
QML_NAMED_ELEMENT(Language)

enum Valeur {
    Fr = static_cast<int>(Language::fr),
    En = static_cast<int>(Language::en),
    Es = static_cast<int>(Language::es),
    De = static_cast<int>(Language::de),
};
Q_ENUM_NS(Valeur)

} // namespace LanguageQml

} // namespace Ilvaren::Kit
