#pragma once

#include "ActionsApplication.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren {

class Composition;

namespace Tests {
class AppDelegatePourTests;
}

// The delegate of a normal run: brings the application up in a fixed order, answers show
// requests from other copies, and is the one way out of the process. Everything it works with
// is its composition's, and each of its steps asks the composition's mode, never the process's
// own test-run answer, so that a test can run them as a normal run would.
class AppDelegate : public QObject, public ActionsApplication
{
    Q_OBJECT

public:
    // Made with `maison`, which owns it: the services it works with are made at its first launch
    // step, the screens after the guard.
    explicit AppDelegate(Composition &maison, QObject *parent = nullptr);
    ~AppDelegate() override;

    Composition &maison() const noexcept { return m_maison; }

    // The notification centre's routing of clicks.
    void applicationWillFinishLaunching();
    // The guard, the controllers, the menu, the Dock policy, the store and its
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

    // The one quit path: the menu, the panel's quit button, another copy's Quitter() or a better
    // copy that came later, SIGTERM and SIGINT. A request while the confirmation is open only
    // brings it forward. Once the user has confirmed quitting during an update, the application
    // leaves the screen, takes no new work nor show request and ends when the running commands
    // have ended and their results are saved; a request meanwhile (not another copy's) stops
    // those commands as their time limit would. Nothing once the application has ended.
    void quitter() override;
    // A show request: another copy's, or the application launched again while it runs. The
    // welcome window while it is open, otherwise the main window.
    void montrerDemande();
    // The windows exist once the guard has let the launch go on: nothing is shown before. The
    // main window is not shown while the application leaves either.
    void montrerFenetrePrincipale() override;
    void montrerReglages() override;
    void montrerAPropos() override;
    void montrerMiseAJourIlvaren(const IssueVerification &issue) override;
    // The application's own updater checks now.
    void verifierMiseAJourIlvaren() override;
    // Reinstalls the menu and retitles the about window.
    void changementDeLangue() override;

    // Whether the application waits for its running commands before it ends.
    bool enSortie() const noexcept { return m_sortie; }

private:
    friend class Tests::AppDelegatePourTests;

    void apresLaGarde();
    // The task-bar presence follows whether the status item can be shown; the first answer of
    // a launch shows the main window when it cannot.
    void suivreElement();
    void sortir();
    void terminer();

    Composition &m_maison;
    bool m_termine = false;
    std::unique_ptr<QObject> m_ecouteMontrer;
    Tessolin::VaviVaVidStore *m_store = nullptr;
    bool m_garde = false;
    bool m_confirmation = false;
    bool m_sortie = false;
    bool m_presenceConnue = false;
};

} // namespace Ilvaren
