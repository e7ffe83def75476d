#pragma once

#include "Enumerations.h"

#include <QList>
#include <QString>

namespace Tessolin {

class VaviVaVidStore;

// The filters of VaviVaVidStore::filtrer() for screens that show thousands of applications and
// read them again at each change: flags and counts rather than copies of the applications.
namespace FiltresApps {

// For each application of the store's apps(), in its order, whether filtrer() keeps it.
QList<bool> gardees(const VaviVaVidStore &store, FiltreApps filtre, const QString &recherche);
// How many applications each filter keeps without a search, by the filter's value: each status
// is worked out once for all the filters.
QList<int> nombres(const VaviVaVidStore &store);

} // namespace FiltresApps

} // namespace Tessolin
