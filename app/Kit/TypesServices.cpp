#include "TypesServices.h"

#include <QJSEngine>

namespace Ilvaren::Kit {

AppSettings *AppSettingsQml::create(QQmlEngine *, QJSEngine *)
{
    AppSettings &reglages = AppSettings::shared();
    // The settings outlive every engine: none may delete them.
    QJSEngine::setObjectOwnership(&reglages, QJSEngine::CppOwnership);
    return &reglages;
}

} // namespace Ilvaren::Kit
