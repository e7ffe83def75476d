#pragma once

namespace Ilvaren {

struct IssueVerification;

// What the application as a whole does on request: the status item, the windows, the main menu,
// the notifications and the other copies ask for it without knowing one another. The run's
// delegate answers; each of them is handed it when made.
class ActionsApplication
{
public:
    virtual ~ActionsApplication() = default;

    virtual void montrerFenetrePrincipale() = 0;
    virtual void montrerReglages() = 0;
    virtual void montrerAPropos() = 0;
    // The own updater's window, for a check the user asked for.
    virtual void montrerMiseAJourIlvaren(const IssueVerification &issue) = 0;
    virtual void verifierMiseAJourIlvaren() = 0;
    // Once the user has chosen another language.
    virtual void changementDeLangue() = 0;
    // The one quit path, which may ask the user first.
    virtual void quitter() = 0;
};

} // namespace Ilvaren
