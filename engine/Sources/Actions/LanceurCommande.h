#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace Tessolin {

// The outcome of one external command.
struct SortieCommande {
    enum class Issue { normale, introuvable, delaiDepasse };

    int code = -1;
    QString texte;
    Issue issue = Issue::normale;

    bool operator==(const SortieCommande &) const = default;
};

namespace LanceurCommande {

// Only the end of a command's output is kept: a chatty or hostile tool cannot fill the memory
// during its half hour.
inline constexpr qsizetype sortieMax = 1024 * 1024;

// Runs `chemin` with `arguments` (no shell) and exactly `environnement`, standard input from
// the null device, standard output and error together. At `delai` seconds the command is
// asked to stop, `graceKill` seconds later it is killed; once it has ended, its output is
// awaited for at most `attenteSortie` seconds. Blocks the calling thread for the whole run.
SortieCommande executer(const QString &chemin, const QStringList &arguments,
                        const QHash<QString, QString> &environnement, double delai,
                        double graceKill, double attenteSortie);

// The same run on a thread of its own; the caller's thread stays free.
QCoro::Task<SortieCommande> lancer(QString chemin, QStringList arguments,
                                   QHash<QString, QString> environnement, double delai,
                                   double graceKill, double attenteSortie);

} // namespace LanceurCommande

} // namespace Tessolin
