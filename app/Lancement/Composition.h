#pragma once

#include "Alertes.h"
#include "AppDelegate.h"
#include "Apparence.h"
#include "Demarrage.h"
#include "Dock.h"
#include "FenetreAPropos.h"
#include "FenetreAccueil.h"
#include "FenetreMiseAJour.h"
#include "FenetrePrincipale.h"
#include "FenetreReglages.h"
#include "FenetresQml.h"
#include "IconeBarre.h"
#include "IconesApps.h"
#include "LiensVaviVaVid.h"
#include "MenuPrincipal.h"
#include "MisesAJourIlvaren.h"
#include "ModeLancement.h"
#include "ModeleApps.h"
#include "Notifications.h"
#include "Reglages.h"
#include "ServicesFenetres.h"
#include "ToutMettreAJour.h"
#include "UneSeuleIlvaren.h"

#include "Store/VaviVaVidStore.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QSettings;

namespace Ilvaren {

// Every object of a run, made once, in the launch's order, and handed to one another by
// reference: nothing else in the application makes or finds an object of the whole process. The
// entry makes the one of a normal run and keeps it for the life of the process; tests make
// theirs, with their own settings.
//
// It comes up in three steps, so that nothing exists before the launch needs it:
//   - made: the run's delegate, whose actions every object below is handed, and this copy's
//     object on the session bus, which the single-instance rule serves;
//   - preparerCommuns(), at the delegate's first step: what the whole run shares, the settings,
//     the activation policy, the alerts, the notification centre, the appearance, the desktop's
//     address handlers, the icons, the own updates, the main menu, "Update all" and the windows'
//     engine;
//   - preparerStoreEtFenetres(), once the guard has let the launch go on: the store, then the
//     main window, the settings window, the status item, the about, own-update and welcome
//     windows.
class Composition
{
public:
    struct Options {
        // How the run was started, decided once by the entry; every object that shows something,
        // or touches the session, follows it.
        ModeLancement mode = ModeLancement::deTest();
        // Whether this executable runs from an Applications folder; the guard asks it.
        std::function<bool()> dansApplications = [] { return true; };
        // The settings suite, made at the services' step.
        std::function<std::unique_ptr<QSettings>()> reglages;
        // Makes the store at the screens' step; the composition keeps it.
        std::function<std::unique_ptr<Tessolin::VaviVaVidStore>(const AppSettings &)> fabriquerStore;
        // A store kept by someone else (a test's), used instead when given.
        Tessolin::VaviVaVidStore *store = nullptr;
        // The application's own information dictionary.
        std::optional<QVariantMap> infos;
        // Where the show requests of other copies arrive, and this process's number.
        QDBusConnection bus = QDBusConnection::sessionBus();
        qint32 pid = 0;
        // Ends the event loop; the end of the process follows.
        std::function<void()> terminer;
        // Where the guard and the confirmations are shown; none: the desktop's message boxes.
        std::shared_ptr<Alertes> alertes;
        // What the objects ask of the application, a test's, used instead of the delegate's when
        // given.
        ActionsApplication *application = nullptr;

        // Everything of this process, started as its entry says.
        static Options reelles(ModeLancement mode);
    };

    // What the whole run shares, made before the store and the windows.
    struct Communs {
        explicit Communs(Composition &maison);
        ~Communs();

        AppSettings reglages;
        Activation activation;
        std::shared_ptr<Alertes> alertes;
        // None in a run that does not reach the notification server.
        std::unique_ptr<CentreSysteme> centre;
        Apparence apparence;
        GestionnairesAdresses gestionnaires;
        EspaceOuvertureReel espace;
        IconesApps icones;
        MisesAJourIlvaren misesAJour;
        MenuPrincipal menu;
        ActionToutMettreAJour toutMettreAJour;
        FenetresQml fenetres;

        // Set once at launch when the user chose to run from outside an Applications folder;
        // opening at login then refuses to turn itself on.
        bool horsApplications = false;
        // The reason of the last refused change of the login item; the settings window reads it.
        std::optional<RefusOuverture> dernierRefus;
        // The login item of this application.
        ServiceAutostart autostart;
    };

    // The store and the windows' controllers, none of them shown yet.
    struct StoreEtFenetres {
        explicit StoreEtFenetres(Composition &maison);
        ~StoreEtFenetres();

        std::unique_ptr<Tessolin::VaviVaVidStore> storePropre;
        Tessolin::VaviVaVidStore &store;
        FenetrePrincipale principale;
        FenetreReglages reglages;
        IconeBarre icone;
        FenetreAPropos aPropos;
        FenetreMiseAJour miseAJourIlvaren;
        FenetreAccueil accueil;
    };

    explicit Composition(Options options);
    ~Composition();

    Composition(const Composition &) = delete;
    Composition &operator=(const Composition &) = delete;

    const Options &options() const noexcept [[clang::lifetimebound]] { return m_options; }
    // The delegate of the run, made with the composition.
    AppDelegate &delegue() noexcept [[clang::lifetimebound]] { return m_delegue; }
    // What the objects of the run ask of the application: the delegate's actions, or the test's.
    ActionsApplication &application() noexcept [[clang::lifetimebound]];
    // This copy as the other copies reach it.
    UneSeuleIlvaren::Copie &copie() noexcept [[clang::lifetimebound]] { return m_copie; }

    // Each makes its step once, and the steps before it; later calls give what was made.
    Communs &preparerCommuns();
    StoreEtFenetres &preparerStoreEtFenetres();
    // Null before their step.
    Communs *communs() const noexcept { return m_communs.get(); }
    StoreEtFenetres *storeEtFenetres() const noexcept { return m_storeEtFenetres.get(); }

    // Gives an engine the objects that the screens' QML reads (ObjetsQml): the engine of the
    // windows, or a test's.
    void equiper(QQmlEngine &moteur);
    // The login item as the windows work with it.
    Demarrage::Contexte contexteDemarrage();
    // What the windows' rules call outside.
    ServicesFenetres servicesFenetres();
    // What the rows read besides the store.
    ServicesLignes servicesLignes();
    // The centre of the run; none in a run that does not reach the notification server.
    CentreNotifications *centre() const;
    // A line for the store's journal; those written before the store is made wait for it.
    void journaliser(const QString &ligne);

private:
    Options m_options;
    AppDelegate m_delegue;
    UneSeuleIlvaren::Copie m_copie;
    QStringList m_journalEnAttente;
    std::unique_ptr<Communs> m_communs;
    std::unique_ptr<StoreEtFenetres> m_storeEtFenetres;
};

} // namespace Ilvaren
