#pragma once

#include "Alertes.h"
#include "Reglages.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>


namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class FenetrePrincipale;
class IconeBarre;

// The delegate of a normal run: brings the application up in a fixed order, answers show
// requests from other copies, and is the one way out of the process. Each of its steps asks the
// test-run answer it was given, never the process's own, so that a test can run them as a
// normal run would.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    struct Parametres {
        bool sousTest;
        // Whether a separate data folder is in force.
        std::function<bool()> aPart;
        // Whether this executable runs from an Applications folder.
        std::function<bool()> dansApplications;
        // The store of the process, made at the step that makes it.
        std::function<Tessolin::VaviVaVidStore &()> store;
        std::function<AppSettings &()> reglages;
        // The status item over that store.
        std::function<IconeBarre &()> icone;
        // The main window over that store.
        std::function<FenetrePrincipale &()> principale;
        // The application's own information dictionary, for its own updater.
        std::optional<QVariantMap> infos;
        // Where the show requests of other copies arrive, and this process's number.
        QDBusConnection bus;
        qint32 pid;
        // Ends the event loop; the end of the process follows.
        std::function<void()> terminer;
        // Where the guard and the quit confirmation are shown.
        std::shared_ptr<Alertes> alertes;

        // Everything of this process.
        static Parametres reels();
    };

    explicit AppDelegate(Parametres parametres, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Notification click handlers, then the notification centre's own routing.
    void applicationWillFinishLaunching();
    // The guard, the controllers and their wiring, the menu, the Dock policy, the store and its
    // announcements, its start, the status item, the own updater, the show-request listener and
    // the welcome window at first launch, in this order. An answer of the guard may come later:
    // the rest then follows it.
    void applicationDidFinishLaunching();
    // Closing the last window never quits.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Answers at once when nothing runs; otherwise once the user has answered the confirmation.
    void applicationShouldTerminate(std::function<void(bool terminer)> reponse);
    // Stops the store, if it was made.
    void applicationWillTerminate();

    // The one quit path: the menu, the panel's quit button, another copy's Quitter(), SIGTERM
    // and SIGINT. A request while the confirmation is open only brings it forward. Once the
    // user has confirmed quitting during an update, the application leaves the screen, takes no
    // new work and ends when the running commands have ended and their results are saved; a
    // request meanwhile stops those commands as their time limit would.
    void quitter();
    // A show request: another copy's, or the application launched again while it runs. The
    // welcome window while it is open, otherwise the main window.
    void montrerDemande();
    // The application's own updater checks now.
    void verifierMiseAJourIlvaren();
    // Run by the settings window after a change of language.
    void changementDeLangue();

    const Parametres &parametres() const noexcept [[clang::lifetimebound]] { return m_parametres; }
    // Whether the launch went past the guard.
    bool lance() const noexcept { return m_lance; }
    // The show-request listener, for the life of the process; none under a test run.
    const std::unique_ptr<QObject> &ecouteMontrer() const noexcept [[clang::lifetimebound]] { return m_ecouteMontrer; }
    // The store, once the launch has made it.
    Tessolin::VaviVaVidStore *store() const noexcept { return m_store; }
    // Whether the guard or the quit confirmation waits for the user.
    bool enAttenteDeReponse() const noexcept { return m_garde || m_confirmation; }
    // Whether the application waits for its running commands before it ends.
    bool enSortie() const noexcept { return m_sortie; }

private:
    void apresLaGarde();
    void montrerFenetrePrincipale();
    void sortir();
    void terminer();

    Parametres m_parametres;
    bool m_lance = false;
    bool m_termine = false;
    std::unique_ptr<QObject> m_ecouteMontrer;
    Tessolin::VaviVaVidStore *m_store = nullptr;
    bool m_garde = false;
    bool m_confirmation = false;
    bool m_sortie = false;
};

} // namespace Ilvaren
