#pragma once

#include "L10n.h"
#include "ModeLancement.h"
#include "Notifications.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class AppSettings;

// The notifications switch and the network card's lines.
namespace ReglagesActions {

// What the application sends over the network, one line each. The line on its own updates names
// the host of their feed, and is left out when the build has no feed address.
QList<LString> lignesInternet(const std::optional<QVariantMap> &infos);

// The notifications switch: stores the setting, then connects or disconnects the announcements
// of `store` once the first launch is done; switching on in a run that reaches the notification
// server asks `centre` for permission first, without waiting for it.
void poserNotifications(bool actives, AppSettings &reglages, Tessolin::VaviVaVidStore &store,
                        CentreNotifications *centre, ModeLancement mode);

} // namespace ReglagesActions

} // namespace Ilvaren
