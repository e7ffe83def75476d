#include "Store/VaviVaVidStore.h"

namespace Tessolin {

QCoro::Task<> VaviVaVidStore::mettreAJour(AppDuMac app)
{
    Q_UNUSED(app);
    co_return;
}

void VaviVaVidStore::ignorer(const AppDuMac &app)
{
    Q_UNUSED(app);
}

void VaviVaVidStore::nePlusIgnorer(const AppDuMac &app)
{
    Q_UNUSED(app);
}

void VaviVaVidStore::poserAuto(bool actif, const AppDuMac &app)
{
    Q_UNUSED(actif);
    Q_UNUSED(app);
}

bool VaviVaVidStore::caskOuvert(const AppDuMac &app) const
{
    Q_UNUSED(app);
    return false;
}

QString VaviVaVidStore::raisonOuverte(const AppDuMac &app, bool entreTemps) const
{
    Q_UNUSED(app);
    Q_UNUSED(entreTemps);
    return {};
}

void VaviVaVidStore::noterEssaiBrew(const AppDuMac &app, const ResultatAction &resultat,
                                    const std::optional<QString> &version)
{
    Q_UNUSED(app);
    Q_UNUSED(resultat);
    Q_UNUSED(version);
}

void VaviVaVidStore::noter(const AppDuMac &app, const ResultatAction &resultat)
{
    Q_UNUSED(app);
    Q_UNUSED(resultat);
}

QList<QList<AppDuMac>> VaviVaVidStore::grouper(const QList<AppDuMac> &apps,
                                               const std::function<std::optional<QString>(const AppDuMac &)> &cle)
{
    Q_UNUSED(apps);
    Q_UNUSED(cle);
    return {};
}

QCoro::Task<> VaviVaVidStore::autoHomebrew()
{
    co_return;
}

PlanMiseAJourGenerale VaviVaVidStore::planToutMettreAJour() const
{
    return {};
}

QCoro::Task<IssueToutMettreAJour> VaviVaVidStore::toutMettreAJour(PlanMiseAJourGenerale confirme)
{
    Q_UNUSED(confirme);
    co_return IssueToutMettreAJour::rien();
}

void VaviVaVidStore::annulerToutMettreAJour()
{
    m_toutAnnule = true;
}

PlanMiseAJourGenerale VaviVaVidStore::reduire(const PlanMiseAJourGenerale &fraiche,
                                              const PlanMiseAJourGenerale &confirme)
{
    Q_UNUSED(fraiche);
    Q_UNUSED(confirme);
    return {};
}

} // namespace Tessolin
