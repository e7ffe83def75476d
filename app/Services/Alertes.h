#pragma once

#include "ModeLancement.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFontMetrics;
class QMessageBox;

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

// The width that shows every line of `texte` whole when it fits in `maximum`: its widest line,
// at most `maximum` (a longer line wraps there).
int largeurTexte(const QFontMetrics &metriques, const QString &texte, int maximum);

// The desktop's message boxes: application-modal, brought to the front, out of the task bar
// while `horsBarreDesTaches` (none: never) says so when one is shown, as wide as their text asks
// (up to `largeurMaximale`), in the colours that `palette` gives at the time they are shown (the
// desktop's own when it gives none). In a run that asks the user nothing, nothing is shown and
// every alert goes away unanswered.
class AlertesSysteme : public Alertes
{
public:
    static constexpr int largeurMaximale = 560;

    explicit AlertesSysteme(ModeLancement mode, std::function<bool()> horsBarreDesTaches = {},
                            std::function<QPalette()> palette = {});

    void presenter(const Alerte &alerte, std::function<void(int)> reponse) override;

    // The colours an alert shown now gets.
    QPalette palette() const;
    // Gives the alerts still open the colours of now: the appearance has changed under them.
    void repeindre();

    static int appelsAuSysteme();

private:
    ModeLancement m_mode;
    std::function<bool()> m_horsBarreDesTaches;
    std::function<QPalette()> m_palette;
    QList<QPointer<QMessageBox>> m_ouvertes;
};

// The rank of the button chosen, once the user has answered.
QCoro::Task<int> demander(std::shared_ptr<Alertes> alertes, Alerte alerte);

} // namespace Ilvaren
