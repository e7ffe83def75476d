#pragma once

#include "ModeLancement.h"

#include <QByteArrayView>
#include <QDBusConnection>
#include <QDateTime>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One copy of the application at a time, preferably the installed one. Each running copy owns
// the session-bus name `prefixeNom` followed by its process number and serves, on `chemin`,
// Quitter() and the show request Montrer(s pid), a call answered with whether the copy takes it:
// a signal sent before the other copy listens would be lost, and a copy that is leaving must be
// told apart from one that shows its window.
namespace Ilvaren::UneSeuleIlvaren {

inline constexpr QStringView prefixeNom = u"com.oranthe.ilvaren.Copie.p";
inline constexpr QStringView chemin = u"/com/oranthe/ilvaren/Copie";
inline constexpr QStringView interfaceCopie = u"com.oranthe.ilvaren.Copie";
// The show request.
inline constexpr QStringView montrer = u"Montrer";

// The real hand-overs to a better copy and requests to weaker copies to quit of this process.
int appelsAuSysteme();

// This copy as the other copies reach it: it serves Quitter(), which runs `auQuitter`, the
// application's own way of quitting (it may ask the user first), and Montrer(). One per run,
// kept until the end of the process: another copy may ask it to quit until the very end.
class Copie : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.oranthe.ilvaren.Copie")

public:
    Copie(qint32 pid, std::function<void()> auQuitter, QObject *parent = nullptr);

    // From now on, each show request runs `action`; one that came before runs once the event
    // loop is back. Empty: the requests wait again.
    void ecouter(std::function<void()> action);
    // The application leaves once its running commands have ended: it takes no show request,
    // and no other copy's request to quit stops those commands.
    void partir();
    bool sortante() const noexcept { return m_sortante; }

public Q_SLOTS:
    Q_SCRIPTABLE void Quitter();
    // True when the request is this copy's and it shows its window, now or once it can.
    Q_SCRIPTABLE bool Montrer(const QString &pid);

private:
    // Once the event loop is back, and only if the listener is still there.
    void montrerEnsuite();

    QString m_pid;
    std::function<void()> m_auQuitter;
    bool m_sortante = false;
    bool m_enAttente = false;
    std::function<void()> m_montrer;
};

struct Instance {
    qint32 pid = 0;
    std::optional<QDateTime> lancement;
    // The copy runs from an Applications folder (Emplacement::dansApplications).
    bool dansApplications = false;

    bool operator==(const Instance &) const = default;
};

class Decision
{
public:
    enum class Cas {
        // A better copy runs: hand over to it and end.
        ceder,
        // Stay, and ask the weaker copies of pids() (ascending) to quit.
        arreter,
        rester,
    };

    static Decision ceder(qint32 pid) { return {Cas::ceder, {pid}}; }
    static Decision arreter(QList<qint32> pids) { return {Cas::arreter, std::move(pids)}; }
    static Decision rester() { return {Cas::rester, {}}; }

    Cas cas() const noexcept { return m_cas; }
    // The better copy for `ceder`, the weaker copies for `arreter`.
    const QList<qint32> &pids() const noexcept { return m_pids; }

    bool operator==(const Decision &) const = default;

private:
    Decision(Cas cas, QList<qint32> pids)
        : m_cas(cas)
        , m_pids(std::move(pids))
    {
    }

    Cas m_cas;
    QList<qint32> m_pids;
};

// A copy in an Applications folder beats one outside, then the earlier launch (a missing date
// counts as the most distant future), then the lower process number. `copies` may hold `moi`.
Decision decider(const QList<Instance> &copies, const Instance &moi);

// A running copy's answer to a show request.
enum class Reponse {
    // It shows its window, or will; a copy that does not answer in time has the request waiting.
    prise,
    // It is leaving.
    sortante,
    // It has gone.
    absente,
};

// What the rule asks of the system; tests give their own.
class SystemeCopies
{
public:
    virtual ~SystemeCopies() = default;

    // Makes this copy one of the running copies: its name on the bus, Quitter() and Montrer()
    // served, and the copies coming later watched. False when there is no bus to do it on.
    virtual bool inscrire() = 0;
    virtual Instance moi() = 0;
    // The running copies, this one among them.
    virtual QList<Instance> copies() = 0;
    // Whether a copy still runs: its name still has an owner and its process lives.
    virtual bool tourne(qint32 pid) = 0;
    // One Quitter() request to each copy.
    virtual void demanderDeQuitter(const QList<qint32> &pids) = 0;
    // Asks the copy to show its window, which leaves the front to it; `reponse` is told its
    // answer, through the event loop.
    virtual void ceder(qint32 pid, std::function<void(Reponse)> reponse) = 0;
    // Runs `action` each time another copy comes on the bus, from the event loop.
    virtual void surArrivee(std::function<void()> action) = 0;
    // A monotonic clock.
    virtual std::chrono::milliseconds maintenant() = 0;
    // Lets the event loop run this long, or less once an answer to ceder() has come.
    virtual void patienter(std::chrono::milliseconds duree) = 0;
};

// The system of this process: its session bus, where `copie` is served, and /proc. Only
// Quitter(), Montrer() and the signal-0 probe ever reach another copy.
class SystemeCopiesReel : public SystemeCopies
{
public:
    // `journal` takes the line of a watch the bus refused.
    SystemeCopiesReel(QDBusConnection bus, QString maison, Copie &copie,
                      std::function<void(const QString &)> journal, QString racineProc = QStringLiteral("/proc"));
    ~SystemeCopiesReel() override;

    bool inscrire() override;
    Instance moi() override;
    QList<Instance> copies() override;
    bool tourne(qint32 pid) override;
    void demanderDeQuitter(const QList<qint32> &pids) override;
    void ceder(qint32 pid, std::function<void(Reponse)> reponse) override;
    void surArrivee(std::function<void()> action) override;
    std::chrono::milliseconds maintenant() override;
    void patienter(std::chrono::milliseconds duree) override;

    Instance instance(qint32 pid) const;
    // The process exists and is not a zombie.
    bool vivant(qint32 pid) const;

private:
    QDBusConnection m_bus;
    QString m_maison;
    Copie &m_copie;
    std::function<void(const QString &)> m_journal;
    QString m_racineProc;
    std::unique_ptr<QObject> m_veille;
    QPointer<QEventLoop> m_boucle;
};

// What is read of /proc/<pid>/stat.
struct Stat {
    char etat = 0;
    // Clock ticks from the boot to the start of the process.
    qint64 debut = 0;

    bool operator==(const Stat &) const = default;
};
std::optional<Stat> lireStat(QByteArrayView contenu);

// The longest the rule waits for weaker copies to quit, and the slice it lets the loop run.
inline constexpr std::chrono::milliseconds attenteMax{5000};
inline constexpr std::chrono::milliseconds tranche{100};
// The longest a copy waits for the answer to its show request, and for a leaving copy to end
// before it runs beside it.
inline constexpr std::chrono::milliseconds attenteReponse{5000};
inline constexpr std::chrono::milliseconds attenteSortie{30000};

// True when this process must end now: a better copy runs and has taken the request to show its
// window, or weaker copies asked to quit did not within attenteMax. A better copy that is leaving
// is waited for (at most attenteSortie) and the rule applied again. Nothing in a run that leaves
// the other copies alone.
bool cederSiUneAutreTourne(SystemeCopies &systeme, ModeLancement mode);

// The copy a running copy gives way to among `copies`, which holds copies that came after it: a
// better one, unless that one asks it to quit itself (an installed copy asks the copies from
// elsewhere).
std::optional<qint32> cederA(const QList<Instance> &copies, const Instance &moi);

// For the rest of the run, and once now for the copies that came during the rule: when a copy
// this one must give way to comes, hands over to it and, once it has taken the request, runs
// `partir` (once). Nothing in a run that leaves the other copies alone.
void veiller(SystemeCopies &systeme, ModeLancement mode, std::function<void()> partir);

// Runs `action` for each show request that `copie` takes; the answer, kept for the life of the
// process, is the listener, which stops it when destroyed. None in a run that leaves the other
// copies alone.
std::unique_ptr<QObject> ecouter(Copie &copie, ModeLancement mode, std::function<void()> action);

} // namespace Ilvaren::UneSeuleIlvaren
