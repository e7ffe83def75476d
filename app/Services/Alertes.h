#pragma once

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ilvaren {

// One alert as the user sees it: its message, the text under it and its buttons in order (the
// first is the default one, the last answers Escape).
struct Alerte {
    QString message;
    QString informatif;
    QStringList boutons;

    bool operator==(const Alerte &) const = default;
};

// Shows alerts without ever running an event loop of its own: whoever asks goes on when the
// user has answered, and nothing re-enters the code that asked meanwhile.
class Alertes
{
public:
    virtual ~Alertes();

    // `reponse` gets the rank of the button chosen, or -1 when the alert went away unanswered.
    // It is called once, never before presenter() has returned.
    virtual void presenter(const Alerte &alerte, std::function<void(int)> reponse) = 0;
};

// The desktop's message boxes: application-modal, brought to the front, out of the task bar
// while `horsBarreDesTaches` (none: never) says so when one is shown. Under a test run nothing
// is shown and every alert goes away unanswered.
class AlertesSysteme : public Alertes
{
public:
    explicit AlertesSysteme(bool sousTest, std::function<bool()> horsBarreDesTaches = {});

    void presenter(const Alerte &alerte, std::function<void(int)> reponse) override;

    static int appelsAuSysteme();

private:
    bool m_sousTest;
    std::function<bool()> m_horsBarreDesTaches;
};

// The rank of the button chosen, once the user has answered.
QCoro::Task<int> demander(std::shared_ptr<Alertes> alertes, Alerte alerte);

} // namespace Ilvaren
