/*
 * Lists the live members of a process group by scanning /proc. For each numeric entry, its stat
 * file is read within 4096 bytes, and its state letter and group id are kept. An entry whose stat
 * cannot be read or parsed is skipped.
 */
#include "Plateforme/Processus.h"

#include "Plateforme/Fichiers.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

namespace {

struct EtatProcessus {
    char etat = 0;
    pid_t groupe = 0;
};

// "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses, so the fields
// are read after the last ')'.
std::optional<EtatProcessus> lireStat(const QString &pid)
{
    const auto contenu = lireFichierBorne(u"/proc/"_s + pid + u"/stat"_s, 4096);
    if (!contenu)
        return std::nullopt;
    const qsizetype fin = contenu->lastIndexOf(')');
    if (fin < 0)
        return std::nullopt;
    const QList<QByteArray> champs = contenu->mid(fin + 1).simplified().split(' ');
    // After the ')' come the state, the parent pid and the group: champs[0] must be a single
    // letter, and champs[2] is the group.
    if (champs.size() < 3 || champs[0].size() != 1)
        return std::nullopt;
    bool ok = false;
    const qlonglong groupe = champs[2].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return EtatProcessus{champs[0][0], static_cast<pid_t>(groupe)};
}

} // namespace

QList<pid_t> membresDuGroupe(pid_t groupe)
{
    QList<pid_t> membres;
    // A group id of zero or below matches nothing here.
    if (groupe <= 0)
        return membres;
    const QStringList entrees = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entree : entrees) {
        bool ok = false;
        const int pid = entree.toInt(&ok);
        if (!ok || pid <= 0)
            continue;
        const auto stat = lireStat(entree);
        // State Z is a zombie and X a dead process; both are left out.
        if (stat && stat->groupe == groupe && stat->etat != 'Z' && stat->etat != 'X')
            membres.append(static_cast<pid_t>(pid));
    }
    return membres;
}

} // namespace Tessolin::Plateforme
