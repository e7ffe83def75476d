#include "Store/VaviVaVidStore.h"

#include <QPointer>

namespace Tessolin {

// --- Automatic Homebrew updates

QCoro::Task<> VaviVaVidStore::autoHomebrew()
{
    // Busy: nothing at all, not even a journal line; the next check tries again.
    if (m_ferme || !actions.brew || !actions.brew->disponible() || occupe())
        co_return;
    setAutoEnCours(true);

    // Taken once: a cask whose "Auto" is switched off while the run goes on is still run.
    QList<AppDuMac> candidats;
    for (const AppDuMac &app : aMettreAJour()) {
        if (app.famille() == FamilleApp::homebrew && app.cask() && m_etat.casksAuto.contains(*app.cask()))
            candidats.append(app);
    }

    QPointer<VaviVaVidStore> garde(this);
    bool installe = false;
    // What runs is looked at again after each run, which may have lasted minutes.
    std::optional<Ouvertes> ouvertesMaintenant;
    for (const QList<AppDuMac> &groupe : grouper(candidats, &AppDuMac::cask)) {
        if (m_ferme)
            break;
        if (!ouvertesMaintenant) {
            Plateforme::ReleveEnCours enCours = co_await actions.relever();
            if (!garde)
                co_return;
            ouvertesMaintenant = ouvertes(std::move(enCours));
        }
        // Tried again after the next check, once the application is closed.
        if (caskOuvert(groupe.first(), *ouvertesMaintenant))
            continue;

        QList<AppDuMac> choisis;
        for (const AppDuMac &membre : groupe) {
            if (m_enCours.contains(membre.chemin()))
                continue;
            const auto proposeeConnue = m_etat.proposees.constFind(membre.chemin());
            const auto echec = m_etat.echecsAuto.constFind(membre.chemin());
            const bool enPause = proposeeConnue != m_etat.proposees.cend() && echec != m_etat.echecsAuto.cend()
                && *echec == proposeeConnue->proposee.version;
            if (!enPause)
                choisis.append(membre);
        }
        if (choisis.isEmpty())
            continue;

        const AppDuMac &premier = choisis.first();
        const std::optional<VersionProposee> p = proposee(premier);
        for (const AppDuMac &membre : choisis)
            ajouterEnCours(membre.chemin());

        const ActionsMiseAJour copie = actions;
        const ResultatAction resultat = co_await copie.upgrade(premier, *premier.cask(), p);
        if (!garde)
            co_return;
        ouvertesMaintenant.reset();

        for (const AppDuMac &membre : choisis) {
            retirerEnCours(membre.chemin());
            noter(membre, resultat);
            noterEssaiBrew(membre, resultat, versionProposee(membre));
        }
        if (resultat.cas() == ResultatAction::Cas::fait) {
            installe = true;
            transmettreAnnonce(AnnonceMiseAJour::autoFaite(premier, p ? p->affichage : QString()));
            if (!garde)
                co_return;
        }
        // Each cask can take ten minutes: a quit in between must not lose the casks already run.
        enregistrer();
    }

    if (installe && !m_ferme) {
        co_await relister();
        if (!garde)
            co_return;
    }
    setAutoEnCours(false);
}

} // namespace Tessolin
