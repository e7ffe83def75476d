#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>

namespace Tessolin {

// The outcome of one external command. `interrompue`: stopped before its time limit at its
// owner's request, the way the limit stops a command.
struct SortieCommande {
    enum class Issue { normale, introuvable, delaiDepasse, interrompue };

    int code = -1;
    QString texte;
    Issue issue = Issue::normale;

    bool operator==(const SortieCommande &) const = default;
};

// Lets an owner stop the commands it started before their time limit. Once asked, it stays
// asked: a command started later stops at once.
class Interruption
{
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;

    // From any thread.
    void demander() noexcept;
    bool demandee() const noexcept { return m_demandee.load(std::memory_order_acquire); }
    // Readable once asked, for a run that waits on descriptors; -1 if none could be made.
    int descripteur() const noexcept { return m_descripteur; }

private:
    std::atomic_bool m_demandee{false};
    int m_descripteur = -1;
};

namespace LanceurCommande {

// Only the end of a command's output is kept: a chatty or hostile tool cannot fill the memory
// during its half hour.
inline constexpr qsizetype sortieMax = 1024 * 1024;

// Runs `chemin` with `arguments` (no shell) and exactly `environnement`, standard input from
// the null device, standard output and error together. At `delai` seconds the command is
// asked to stop, `graceKill` seconds later it is killed; once it has ended, its output is
// awaited for at most `attenteSortie` seconds. `interruption`, once asked, stops it the same
// way before its limit. Blocks the calling thread for the whole run.
SortieCommande executer(const QString &chemin, const QStringList &arguments,
                        const QHash<QString, QString> &environnement, double delai,
                        double graceKill, double attenteSortie,
                        const std::shared_ptr<const Interruption> &interruption = {});

// The same run on a thread of its own; the caller's thread stays free.
QCoro::Task<SortieCommande> lancer(QString chemin, QStringList arguments,
                                   QHash<QString, QString> environnement, double delai,
                                   double graceKill, double attenteSortie,
                                   std::shared_ptr<const Interruption> interruption = {});

} // namespace LanceurCommande

} // namespace Tessolin
