/*
 * Runs the application's launch and its one way out. Launch takes two calls:
 * applicationWillFinishLaunching routes notification clicks, then applicationDidFinishLaunching
 * either calls apresLaGarde at once or asks the location guard first and lets its answer continue
 * or end the process. Quitting goes through quitter, applicationShouldTerminate, sortir and
 * terminer. The process ends at once when the store is idle; otherwise it ends after a
 * confirmation and, if commands are running, after they end. The flags m_garde, m_confirmation,
 * m_sortie and m_termine mark which wait is under way, and every closure holds the delegate
 * through a QPointer so a late callback does nothing.
 */
#include "AppDelegate.h"

#include "Dock.h"
#include "Emplacement.h"
#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "FenetreMiseAJour.h"
#include "FenetrePrincipale.h"
#include "FenetreReglages.h"
#include "IconeBarre.h"
#include "InfosBundle.h"
#include "Magasin.h"
#include "MenuPrincipal.h"
#include "MisesAJour.h"
#include "Notifications.h"
#include "Quitter.h"
#include "TestHost.h"
#include "UneSeuleIlvaren.h"

#include "Store/VaviVaVidStore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QMessageBox>

#include <unistd.h>

namespace Ilvaren {

AppDelegate::Parametres AppDelegate::Parametres::reels()
{
    // Services are passed as closures rather than fetched here, so a shared object such as the
    // store is reached only when the launch step that needs it calls it; the test flag,
    // dictionary, bus, process number and alerts are read now.
    return {
        .sousTest = TestHost::isActive(),
        .aPart = DossierDonnees::aPart,
        .dansApplications = [] { return Emplacement::dansApplications(); },
        .store = Magasin::partage,
        .reglages = AppSettings::shared,
        .icone = IconeBarre::partage,
        .principale = FenetrePrincipale::partage,
        .infos = InfosBundle::principales(),
        .bus = QDBusConnection::sessionBus(),
        .pid = static_cast<qint32>(::getpid()),
        .terminer = [] { QCoreApplication::quit(); },
        .alertes = Alertes::systeme(),
    };
}

AppDelegate::AppDelegate(Parametres parametres, QObject *parent)
    : QObject(parent)
    , m_parametres(std::move(parametres))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationWillFinishLaunching()
{
    // A click arriving after the delegate is destroyed finds the QPointer null and is dropped.
    Notifier::auClic() = [delegue = QPointer(this)] {
        if (delegue)
            delegue->montrerFenetrePrincipale();
    };
    Notifier::auClicMiseAJourIlvaren() = [delegue = QPointer(this)] {
        if (delegue)
            delegue->verifierMiseAJourIlvaren();
    };
    if (CentreNotifications *const centre = Notifier::centre())
        centre->installer();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Nothing below may touch the user's session before the user has answered: the rest of the
    // launch follows the answer.
    if (m_parametres.sousTest || m_parametres.aPart() || m_parametres.dansApplications()) {
        // Test runs, a separate data folder and a copy already in an Applications folder launch
        // without the question.
        apresLaGarde();
        return;
    }
    // Lets applicationWillTerminate and enAttenteDeReponse know that the guard's alert is waiting.
    m_garde = true;
    Emplacement::demanderReel(false, m_parametres.reglages().language(), *m_parametres.alertes,
                              [delegue = QPointer(this)](bool continuer) {
                                  // An answer that arrives after destruction, or after termination
                                  // began, must not launch anything.
                                  if (!delegue || delegue->m_termine)
                                      return;
                                  delegue->m_garde = false;
                                  if (!continuer) {
                                      delegue->m_parametres.terminer();
                                      return;
                                  }
                                  Emplacement::horsApplications = true;
                                  delegue->apresLaGarde();
                              });
}

void AppDelegate::apresLaGarde()
{
    // Set first, so lance() is true throughout the rest of the launch.
    m_lance = true;
    AppSettings &reglages = m_parametres.reglages();
    const bool sousTest = m_parametres.sousTest;

    // The controllers, and the closures between them: none of them knows another.
    FenetrePrincipale &principale = m_parametres.principale();
    FenetreReglages &fenetreReglages = FenetreReglages::partage();
    IconeBarre &icone = m_parametres.icone();
    const auto montrerPrincipale = [delegue = QPointer(this)] {
        if (delegue)
            delegue->montrerFenetrePrincipale();
    };
    const auto montrerReglages = [] { FenetreReglages::partage().montrer(RubriqueReglages::general); };
    const auto montrerAPropos = [] { FenetreAPropos::partage().montrer(); };
    principale.ouvrirReglages = montrerReglages;
    icone.ouvrirFenetre = montrerPrincipale;
    icone.ouvrirReglages = montrerReglages;
    icone.ouvrirAPropos = montrerAPropos;
    fenetreReglages.auChangementDeLangue = [delegue = QPointer(this)] {
        if (delegue)
            delegue->changementDeLangue();
    };
    MenuPrincipal::Cible &cible = MenuPrincipal::cible();
    cible.aPropos = montrerAPropos;
    cible.reglages = montrerReglages;
    cible.misesAJour = [delegue = QPointer(this)] {
        if (delegue)
            delegue->verifierMiseAJourIlvaren();
    };
    MisesAJour::partage().montrer = [](const IssueVerification &issue) { FenetreMiseAJour::partage().montrer(issue); };

    MenuPrincipal::installer();
    Dock::poserReel(Dock::regle(Dock::accueilOuvert, reglages.montrerDansLeDock()), sousTest);

    Tessolin::VaviVaVidStore &store = m_parametres.store();
    // Kept before the store starts, so a quit request from now on has a store to wait for.
    m_store = &store;
    FenetreAccueil::partage().store = &store;
    // Announcements are connected only after a completed first launch, and always before the store
    // starts.
    if (reglages.premierLancementFait())
        Annonces::brancher(store, reglages);
    store.demarrer();

    icone.installer();

    MisesAJour::partage().demarrer(m_parametres.infos, sousTest, m_parametres.aPart);
    m_ecouteMontrer = UneSeuleIlvaren::ecouter(m_parametres.bus, m_parametres.pid, sousTest,
                                               [delegue = QPointer(this)] {
                                                   if (delegue)
                                                       delegue->montrerDemande();
                                               });
    if (!reglages.premierLancementFait())
        FenetreAccueil::partage().montrer();
}

void AppDelegate::applicationShouldTerminate(std::function<void(bool terminer)> reponse)
{
    // With no store yet, or an idle store with nothing running, the answer is given before this
    // call returns, so a quit during the guard always gets true at once.
    if (!m_store || (!m_store->occupe() && m_store->enCours().isEmpty())) {
        reponse(true);
        return;
    }
    // Set before asking, so a quit request in the meantime returns early in quitter rather than
    // asking twice.
    m_confirmation = true;
    Quitter::demander(m_parametres.sousTest, m_parametres.reglages().language(), *m_parametres.alertes,
                      [delegue = QPointer(this), reponse = std::move(reponse)](bool quitter) {
                          if (delegue)
                              delegue->m_confirmation = false;
                          reponse(quitter);
                      });
}

void AppDelegate::applicationWillTerminate()
{
    // This may be reached more than once; only the first call does anything.
    if (m_termine)
        return;
    m_termine = true;
    // An alert still waiting goes with the process, unanswered.
    if (m_garde || m_confirmation) {
        // Every top-level QMessageBox is deleted, not only the delegate's own; the guard's and
        // quitter's answer callbacks check m_termine, set just above, so neither of them acts.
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
    // A second request while leaving asks nothing: it interrupts the running commands, after which
    // the wait in sortir can end.
    if (m_sortie) {
        if (m_store)
            m_store->interrompreCommandes();
        return;
    }
    // The confirmation already asks; a quit at the guard needs no question.
    if (m_confirmation)
        return;
    // Leaves only on a confirmed answer, and not when termination has already begun.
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
    m_parametres.icone().retirer();
    const QWindowList fenetres = QGuiApplication::topLevelWindows();
    for (QWindow *const fenetre : fenetres)
        fenetre->hide();
    // From here the process waits on the store's two change signals.
    m_store->fermer();
    // Runs on each change of either signal, since either may settle last; every store connection
    // to this delegate is disconnected before terminer, so terminer runs only once.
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
    m_parametres.terminer();
}

void AppDelegate::montrerDemande()
{
    if (m_sortie)
        return;
    if (Dock::accueilOuvert)
        FenetreAccueil::partage().montrer();
    else
        montrerFenetrePrincipale();
}

void AppDelegate::montrerFenetrePrincipale()
{
    if (!m_sortie)
        m_parametres.principale().montrer();
}

void AppDelegate::verifierMiseAJourIlvaren()
{
    if (!m_sortie)
        MisesAJour::partage().verifierMaintenant();
}

void AppDelegate::changementDeLangue()
{
    // Menu titles and the About window's title depend on the language, so both are redone.
    MenuPrincipal::installer();
    FenetreAPropos::partage().retitrer();
}

} // namespace Ilvaren
