#include "AppDelegate.h"

#include "Composition.h"
#include "Emplacement.h"
#include "Quitter.h"

#include "Store/VaviVaVidStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QMessageBox>

namespace Ilvaren {

AppDelegate::AppDelegate(Composition &maison, QObject *parent)
    : QObject(parent)
    , m_maison(maison)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching()
{
    // Without a centre (a run that does not reach the notification server) no click can come.
    if (CentreSysteme *const centre = m_maison.preparerCommuns().centre.get())
        centre->installer();
}

void AppDelegate::applicationDidFinishLaunching()
{
    const Composition::Options &options = m_maison.options();
    // Nothing below may touch the user's session before the user has answered: the rest of the
    // launch follows the answer.
    if (!options.mode.verifieLEmplacement() || options.dansApplications()) {
        apresLaGarde();
        return;
    }
    m_garde = true;
    Composition::Communs &services = m_maison.preparerCommuns();
    Emplacement::demanderReel(options.mode, services.reglages.language(), *services.alertes,
                              [delegue = QPointer(this)](bool continuer) {
                                  if (!delegue || delegue->m_termine)
                                      return;
                                  delegue->m_garde = false;
                                  if (!continuer) {
                                      delegue->m_maison.options().terminer();
                                      return;
                                  }
                                  delegue->m_maison.communs()->horsApplications = true;
                                  delegue->apresLaGarde();
                              });
}

void AppDelegate::apresLaGarde()
{
    const Composition::Options &options = m_maison.options();
    // The store and the windows' controllers, made once; nothing is shown yet.
    Composition::StoreEtFenetres &ecrans = m_maison.preparerStoreEtFenetres();
    Composition::Communs &services = *m_maison.communs();
    AppSettings &reglages = services.reglages;

    services.menu.installer();
    Dock::poserReel(Dock::regle(ecrans.accueil.ouverte(), reglages.montrerDansLeDock()), options.mode,
                    services.activation);

    Tessolin::VaviVaVidStore &store = ecrans.store;
    m_store = &store;
    if (reglages.premierLancementFait())
        Annonces::brancher(store, reglages, [maison = &m_maison] { return maison->centre(); });
    store.demarrer();

    ecrans.icone.installer();
    connect(&ecrans.icone, &IconeBarre::presenceChangee, this, &AppDelegate::suivreElement);
    suivreElement();

    services.misesAJour.demarrer(options.infos, options.mode);
    m_ecouteMontrer = UneSeuleIlvaren::ecouter(m_maison.copie(), options.mode, [delegue = QPointer(this)] {
        if (delegue)
            delegue->montrerDemande();
    });
    if (!reglages.premierLancementFait())
        ecrans.accueil.montrer();
}

void AppDelegate::suivreElement()
{
    Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres();
    if (!ecrans || m_sortie)
        return;
    const std::optional<bool> presence = ecrans->icone.presence();
    m_maison.communs()->activation.setSansElement(presence == false);
    if (!presence || m_presenceConnue)
        return;
    m_presenceConnue = true;
    // A launch on a desktop with no tray would otherwise show nothing at all. Later, a panel
    // that goes away only for a restart must not bring the window up.
    if (!*presence && !ecrans->accueil.ouverte())
        montrerFenetrePrincipale();
}

void AppDelegate::applicationShouldTerminate(std::function<void(bool terminer)> reponse)
{
    if (!m_store || (!m_store->occupe() && m_store->enCours().isEmpty())) {
        reponse(true);
        return;
    }
    m_confirmation = true;
    Composition::Communs &services = *m_maison.communs();
    Quitter::demander(m_maison.options().mode, services.reglages.language(), *services.alertes,
                      [delegue = QPointer(this), reponse = std::move(reponse)](bool quitter) {
                          if (delegue)
                              delegue->m_confirmation = false;
                          reponse(quitter);
                      });
}

void AppDelegate::applicationWillTerminate()
{
    if (m_termine)
        return;
    m_termine = true;
    // An alert still waiting goes with the process, unanswered.
    if (m_garde || m_confirmation) {
        const QWidgetList fenetres = QApplication::topLevelWidgets();
        for (QWidget *const fenetre : fenetres) {
            if (qobject_cast<QMessageBox *>(fenetre))
                delete fenetre;
        }
    }
    if (m_store)
        m_store->arreter();
}

void AppDelegate::quitter()
{
    if (m_termine)
        return;
    if (m_sortie) {
        if (m_store)
            m_store->interrompreCommandes();
        return;
    }
    // The confirmation already asks; a quit at the guard needs no question.
    if (m_confirmation)
        return;
    applicationShouldTerminate([delegue = QPointer(this)](bool terminer) {
        if (delegue && terminer && !delegue->m_termine)
            delegue->sortir();
    });
}

void AppDelegate::sortir()
{
    if (!m_store || !m_store->enActivite()) {
        terminer();
        return;
    }
    // A tool stopped half-way may leave an application half-installed, and its result would be
    // lost: the commands end first, with nothing left on the screen.
    m_sortie = true;
    // A copy started meanwhile waits for this one to end rather than handing over to it.
    m_maison.copie().partir();
    m_maison.storeEtFenetres()->icone.retirer();
    const QWindowList fenetres = QGuiApplication::topLevelWindows();
    for (QWindow *const fenetre : fenetres)
        fenetre->hide();
    m_store->fermer();
    const auto siFini = [this] {
        if (m_store->enActivite())
            return;
        disconnect(m_store, nullptr, this, nullptr);
        terminer();
    };
    connect(m_store, &Tessolin::VaviVaVidStore::occupeChanged, this, siFini);
    connect(m_store, &Tessolin::VaviVaVidStore::enCoursChanged, this, siFini);
}

void AppDelegate::terminer()
{
    // A result recorded just now may wait for a save that follows a re-listing.
    if (m_sortie && m_store)
        m_store->enregistrer();
    m_maison.options().terminer();
}

void AppDelegate::montrerDemande()
{
    if (m_sortie)
        return;
    Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres();
    if (ecrans && ecrans->accueil.ouverte())
        ecrans->accueil.montrer();
    else
        montrerFenetrePrincipale();
}

void AppDelegate::montrerFenetrePrincipale()
{
    // Before the guard has let the launch go on there is no window to show.
    if (Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres(); ecrans && !m_sortie)
        ecrans->principale.montrer();
}

void AppDelegate::montrerReglages()
{
    if (Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres())
        ecrans->reglages.montrer(RubriqueReglages::general);
}

void AppDelegate::montrerAPropos()
{
    if (Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres())
        ecrans->aPropos.montrer();
}

void AppDelegate::montrerMiseAJourIlvaren(const IssueVerification &issue)
{
    if (Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres())
        ecrans->miseAJourIlvaren.montrer(issue);
}

void AppDelegate::verifierMiseAJourIlvaren()
{
    if (Composition::Communs *const services = m_maison.communs(); services && !m_sortie)
        services->misesAJour.verifierMaintenant();
}

void AppDelegate::changementDeLangue()
{
    m_maison.preparerCommuns().menu.installer();
    if (Composition::StoreEtFenetres *const ecrans = m_maison.storeEtFenetres())
        ecrans->aPropos.retitrer();
}

} // namespace Ilvaren
