#include "TypesServices.h"

#include "ObjetsQml.h"

#include <QJSEngine>

namespace Ilvaren::Kit {

AppSettings *AppSettingsQml::create(QQmlEngine *moteur, QJSEngine *)
{
    AppSettings &reglages = ObjetsQml::de<AppSettings>(moteur);
    // The settings outlive the engine: the engine may not delete them.
    QJSEngine::setObjectOwnership(&reglages, QJSEngine::CppOwnership);
    return &reglages;
}

} // namespace Ilvaren::Kit
