/*
 * Gives the store's checking methods bodies that have no effect. chercher ignores every argument
 * and yields empty answers, while verifier, relireInstallees and notifierNouvelles return at once,
 * touching no state, journal or announcement.
 */
#include "Store/VaviVaVidStore.h"

namespace Tessolin {

QCoro::Task<VaviVaVidStore::Reponses> VaviVaVidStore::chercher(QList<AppDuMac> apps,
                                                               std::shared_ptr<ReseauVaviVaVid> reseau,
                                                               std::optional<QString> pays,
                                                               std::shared_ptr<const CatalogueHomebrew::Index> index,
                                                               Hotes hotes)
{
    Q_UNUSED(apps);
    Q_UNUSED(reseau);
    Q_UNUSED(pays);
    Q_UNUSED(index);
    Q_UNUSED(hotes);
    co_return {};
}

QCoro::Task<> VaviVaVidStore::verifier()
{
    co_return;
}

QCoro::Task<> VaviVaVidStore::relireInstallees()
{
    co_return;
}

void VaviVaVidStore::notifierNouvelles()
{
}

} // namespace Tessolin
