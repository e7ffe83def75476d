#pragma once

#include <QByteArrayView>
#include <QDBusConnection>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One copy of the application at a time, preferably the installed one. Each running copy owns
// the session-bus name `prefixeNom` followed by its process number and serves Quitter() on
// `chemin`; a copy that must show its window is named, as decimal text, by the signal Montrer
// broadcast on `interfaceCopie`.
namespace Ilvaren::UneSeuleIlvaren {

inline constexpr QStringView prefixeNom = u"com.oranthe.ilvaren.Copie.p";
inline constexpr QStringView chemin = u"/com/oranthe/ilvaren/Copie";
inline constexpr QStringView interfaceCopie = u"com.oranthe.ilvaren.Copie";
// The show request.
inline constexpr QStringView montrer = u"Montrer";

// The real hand-overs to a better copy and requests to weaker copies to quit of this process.
int appelsAuSysteme();

// This copy as the other copies reach it: it serves Quitter() on `chemin`, which runs
// `auQuitter`, the application's own way of quitting (it may ask the user first). One per run,
// kept until the end of the process: another copy may ask it to quit until the very end.
class Copie : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.oranthe.ilvaren.Copie")

public:
    using QObject::QObject;

    // Does nothing until set.
    std::function<void()> auQuitter = [] {};

public Q_SLOTS:
    Q_SCRIPTABLE void Quitter();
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

// What the rule asks of the system; tests give their own.
class SystemeCopies
{
public:
    virtual ~SystemeCopies() = default;

    // Makes this copy one of the running copies: its name on the bus, Quitter() served. False
    // when there is no bus to do it on.
    virtual bool inscrire() = 0;
    virtual Instance moi() = 0;
    // The running copies, this one among them.
    virtual QList<Instance> copies() = 0;
    // Whether a copy still runs: its name still has an owner and its process lives.
    virtual bool tourne(qint32 pid) = 0;
    // One Quitter() request to each copy.
    virtual void demanderDeQuitter(const QList<qint32> &pids) = 0;
    // Asks the copy to show its window, which leaves the front to it.
    virtual void ceder(qint32 pid) = 0;
    // A monotonic clock.
    virtual std::chrono::milliseconds maintenant() = 0;
    // Lets the event loop run this long.
    virtual void patienter(std::chrono::milliseconds duree) = 0;
};

// The system of this process: its session bus, where `copie` is served, and /proc. Only
// Quitter() and the signal-0 probe ever reach another copy.
class SystemeCopiesReel : public SystemeCopies
{
public:
    SystemeCopiesReel(QDBusConnection bus, QString maison, Copie &copie, QString racineProc = QStringLiteral("/proc"));

    bool inscrire() override;
    Instance moi() override;
    QList<Instance> copies() override;
    bool tourne(qint32 pid) override;
    void demanderDeQuitter(const QList<qint32> &pids) override;
    void ceder(qint32 pid) override;
    std::chrono::milliseconds maintenant() override;
    void patienter(std::chrono::milliseconds duree) override;

    Instance instance(qint32 pid) const;
    // The process exists and is not a zombie.
    bool vivant(qint32 pid) const;

private:
    QDBusConnection m_bus;
    QString m_maison;
    Copie &m_copie;
    QString m_racineProc;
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

// True when this process must end now: a better copy runs and has been asked to show its
// window, or weaker copies asked to quit did not within attenteMax. Nothing under a test run.
bool cederSiUneAutreTourne(SystemeCopies &systeme, bool sousTest);

// Runs `action` for each show request addressed to `pid`; the answer, kept for the life of the
// process, is the listener. Nothing under a test run.
std::unique_ptr<QObject> ecouter(QDBusConnection bus, qint32 pid, bool sousTest, std::function<void()> action);

} // namespace Ilvaren::UneSeuleIlvaren
