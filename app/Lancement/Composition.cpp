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

Composition::Options Composition::Options::reelles(bool sousTest)
{
    return {
        .sousTest = sousTest,
        .aPart = DossierDonnees::aPart(),
        .dansApplications = [] { return Emplacement::dansApplications(); },
        .reglages = [] { return DossierDonnees::reglages(); },
        .fabriquerStore =
            [sousTest](const AppSettings &reglages) {
                if (sousTest)
                    return Magasin::fabriquerPourTests();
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

Composition::Services::Services(Composition &maison)
    : reglages(maison.m_options.reglages())
    , alertes(maison.m_options.alertes
                  ? maison.m_options.alertes
                  : std::make_shared<AlertesSysteme>(
                        maison.m_options.sousTest,
                        [maison = &maison] {
                            // The windows' policy, or, for the guard's alert, which comes before
                            // the launch sets it, the policy the launch is about to set.
                            if (!maison->m_services)
                                return false;
                            const Services &services = *maison->m_services;
                            const bool accueil = maison->m_ecrans && maison->m_ecrans->accueil.ouverte();
                            return services.activation.politique() != Activation::Politique::reguliere
                                || Dock::regle(accueil, services.reglages.montrerDansLeDock())
                                != Activation::Politique::reguliere;
                        },
                        [maison = &maison] {
                            const Services *const services = maison->services();
                            return paletteBureau(services ? services->apparence.schema() : Schema::aucun);
                        }))
    , centre(maison.m_options.sousTest
                 ? nullptr
                 : std::make_unique<CentreSysteme>(std::make_shared<SystemeReel>(maison.m_options.bus, false,
                                                                                 [maison = &maison](const QString &ligne) {
                                                                                     maison->journaliser(ligne);
                                                                                 }),
                                                   [maison = &maison](const QString &ligne) {
                                                       maison->journaliser(ligne);
                                                   },
                                                   DelegueNotifications(
                                                       [application = &maison.application()] {
                                                           application->montrerFenetrePrincipale();
                                                       },
                                                       [application = &maison.application()] {
                                                           application->verifierMiseAJourIlvaren();
                                                       }),
                                                   false))
    , apparence(maison.m_options.bus, [maison = &maison](const QString &ligne) { maison->journaliser(ligne); })
    , gestionnaires(&EspaceOuvertureReel::schemaPrisEnCharge)
    , espace(gestionnaires, maison.m_options.sousTest)
    , misesAJour(reglages, [maison = &maison] { return maison->centre(); },
                 MisesAJourIlvaren::fabriqueReelle(
                     [maison = &maison] {
                         // The updater starts once the store is made, and reads through its client.
                         return maison->ecrans() ? maison->ecrans()->store.reseau : nullptr;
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

Composition::Services::~Services() = default;

Composition::Ecrans::Ecrans(Composition &maison)
    : storePropre(maison.m_options.store ? nullptr : maison.m_options.fabriquerStore(maison.m_services->reglages))
    , store(maison.m_options.store ? *maison.m_options.store : *storePropre)
    , principale(store,
                 CadrePrincipal::garde(maison.m_options.sousTest, maison.m_options.aPart)
                     ? &maison.m_services->reglages.defaults()
                     : nullptr,
                 maison.servicesLignes(), maison.m_services->fenetres, maison.application(), maison.m_options.sousTest)
    , reglages(maison.m_services->reglages, store, maison.m_services->misesAJour, maison.m_services->gestionnaires,
               maison.m_options.infos, maison.servicesFenetres(), maison.m_services->fenetres, maison.application())
    , icone(store, maison.servicesLignes(), maison.m_services->apparence, maison.m_services->fenetres,
            maison.application(), maison.m_options.sousTest)
    , aPropos(maison.m_services->reglages, maison.m_services->fenetres, maison.m_options.sousTest)
    , miseAJourIlvaren(maison.m_services->misesAJour, maison.m_services->reglages, maison.m_services->fenetres,
                       maison.m_options.sousTest)
    , accueil(maison.m_services->reglages, store, maison.m_services->fenetres, maison.servicesFenetres())
{
}

Composition::Ecrans::~Ecrans() = default;

Composition::Composition(Options options)
    : m_options(std::move(options))
    , m_delegue(*this)
    , m_copie(m_options.pid, [this] { application().quitter(); })
{
}

Composition::~Composition()
{
    // The windows go before the engine that made them and the services they read.
    m_ecrans.reset();
    m_services.reset();
}

Composition::Services &Composition::preparerServices()
{
    if (!m_services)
        m_services = std::make_unique<Services>(*this);
    return *m_services;
}

Composition::Ecrans &Composition::preparerEcrans()
{
    preparerServices();
    if (!m_ecrans) {
        m_ecrans = std::make_unique<Ecrans>(*this);
        for (const QString &ligne : std::exchange(m_journalEnAttente, {}))
            journaliser(ligne);
    }
    return *m_ecrans;
}

void Composition::equiper(QQmlEngine &moteur)
{
    Services &services = preparerServices();
    const ObjetsQml::Tous objets{services.reglages, services.apparence, services.gestionnaires, services.espace,
                                 services.icones, services.misesAJour, services.menu, services.toutMettreAJour};
    std::apply([&moteur](auto &...objet) { (ObjetsQml::donner(moteur, objet), ...); }, objets);
}

Demarrage::Contexte Composition::contexteDemarrage()
{
    Services &services = preparerServices();
    return {
        .sousTest = m_options.sousTest,
        .aPart = m_options.aPart,
        .horsApplications = services.horsApplications,
        .service = &services.autostart,
        .journal = [this](const QString &ligne) { journaliser(ligne); },
        .dernierRefus = &services.dernierRefus,
    };
}

ServicesFenetres Composition::servicesFenetres()
{
    Services &services = preparerServices();
    return {
        .demarrage = [this] { return contexteDemarrage(); },
        .poserPolitique =
            [this, activation = &services.activation](Activation::Politique politique) {
                Dock::poserReel(politique, m_options.sousTest, *activation);
            },
        .accueilOuvert = [this] { return m_ecrans && m_ecrans->accueil.ouverte(); },
        .centre = services.centre.get(),
        .ouvrirReglagesSysteme = [espace = &services.espace](const QString &adresse) { espace->ouvrir(adresse); },
        .sousTest = m_options.sousTest,
    };
}

ServicesLignes Composition::servicesLignes()
{
    Services &services = preparerServices();
    return {
        .reglages = services.reglages,
        .gestionnaires = services.gestionnaires,
        .icones = services.icones,
        .ouvrirGestionDesApps = [espace = &services.espace] { LiensVaviVaVid::ouvrirGestionDesApps(*espace); },
    };
}

ActionsApplication &Composition::application() noexcept
{
    return m_options.application ? *m_options.application : m_delegue;
}

CentreNotifications *Composition::centre() const
{
    return m_services ? m_services->centre.get() : nullptr;
}

void Composition::journaliser(const QString &ligne)
{
    if (m_ecrans)
        m_ecrans->store.actions.journal.ecrire(ligne);
    else
        m_journalEnAttente.append(ligne);
}

} // namespace Ilvaren
