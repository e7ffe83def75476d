/*
 * Builds every object of a run in steps. `Options::reelles` gathers what the real process uses.
 * The constructor makes only the delegate and this copy's bus object. `preparerCommuns` makes the
 * shared services once. `preparerStoreEtFenetres` makes those first, then the store and the window
 * controllers, and writes out the journal lines held until the store existed. Many of the
 * callbacks handed out capture the composition by pointer and read `m_communs` or
 * `m_storeEtFenetres` only when called, so they check for null when they may run before a step has
 * happened.
 */
#include "Composition.h"

#include "Emplacement.h"
#include "InfosBundle.h"
#include "Magasin.h"
#include "ObjetsQml.h"
#include "PaletteBureau.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <tuple>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace Ilvaren {

// `store` stays null, so the composition makes the store through `fabriquerStore` and keeps it in
// `StoreEtFenetres::storePropre`.
Composition::Options Composition::Options::reelles(ModeLancement mode)
{
    return {
        .mode = mode,
        .dansApplications = [] { return Emplacement::dansApplications(); },
        .reglages = [] { return DossierDonnees::reglages(); },
        .fabriquerStore =
            [mode](const AppSettings &reglages) {
                // A run that does not use the user's files gets a store made for tests, and no
                // data-folder path is read.
                if (!mode.fichiersDeLUtilisateur())
                    return Magasin::fabriquerPourTests();
                // Calling `force()` without arguments reads the data folder that the entry already
                // settled from the command line.
                const auto emplacements = DossierDonnees::chemins(DossierDonnees::force(), QDir::homePath());
                return Magasin::fabriquer(emplacements, reglages.frequenceHeures());
            },
        .store = nullptr,
        .infos = InfosBundle::principales(),
        .bus = QDBusConnection::sessionBus(),
        .pid = static_cast<qint32>(::getpid()),
        .terminer = [] { QCoreApplication::quit(); },
        .alertes = nullptr,
    };
}

// Members are made in their declaration order in `Communs`: `reglages` first, so `misesAJour`,
// `menu` and `toutMettreAJour` can be handed it. `m_communs` is only assigned once this
// constructor returns, so the callbacks below see it null if they run meanwhile.
Composition::Communs::Communs(Composition &maison)
    : reglages(maison.m_options.reglages())
    , alertes(maison.m_options.alertes
                  ? maison.m_options.alertes
                  : std::make_shared<AlertesSysteme>(
                        maison.m_options.mode,
                        [maison = &maison] {
                            // The windows' policy, or, for the guard's alert, which comes before
                            // the launch sets it, the policy the launch is about to set.
                            if (!maison->m_communs)
                                return false;
                            // Reached only once `m_communs` exists, so this reference is valid.
                            const Communs &services = *maison->m_communs;
                            // False before the screens' step, since no welcome window exists yet.
                            const bool accueil
                                = maison->m_storeEtFenetres && maison->m_storeEtFenetres->accueil.ouverte();
                            // True when the current policy is not `reguliere`, or when
                            // `Dock::regle` would not give `reguliere` for this welcome state and
                            // Dock setting.
                            return services.activation.politique() != Activation::Politique::reguliere
                                || Dock::regle(accueil, services.reglages.montrerDansLeDock())
                                != Activation::Politique::reguliere;
                        },
                        [maison = &maison] {
                            // `communs()` is null until the services exist; the palette then takes
                            // `Schema::aucun`.
                            const Communs *const services = maison->communs();
                            return paletteBureau(services ? services->apparence.schema() : Schema::aucun);
                        }))
    , centre(!maison.m_options.mode.joindLesNotifications()
                 ? nullptr
                 : std::make_unique<CentreSysteme>(std::make_shared<SystemeReel>(maison.m_options.bus,
                                                                                 maison.m_options.mode,
                                                                                 [maison = &maison](const QString &ligne) {
                                                                                     maison->journaliser(ligne);
                                                                                 }),
                                                   [maison = &maison](const QString &ligne) {
                                                       maison->journaliser(ligne);
                                                   },
                                                   DelegueNotifications(
                                                       [application = &maison.application()] {
                                                           // `application()` is resolved while `Communs` is
                                                           // made, so a test's actions, when given, receive
                                                           // notification clicks instead of the delegate.
                                                           application->montrerFenetrePrincipale();
                                                       },
                                                       [application = &maison.application()] {
                                                           application->verifierMiseAJourIlvaren();
                                                       }),
                                                   maison.m_options.mode))
    , apparence(maison.m_options.bus, [maison = &maison](const QString &ligne) { maison->journaliser(ligne); })
    , gestionnaires(&EspaceOuvertureReel::schemaPrisEnCharge)
    , espace(gestionnaires, maison.m_options.mode)
    , misesAJour(reglages, [maison = &maison] { return maison->centre(); },
                 MisesAJourIlvaren::fabriqueReelle(
                     [maison = &maison] {
                         // The updater starts once the store is made, and reads through its client.
                         return maison->storeEtFenetres() ? maison->storeEtFenetres()->store.reseau : nullptr;
                     },
                     reglages.defaults()),
                 maison.application())
    , menu(reglages, activation, misesAJour, maison.application())
    , toutMettreAJour(reglages, alertes)
    , fenetres(activation, [maison = &maison](QQmlEngine &moteur) { maison->equiper(moteur); })
    , autostart(ServiceAutostart::principal())
{
    // An alert shown before the desktop's first answer takes its colours once they come.
    if (auto *const systeme = dynamic_cast<AlertesSysteme *>(alertes.get()))
        QObject::connect(&apparence, &Apparence::changee, &apparence, [systeme] { systeme->repeindre(); });
}

Composition::Communs::~Communs() = default;

// `storePropre` is declared before `store`, so it is filled before `store` binds to it. This
// constructor dereferences `m_communs`, which `preparerStoreEtFenetres` makes first.
Composition::StoreEtFenetres::StoreEtFenetres(Composition &maison)
    : storePropre(maison.m_options.store ? nullptr : maison.m_options.fabriquerStore(maison.m_communs->reglages))
    , store(maison.m_options.store ? *maison.m_options.store : *storePropre)
    , principale(store,
                 maison.m_options.mode.gardeLeCadre() ? &maison.m_communs->reglages.defaults() : nullptr,
                 maison.servicesLignes(), maison.m_communs->fenetres, maison.application(), maison.m_options.mode)
    , reglages(maison.m_communs->reglages, store, maison.m_communs->misesAJour, maison.m_communs->gestionnaires,
               maison.m_options.infos, maison.servicesFenetres(), maison.m_communs->fenetres, maison.application())
    , icone(store, maison.servicesLignes(), maison.m_communs->apparence, maison.m_communs->fenetres,
            maison.application(), maison.m_options.mode)
    , aPropos(maison.m_communs->reglages, maison.m_communs->fenetres, maison.m_options.mode)
    , miseAJourIlvaren(maison.m_communs->misesAJour, maison.m_communs->reglages, maison.m_communs->fenetres,
                       maison.m_options.mode)
    , accueil(maison.m_communs->reglages, store, maison.m_communs->fenetres, maison.servicesFenetres())
{
}

Composition::StoreEtFenetres::~StoreEtFenetres() = default;

// `m_delegue` is made before `m_copie`; the copy's quit callback goes through `application()` at
// the time of the request, so a test's actions take it when given.
Composition::Composition(Options options)
    : m_options(std::move(options))
    , m_delegue(*this)
    , m_copie(m_options.pid, [this] { application().quitter(); })
{
}

Composition::~Composition()
{
    // The windows go before the engine that made them and the services they read.
    m_storeEtFenetres.reset();
    m_communs.reset();
}

// Idempotent: a second call returns the same services without making anything.
Composition::Communs &Composition::preparerCommuns()
{
    if (!m_communs)
        m_communs = std::make_unique<Communs>(*this);
    return *m_communs;
}

Composition::StoreEtFenetres &Composition::preparerStoreEtFenetres()
{
    // Needed because the `StoreEtFenetres` constructor reads `m_communs` without checking it.
    preparerCommuns();
    if (!m_storeEtFenetres) {
        m_storeEtFenetres = std::make_unique<StoreEtFenetres>(*this);
        // `m_storeEtFenetres` is already set here, so `journaliser` now writes to the store.
        // `std::exchange` empties the pending list first. Example: two lines logged before the
        // store existed are written in their order, and nothing stays pending.
        for (const QString &ligne : std::exchange(m_journalEnAttente, {}))
            journaliser(ligne);
    }
    return *m_storeEtFenetres;
}

// May be called with a test's engine before any launch step, so it makes the services if they are
// missing.
void Composition::equiper(QQmlEngine &moteur)
{
    Communs &services = preparerCommuns();
    const ObjetsQml::Tous objets{services.reglages, services.apparence, services.gestionnaires, services.espace,
                                 services.icones, services.misesAJour, services.menu, services.toutMettreAJour};
    // The fold calls `donner` once for each object of the tuple, in the order it was listed.
    std::apply([&moteur](auto &...objet) { (ObjetsQml::donner(moteur, objet), ...); }, objets);
}

// Built anew on each call; the pointers into `Communs` stay valid as long as the services do.
Demarrage::Contexte Composition::contexteDemarrage()
{
    Communs &services = preparerCommuns();
    return {
        .mode = m_options.mode,
        .horsApplications = services.horsApplications,
        .service = &services.autostart,
        .journal = [this](const QString &ligne) { journaliser(ligne); },
        .dernierRefus = &services.dernierRefus,
    };
}

// `centre` may be null in a run without notifications. `accueilOuvert` checks for the screens,
// since the rules can ask before the welcome window exists.
ServicesFenetres Composition::servicesFenetres()
{
    Communs &services = preparerCommuns();
    return {
        .demarrage = [this] { return contexteDemarrage(); },
        .poserPolitique =
            [this, activation = &services.activation](Activation::Politique politique) {
                Dock::poserReel(politique, m_options.mode, *activation);
            },
        .accueilOuvert = [this] { return m_storeEtFenetres && m_storeEtFenetres->accueil.ouverte(); },
        .centre = services.centre.get(),
        .ouvrirReglagesSysteme = [espace = &services.espace](const QString &adresse) { espace->ouvrir(adresse); },
        .mode = m_options.mode,
    };
}

ServicesLignes Composition::servicesLignes()
{
    Communs &services = preparerCommuns();
    return {
        .reglages = services.reglages,
        .gestionnaires = services.gestionnaires,
        .icones = services.icones,
        .ouvrirGestionDesApps = [espace = &services.espace] { LiensVaviVaVid::ouvrirGestionDesApps(*espace); },
    };
}

// Chosen on each call, so anything that calls it later follows the options' application when one
// is given.
ActionsApplication &Composition::application() noexcept
{
    return m_options.application ? *m_options.application : m_delegue;
}

CentreNotifications *Composition::centre() const
{
    return m_communs ? m_communs->centre.get() : nullptr;
}

// Before the screens' step, lines are queued in `m_journalEnAttente`; `preparerStoreEtFenetres`
// writes them out once the store exists.
void Composition::journaliser(const QString &ligne)
{
    if (m_storeEtFenetres)
        m_storeEtFenetres->store.actions.journal.ecrire(ligne);
    else
        m_journalEnAttente.append(ligne);
}

} // namespace Ilvaren
