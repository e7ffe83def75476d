/*
 * Plans and runs "update all" for the apps that have an update. planToutMettreAJour reads the
 * running applications and sorts each app into a bucket: Store, Homebrew, Microsoft, one by one,
 * open, or no tool. toutMettreAJour takes the plan the user confirmed, rebuilds it from a fresh
 * reading, and keeps only the apps that sit in both. It then runs Homebrew groups by cask and
 * Microsoft groups by ID, one group at a time, reading the running applications again after each
 * run. m_enCours holds the paths being installed, so they are left out. m_toutAnnule, set by
 * annulerToutMettreAJour, stops the loop before the next group.
 */
#include "Store/VaviVaVidStore.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Starts every journal line written by this flow, so they can be told apart from other actions.
const QString prefixeTout = u"Tout mettre à jour : "_s;

} // namespace

QCoro::Task<PlanMiseAJourGenerale> VaviVaVidStore::planToutMettreAJour()
{
    // The store may be destroyed while the running applications are read; the guard then turns
    // null and an empty plan is returned.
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
    // Both tools are checked once, outside the loop, so every app in one plan sees the same
    // availability.
    const bool microsoft = actions.microsoft && actions.microsoft->disponible();
    PlanMiseAJourGenerale plan;
    for (const AppDuMac &app : aMettreAJour()) {
        // An app already being installed goes into no bucket, so neither the plan nor its count
        // includes it.
        if (m_enCours.contains(app.chemin()))
            continue;
        switch (app.famille()) {
        case FamilleApp::appStore:
            plan.store.append(app);
            break;
        case FamilleApp::microsoft:
            // The order of tests matters: an app with no ID goes one by one even when the tool is
            // missing, and only an app the tool could handle is checked for being open.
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
        // These families have no batch tool in this flow, so they always go one by one.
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

// Groups apps that share a key, in order of first appearance, and gives each app without a key a
// group of its own. For example, keys a, none, a, b give [[1,3],[2],[4]].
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
            // The recorded index is the position of the group appended just below.
            parCle.insert(*k, groupes.size());
        }
        groupes.append(QList<AppDuMac>{app});
    }
    return groupes;
}

// Keeps, in each bucket, the apps of the fresh plan whose path the confirmed plan also holds, in
// the fresh order. An app that appeared after confirmation is dropped. So is an app confirmed as
// open that is now closed, because it is not in the confirmed Homebrew list.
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
    // A closed store does nothing and reports nothing launched.
    if (m_ferme)
        co_return IssueToutMettreAJour::rien();
    // The "Update all" button is disabled while busy, but the plan was confirmed in an alert,
    // during which anything may have started: the screen then shows the busy alert for this answer.
    if (occupe())
        co_return refuserTout();

    QPointer<VaviVaVidStore> garde(this);
    Plateforme::ReleveEnCours releve = co_await actions.relever();
    if (!garde || m_ferme)
        co_return IssueToutMettreAJour::rien();
    // Something may have started while the running applications were read.
    if (occupe())
        co_return refuserTout();
    // Held as optional so that resetting it after a run forces the next group to read the running
    // applications again.
    std::optional<Ouvertes> ouvertesMaintenant = ouvertes(std::move(releve));

    const PlanMiseAJourGenerale plan = reduire(this->plan(*ouvertesMaintenant), confirme);
    // With nothing to launch, the open apps are still recorded as skipped, and the state is saved
    // only if there are any.
    if (plan.rienALancer()) {
        noterOuvertes(plan);
        if (!plan.ouvertes.isEmpty())
            enregistrer();
        actions.journal.ecrire(prefixeTout + u"rien à lancer"_s);
        co_return IssueToutMettreAJour::rien();
    }

    commencerTout(plan);
    // The skipped count starts with the apps already open at planning time; each group adds the
    // members it skips.
    BilanTout bilan{.sautees = plan.ouvertes.size()};
    for (const GroupeOutil &groupe : groupesOutils(plan)) {
        // Checked before each group, so a group already running finishes and only the groups after
        // it are not started.
        if (m_toutAnnule || m_ferme) {
            actions.journal.ecrire(prefixeTout + u"annulé, le reste n'est pas lancé"_s);
            break;
        }
        // The plan's snapshot serves the first group; after a run, what runs is read again.
        if (!ouvertesMaintenant) {
            Plateforme::ReleveEnCours enCours = co_await actions.relever();
            // If the store is gone, this returns at once, with no summary and without clearing the
            // busy flag.
            if (!garde)
                co_return IssueToutMettreAJour::lance(plan);
            ouvertesMaintenant = ouvertes(std::move(enCours));
        }
        const QList<AppDuMac> lances = retenirFermees(groupe, *ouvertesMaintenant, bilan);
        // When every member was skipped, nothing ran, so the current snapshot stays valid for the
        // next group.
        if (lances.isEmpty())
            continue;

        const std::optional<ResultatAction> resultat = co_await lancerGroupe(lances, groupe.microsoft);
        // A null result means the store was destroyed during the run.
        if (!garde || !resultat)
            co_return IssueToutMettreAJour::lance(plan);
        // A run may have opened or closed applications, so the next group reads them again.
        ouvertesMaintenant.reset();
        bilan.compter(*resultat, lances.size());
    }

    actions.journal.ecrire(prefixeTout + QString::number(bilan.faites) + u" faites, "_s
                           + QString::number(bilan.echecs) + u" échecs, "_s + QString::number(bilan.sautees)
                           + u" sautées"_s);
    // The apps are listed again only if at least one group succeeded.
    if (bilan.installe) {
        co_await relister();
        if (!garde)
            co_return IssueToutMettreAJour::lance(plan);
    }
    incrementerRevision();
    enregistrer();
    // Clears the cancel request along with the busy flag, so the next run does not start
    // cancelled.
    m_toutAnnule = false;
    setToutEnCours(false);
    co_return IssueToutMettreAJour::lance(plan);
}

IssueToutMettreAJour VaviVaVidStore::refuserTout()
{
    actions.journal.ecrire(prefixeTout + u"refusé, une installation est déjà en cours"_s);
    return IssueToutMettreAJour::occupe();
}

void VaviVaVidStore::noterOuvertes(const PlanMiseAJourGenerale &plan)
{
    for (const AppDuMac &app : plan.ouvertes) {
        actions.journal.ecrire(prefixeTout + app.nom() + u" est ouverte, sautée"_s);
        noter(app, ResultatAction::appOuverte());
    }
}

void VaviVaVidStore::commencerTout(const PlanMiseAJourGenerale &plan)
{
    setToutEnCours(true);
    m_toutAnnule = false;
    actions.journal.ecrire(prefixeTout + QString::number(plan.homebrew.size()) + u" Homebrew, "_s
                           + QString::number(plan.microsoft.size()) + u" Microsoft, "_s
                           + QString::number(plan.store.size()) + u" Store, "_s
                           + QString::number(plan.uneParUne.size()) + u" une par une, "_s
                           + QString::number(plan.ouvertes.size()) + u" ouvertes, "_s
                           + QString::number(plan.sansOutil.size()) + u" sans outil"_s);
    if (!plan.store.isEmpty()) {
        // Store apps are not installed here: the Store's update page is opened once, and each app
        // is marked as opened.
        actions.ouvrirMisesAJourStore();
        for (const AppDuMac &app : plan.store)
            noter(app, ResultatAction::ouvert());
    }
    noterOuvertes(plan);
}

// Homebrew groups come first, then Microsoft groups. The flag tells lancerGroupe which tool to
// call.
QList<VaviVaVidStore::GroupeOutil> VaviVaVidStore::groupesOutils(const PlanMiseAJourGenerale &plan)
{
    QList<GroupeOutil> groupes;
    for (QList<AppDuMac> &membres : grouper(plan.homebrew, &AppDuMac::cask))
        groupes.append(GroupeOutil{std::move(membres), false});
    for (QList<AppDuMac> &membres : grouper(plan.microsoft, &AppDuMac::microsoftID))
        groupes.append(GroupeOutil{std::move(membres), true});
    return groupes;
}

QList<AppDuMac> VaviVaVidStore::retenirFermees(const GroupeOutil &groupe, const Ouvertes &ouvertesMaintenant,
                                               BilanTout &bilan)
{
    // Members of a Homebrew group share one cask, so the first member's check decides for the
    // whole group; Microsoft members are checked one by one.
    const bool groupeOuvert = !groupe.microsoft && caskOuvert(groupe.membres.first(), ouvertesMaintenant);
    QList<AppDuMac> retenues;
    for (const AppDuMac &membre : groupe.membres) {
        // A member whose install started after planning is left out without being counted.
        if (m_enCours.contains(membre.chemin()))
            continue;
        if (groupeOuvert || ActionsMiseAJour::applicationOuverte(membre, ouvertesMaintenant.enCours)) {
            actions.journal.ecrire(prefixeTout + raisonOuverte(membre, true, ouvertesMaintenant) + u", "_s
                                   + membre.nom() + u" sautée"_s);
            noter(membre, ResultatAction::appOuverte());
            ++bilan.sautees;
            continue;
        }
        retenues.append(membre);
    }
    return retenues;
}

// Marks every member as installing and calls the tool once with the first member's key and
// proposed version. It then records the same answer for each member, saves, and clears the marks.
QCoro::Task<std::optional<ResultatAction>> VaviVaVidStore::lancerGroupe(QList<AppDuMac> membres, bool microsoft)
{
    for (const AppDuMac &membre : membres)
        ajouterEnCours(membre.chemin());
    const AppDuMac premier = membres.first();
    const std::optional<VersionProposee> p = proposee(premier);

    QPointer<VaviVaVidStore> garde(this);
    // The call runs on a local copy, which outlives the await even if the store is destroyed.
    const ActionsMiseAJour copie = actions;
    std::optional<ResultatAction> reponse;
    if (microsoft)
        reponse = co_await copie.installerMicrosoft(premier, premier.microsoftID().value_or(QString()), p);
    else
        reponse = co_await copie.upgrade(premier, premier.cask().value_or(QString()), p);
    // With the store gone, nothing is recorded and the installing marks are left in place.
    if (!garde)
        co_return std::nullopt;

    for (const AppDuMac &membre : membres) {
        noterEssaiBrew(membre, *reponse, versionProposee(membre));
        noter(membre, *reponse);
    }
    enregistrer();
    for (const AppDuMac &membre : membres)
        retirerEnCours(membre.chemin());
    co_return reponse;
}

// A whole group counts as done or failed together: a group of 3 that fails adds 3 to echecs, and
// one success sets installe.
void VaviVaVidStore::BilanTout::compter(const ResultatAction &resultat, qsizetype membres)
{
    if (resultat.cas() == ResultatAction::Cas::fait) {
        faites += membres;
        installe = true;
    } else {
        echecs += membres;
    }
}

// The request has an effect only while a run is in progress.
void VaviVaVidStore::annulerToutMettreAJour()
{
    if (m_toutEnCours)
        m_toutAnnule = true;
}

} // namespace Tessolin
