#include "Store/VaviVaVidStore.h"

#include <QCoro/QCoroFuture>

#include <QPointer>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace Tessolin {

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

std::optional<QString> VaviVaVidStore::versionProposee(const AppDuMac &app) const
{
    const std::optional<VersionProposee> p = proposee(app);
    return p ? std::optional<QString>(p->version) : std::nullopt;
}

} // namespace Tessolin
