#include "Installees/AppDuMac.h"

#include <QHashFunctions>

namespace Tessolin {

namespace {

template<class T>
size_t hacherOptionnel(const std::optional<T> &valeur, size_t graine) noexcept
{
    using Tessolin::qHash;
    using ::qHash;
    return valeur ? qHashMulti(graine, true, *valeur) : qHashMulti(graine, false);
}

} // namespace

AppDuMac::AppDuMac(Champs champs)
    : appIPhone(champs.appIPhone)
    , itemId(champs.itemId)
    , storeNonGere(champs.storeNonGere)
    , setapp(champs.setapp)
    , microsoftID(std::move(champs.microsoftID))
    , electron(std::move(champs.electron))
    , gestionnaire(champs.gestionnaire)
    , m_chemin(std::move(champs.chemin))
    , m_nom(std::move(champs.nom))
    , m_identifiant(std::move(champs.identifiant))
    , m_version(std::move(champs.version))
    , m_build(std::move(champs.build))
    , m_famille(champs.famille)
    , m_flux(std::move(champs.flux))
    , m_cask(std::move(champs.cask))
    , m_autoPermiseParLApp(champs.autoPermiseParLApp)
{
}

const QString &AppDuMac::cleNotification() const noexcept [[clang::lifetimebound]]
{
    return m_identifiant.isEmpty() ? m_chemin : m_identifiant;
}

QString AppDuMac::nomFichier() const
{
    QStringView chemin(m_chemin);
    while (chemin.endsWith(u'/') && chemin.size() > 1)
        chemin.chop(1);
    const qsizetype barre = chemin.lastIndexOf(u'/');
    return chemin.sliced(barre + 1).toString();
}

size_t qHash(const AppDuMac &app, size_t graine) noexcept
{
    size_t h = qHashMulti(graine, app.chemin(), app.nom(), app.identifiant(), app.version(), app.build(),
                          app.famille());
    h = hacherOptionnel(app.flux(), h);
    h = hacherOptionnel(app.cask(), h);
    h = qHashMulti(h, app.autoPermiseParLApp(), app.appIPhone);
    h = hacherOptionnel(app.itemId, h);
    h = qHashMulti(h, app.storeNonGere, app.setapp);
    h = hacherOptionnel(app.microsoftID, h);
    h = hacherOptionnel(app.electron, h);
    h = hacherOptionnel(app.gestionnaire, h);
    return h;
}

} // namespace Tessolin

#include "moc_AppDuMac.cpp"
