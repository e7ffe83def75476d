#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroFuture>

#include <QPointer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

const QString prefixeTout = u"Tout mettre à jour : "_s;

std::optional<QString> cleCask(const AppDuMac &app)
{
    return app.cask();
}

std::optional<QString> cleMicrosoft(const AppDuMac &app)
{
    return app.microsoftID();
}

// The version proposed now, which may differ from the one the run was started for.
std::optional<QString> versionProposee(const Etat &etat, const AppDuMac &app)
{
    const auto entree = etat.proposees.constFind(app.chemin());
    if (entree == etat.proposees.cend())
        return std::nullopt;
    return entree->proposee.version;
}

} // namespace

// --- One application

QCoro::Task<> VaviVaVidStore::mettreAJour(AppDuMac app)
{
    if (m_ferme || m_enCours.contains(app.chemin()))
        co_return;

    QPointer<VaviVaVidStore> garde(this);
    Plateforme::ReleveEnCours releve = co_await actions.relever();
    if (!garde || m_ferme || m_enCours.contains(app.chemin()))
        co_return;
    const Ouvertes ouvertesMaintenant = ouvertes(std::move(releve));

    const auto refuserOccupe = [&] {
        actions.journal.ecrire(app.nom() + u" : refusé, une installation est déjà en cours"_s);
        noter(app, ResultatAction::occupe());
        enregistrer();
    };

    // Only the runs of a tool are counted and refused while busy. The row's Update button is
    // already disabled for them while `occupe()` holds, yet the store tests it again: a click
    // handled before the screen learnt of another start still comes here, and the refusal is what
    // records `occupe` on the row. Neither test is redundant.
    bool compte = false;
    switch (app.famille()) {
    case FamilleApp::homebrew:
        if (occupe()) {
            refuserOccupe();
            co_return;
        }
        if (caskOuvert(app, ouvertesMaintenant)) {
            actions.journal.ecrire(raisonOuverte(app, false, ouvertesMaintenant) + u", "_s + app.nom()
                                   + u" : rien lancé"_s);
            noter(app, ResultatAction::appOuverte());
            enregistrer();
            co_return;
        }
        compte = true;
        break;
    case FamilleApp::microsoft:
        // An open Microsoft application only gets Microsoft AutoUpdate opened, which installs nothing:
        // neither refused while busy nor counted.
        if (ActionsMiseAJour::applicationOuverte(app, ouvertesMaintenant.enCours))
            break;
        if (occupe()) {
            refuserOccupe();
            co_return;
        }
        compte = true;
        break;
    case FamilleApp::appStore:
    case FamilleApp::sparkle:
    case FamilleApp::electron:
    case FamilleApp::gereeAilleurs:
    case FamilleApp::autre:
        // They only open something, even while busy.
        break;
    }

    if (compte)
        setManuelEnCours(m_manuelEnCours + 1);
    ajouterEnCours(app.chemin());
    const std::optional<VersionProposee> p = proposee(app);
    const ActionsMiseAJour copie = actions;

    const ResultatAction resultat = co_await copie.mettreAJour(app, p, ouvertesMaintenant.enCours);
    if (!garde)
        co_return;

    retirerEnCours(app.chemin());
    if (compte)
        setManuelEnCours(m_manuelEnCours - 1);
    noterEssaiBrew(app, resultat, p ? std::optional<QString>(p->version) : std::nullopt);
    noter(app, resultat);
    // Saved before the re-listing: a quit while it runs must not lose the result, nor the pause
    // that keeps a cask asking for a password from being tried again at the next launch.
    enregistrer();
    if (resultat.cas() == ResultatAction::Cas::fait) {
        co_await relister();
        if (!garde)
            co_return;
    }
    enregistrer();
}

VaviVaVidStore::Ouvertes VaviVaVidStore::ouvertes(Plateforme::ReleveEnCours enCours) const
{
    Ouvertes resultat{std::move(enCours), {}};
    for (const AppDuMac &app : m_apps) {
        if (app.famille() != FamilleApp::homebrew || !app.cask() || resultat.parCask.contains(*app.cask()))
            continue;
        if (ActionsMiseAJour::applicationOuverte(app, resultat.enCours))
            resultat.parCask.insert(*app.cask(), app);
    }
    return resultat;
}

bool VaviVaVidStore::caskOuvert(const AppDuMac &app, const Plateforme::ReleveEnCours &enCours) const
{
    return caskOuvert(app, ouvertes(enCours));
}

bool VaviVaVidStore::caskOuvert(const AppDuMac &app, const Ouvertes &ouvertes)
{
    if (app.famille() == FamilleApp::homebrew && app.cask() && ouvertes.parCask.contains(*app.cask()))
        return true;
    return ActionsMiseAJour::applicationOuverte(app, ouvertes.enCours).has_value();
}

QString VaviVaVidStore::raisonOuverte(const AppDuMac &app, bool entreTemps, const Ouvertes &ouvertes)
{
    if (ActionsMiseAJour::applicationOuverte(app, ouvertes.enCours))
        return app.nom() + (entreTemps ? u" est ouverte entre-temps"_s : u" est ouverte"_s);
    if (app.cask()) {
        const auto autre = ouvertes.parCask.constFind(*app.cask());
        if (autre != ouvertes.parCask.cend())
            return autre->nom() + u" (même cask) est ouverte"_s;
    }
    return app.nom() + u" est ouverte"_s;
}

void VaviVaVidStore::noterEssaiBrew(const AppDuMac &app, const ResultatAction &resultat,
                                    const std::optional<QString> &version)
{
    if (app.famille() != FamilleApp::homebrew)
        return;
    switch (resultat.cas()) {
    case ResultatAction::Cas::fait:
        if (m_etat.echecsAuto.contains(app.chemin()))
            modifierEtat([&](Etat &etat) { etat.echecsAuto.remove(app.chemin()); });
        return;
    // Lasting causes: trying the same version again would fail the same way.
    case ResultatAction::Cas::motDePasse:
    case ResultatAction::Cas::echec:
    case ResultatAction::Cas::rienInstalle:
    case ResultatAction::Cas::microsoftIntrouvable:
    case ResultatAction::Cas::gestionDesApps:
    case ResultatAction::Cas::occupe:
        if (version)
            modifierEtat([&](Etat &etat) { etat.echecsAuto.insert(app.chemin(), *version); });
        return;
    // Passing causes: the next automatic run tries again.
    case ResultatAction::Cas::ouvert:
    case ResultatAction::Cas::appOuverte:
    case ResultatAction::Cas::brewIntrouvable:
    case ResultatAction::Cas::echecReseau:
    case ResultatAction::Cas::delaiDepasse:
        return;
    }
}

void VaviVaVidStore::noter(const AppDuMac &app, const ResultatAction &resultat)
{
    const ResultatDate entree{resultat, maintenant()};
    modifierEtat([&](Etat &etat) { etat.resultats.insert(app.chemin(), entree); });
}

QList<QList<AppDuMac>> VaviVaVidStore::grouper(const QList<AppDuMac> &apps,
                                               const std::function<std::optional<QString>(const AppDuMac &)> &cle)
{
    QList<QList<AppDuMac>> groupes;
    QHash<QString, qsizetype> parCle;
    for (const AppDuMac &app : apps) {
        const std::optional<QString> k = cle(app);
        if (k) {
            const auto connu = parCle.constFind(*k);
            if (connu != parCle.cend()) {
                groupes[*connu].append(app);
                continue;
            }
            parCle.insert(*k, groupes.size());
        }
        groupes.append(QList<AppDuMac>{app});
    }
    return groupes;
}

void VaviVaVidStore::ignorer(const AppDuMac &app)
{
    const std::optional<VersionProposee> p = proposee(app);
    if (!p)
        return;
    modifierEtat([&](Etat &etat) { etat.ignorees.insert(app.chemin(), p->version); });
    actions.journal.ecrire(app.nom() + u" : version "_s + p->version + u" ignorée"_s);
    incrementerRevision();
    enregistrer();
}

void VaviVaVidStore::nePlusIgnorer(const AppDuMac &app)
{
    if (!m_etat.ignorees.contains(app.chemin()))
        return;
    modifierEtat([&](Etat &etat) { etat.ignorees.remove(app.chemin()); });
    actions.journal.ecrire(app.nom() + u" : version plus ignorée"_s);
    incrementerRevision();
    enregistrer();
}

QCoro::Task<> VaviVaVidStore::poserAuto(bool actif, AppDuMac app)
{
    m_cacheAuto.clear();
    switch (app.famille()) {
    case FamilleApp::homebrew: {
        if (!app.cask())
            co_return;
        const QString cask = *app.cask();
        modifierEtat([&](Etat &etat) {
            if (actif) {
                etat.casksAuto.insert(cask);
                // A new "Auto" starts unpaused.
                etat.echecsAuto.remove(app.chemin());
            } else {
                etat.casksAuto.remove(cask);
            }
        });
        enregistrer();
        incrementerRevision();
        co_return;
    }
    case FamilleApp::sparkle: {
        QPointer<VaviVaVidStore> garde(this);
        QList<AppDuMac> sparkle{app};
        for (const AppDuMac &autre : std::as_const(m_apps)) {
            if (autre.famille() == FamilleApp::sparkle)
                sparkle.append(autre);
        }
        // Read back with the other Sparkle applications, which may share its domain.
        QHash<QString, EtatAuto> autos = co_await QtConcurrent::run(
            ReglageSparkle::ecritures(), [reglage = actions.sparkle, app, actif, sparkle = std::move(sparkle)] {
                reglage.poser(actif, app);
                return autosSparkle(reglage, sparkle);
            });
        if (!garde)
            co_return;
        viderCacheAuto(std::move(autos));
        actions.journal.ecrire(u"Sparkle "_s + app.identifiant() + u" : auto "_s + (actif ? u"oui"_s : u"non"_s));
        incrementerRevision();
        co_return;
    }
    case FamilleApp::appStore:
    case FamilleApp::microsoft:
    case FamilleApp::electron:
    case FamilleApp::gereeAilleurs:
    case FamilleApp::autre:
        co_return;
    }
}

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
    for (const QList<AppDuMac> &groupe : grouper(candidats, cleCask)) {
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
            noterEssaiBrew(membre, resultat, versionProposee(m_etat, membre));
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

// --- All applications

QCoro::Task<PlanMiseAJourGenerale> VaviVaVidStore::planToutMettreAJour()
{
    QPointer<VaviVaVidStore> garde(this);
    Plateforme::ReleveEnCours enCours = co_await actions.relever();
    if (!garde)
        co_return PlanMiseAJourGenerale();
    co_return planToutMettreAJour(enCours);
}

PlanMiseAJourGenerale VaviVaVidStore::planToutMettreAJour(const Plateforme::ReleveEnCours &enCours) const
{
    return plan(ouvertes(enCours));
}

PlanMiseAJourGenerale VaviVaVidStore::plan(const Ouvertes &ouvertes) const
{
    // Each tool is asked once for the whole plan.
    const bool brew = actions.brew && actions.brew->disponible();
    const bool microsoft = actions.microsoft && actions.microsoft->disponible();
    PlanMiseAJourGenerale plan;
    for (const AppDuMac &app : aMettreAJour()) {
        if (m_enCours.contains(app.chemin()))
            continue;
        switch (app.famille()) {
        case FamilleApp::appStore:
            plan.store.append(app);
            break;
        case FamilleApp::microsoft:
            if (!app.microsoftID())
                plan.uneParUne.append(app);
            else if (!microsoft)
                plan.sansOutil.append(app);
            else if (ActionsMiseAJour::applicationOuverte(app, ouvertes.enCours))
                plan.ouvertes.append(app);
            else
                plan.microsoft.append(app);
            break;
        case FamilleApp::homebrew:
            if (!app.cask())
                plan.uneParUne.append(app);
            else if (!brew)
                plan.sansOutil.append(app);
            else if (caskOuvert(app, ouvertes))
                plan.ouvertes.append(app);
            else
                plan.homebrew.append(app);
            break;
        case FamilleApp::sparkle:
        case FamilleApp::electron:
        case FamilleApp::gereeAilleurs:
        case FamilleApp::autre:
            plan.uneParUne.append(app);
            break;
        }
    }
    return plan;
}

PlanMiseAJourGenerale VaviVaVidStore::reduire(const PlanMiseAJourGenerale &fraiche,
                                              const PlanMiseAJourGenerale &confirme)
{
    const auto garder = [](const QList<AppDuMac> &liste, const QList<AppDuMac> &contre) {
        QSet<QString> chemins;
        for (const AppDuMac &app : contre)
            chemins.insert(app.chemin());
        QList<AppDuMac> gardees;
        for (const AppDuMac &app : liste) {
            if (chemins.contains(app.chemin()))
                gardees.append(app);
        }
        return gardees;
    };
    PlanMiseAJourGenerale plan;
    plan.homebrew = garder(fraiche.homebrew, confirme.homebrew);
    plan.microsoft = garder(fraiche.microsoft, confirme.microsoft);
    plan.store = garder(fraiche.store, confirme.store);
    plan.uneParUne = garder(fraiche.uneParUne, confirme.uneParUne);
    plan.sansOutil = garder(fraiche.sansOutil, confirme.sansOutil);
    // Confirmed for running and opened since: it stays, as open.
    plan.ouvertes = garder(fraiche.ouvertes, confirme.homebrew + confirme.microsoft + confirme.ouvertes);
    return plan;
}

QCoro::Task<IssueToutMettreAJour> VaviVaVidStore::toutMettreAJour(PlanMiseAJourGenerale confirme)
{
    const auto refuser = [this] {
        actions.journal.ecrire(prefixeTout + u"refusé, une installation est déjà en cours"_s);
        return IssueToutMettreAJour::occupe();
    };
    if (m_ferme)
        co_return IssueToutMettreAJour::rien();
    // The "Update all" button is disabled while busy, but the plan was confirmed in an alert,
    // during which anything may have started: the screen then shows the busy alert for this answer.
    if (occupe())
        co_return refuser();

    QPointer<VaviVaVidStore> garde(this);
    Plateforme::ReleveEnCours releve = co_await actions.relever();
    if (!garde || m_ferme)
        co_return IssueToutMettreAJour::rien();
    // Something may have started while the running applications were read.
    if (occupe())
        co_return refuser();
    std::optional<Ouvertes> ouvertesMaintenant = ouvertes(std::move(releve));

    const PlanMiseAJourGenerale plan = reduire(this->plan(*ouvertesMaintenant), confirme);
    const auto noterOuvertes = [&] {
        for (const AppDuMac &app : plan.ouvertes) {
            actions.journal.ecrire(prefixeTout + app.nom() + u" est ouverte, sautée"_s);
            noter(app, ResultatAction::appOuverte());
        }
    };

    if (plan.rienALancer()) {
        noterOuvertes();
        if (!plan.ouvertes.isEmpty())
            enregistrer();
        actions.journal.ecrire(prefixeTout + u"rien à lancer"_s);
        co_return IssueToutMettreAJour::rien();
    }

    setToutEnCours(true);
    m_toutAnnule = false;
    actions.journal.ecrire(prefixeTout + QString::number(plan.homebrew.size()) + u" Homebrew, "_s
                           + QString::number(plan.microsoft.size()) + u" Microsoft, "_s
                           + QString::number(plan.store.size()) + u" Store, "_s
                           + QString::number(plan.uneParUne.size()) + u" une par une, "_s
                           + QString::number(plan.ouvertes.size()) + u" ouvertes, "_s
                           + QString::number(plan.sansOutil.size()) + u" sans outil"_s);

    if (!plan.store.isEmpty()) {
        actions.ouvrirMisesAJourStore();
        for (const AppDuMac &app : plan.store)
            noter(app, ResultatAction::ouvert());
    }
    noterOuvertes();

    struct Groupe {
        QList<AppDuMac> membres;
        bool microsoft;
    };
    QList<Groupe> groupes;
    for (QList<AppDuMac> &membres : grouper(plan.homebrew, cleCask))
        groupes.append(Groupe{std::move(membres), false});
    for (QList<AppDuMac> &membres : grouper(plan.microsoft, cleMicrosoft))
        groupes.append(Groupe{std::move(membres), true});

    qsizetype faites = 0;
    qsizetype echecs = 0;
    qsizetype sautees = plan.ouvertes.size();
    bool installe = false;

    for (const Groupe &groupe : std::as_const(groupes)) {
        if (m_toutAnnule || m_ferme) {
            actions.journal.ecrire(prefixeTout + u"annulé, le reste n'est pas lancé"_s);
            break;
        }
        // The plan's snapshot serves the first group; after a run, what runs is read again.
        if (!ouvertesMaintenant) {
            Plateforme::ReleveEnCours enCours = co_await actions.relever();
            if (!garde)
                co_return IssueToutMettreAJour::lance(plan);
            ouvertesMaintenant = ouvertes(std::move(enCours));
        }
        const bool groupeOuvert = !groupe.microsoft && caskOuvert(groupe.membres.first(), *ouvertesMaintenant);

        QList<AppDuMac> gardes;
        for (const AppDuMac &membre : groupe.membres) {
            if (m_enCours.contains(membre.chemin()))
                continue;
            if (groupeOuvert || ActionsMiseAJour::applicationOuverte(membre, ouvertesMaintenant->enCours)) {
                actions.journal.ecrire(prefixeTout + raisonOuverte(membre, true, *ouvertesMaintenant) + u", "_s
                                       + membre.nom() + u" sautée"_s);
                noter(membre, ResultatAction::appOuverte());
                ++sautees;
                continue;
            }
            gardes.append(membre);
        }
        if (gardes.isEmpty())
            continue;

        for (const AppDuMac &membre : gardes)
            ajouterEnCours(membre.chemin());
        const AppDuMac &premier = gardes.first();
        const std::optional<VersionProposee> p = proposee(premier);

        const ActionsMiseAJour copie = actions;
        std::optional<ResultatAction> reponse;
        if (groupe.microsoft)
            reponse = co_await copie.installerMicrosoft(premier, premier.microsoftID().value_or(QString()), p);
        else
            reponse = co_await copie.upgrade(premier, premier.cask().value_or(QString()), p);
        if (!garde)
            co_return IssueToutMettreAJour::lance(plan);
        ouvertesMaintenant.reset();
        const ResultatAction resultat = *reponse;

        for (const AppDuMac &membre : gardes) {
            noterEssaiBrew(membre, resultat, versionProposee(m_etat, membre));
            noter(membre, resultat);
        }
        if (resultat.cas() == ResultatAction::Cas::fait) {
            faites += gardes.size();
            installe = true;
        } else {
            echecs += gardes.size();
        }
        enregistrer();
        for (const AppDuMac &membre : gardes)
            retirerEnCours(membre.chemin());
    }

    actions.journal.ecrire(prefixeTout + QString::number(faites) + u" faites, "_s + QString::number(echecs)
                           + u" échecs, "_s + QString::number(sautees) + u" sautées"_s);
    if (installe) {
        co_await relister();
        if (!garde)
            co_return IssueToutMettreAJour::lance(plan);
    }
    incrementerRevision();
    enregistrer();
    m_toutAnnule = false;
    setToutEnCours(false);
    co_return IssueToutMettreAJour::lance(plan);
}

void VaviVaVidStore::annulerToutMettreAJour()
{
    if (m_toutEnCours)
        m_toutAnnule = true;
}

} // namespace Tessolin
