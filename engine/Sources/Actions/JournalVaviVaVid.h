#pragma once

#include <QDateTime>
#include <QString>

namespace Tessolin {

// Appends dated lines to one journal file, keeping one backup once the file passes a million
// bytes. Copies write to the same file; nothing is held open between entries.
struct JournalVaviVaVid {
    QString fichier;

    // One entry at the current local time. Every error is swallowed.
    void ecrire(const QString &texte) const;
    // The same with the time of the entry given.
    void ecrire(const QString &texte, const QDateTime &moment) const;

    bool operator==(const JournalVaviVaVid &) const = default;
};

} // namespace Tessolin
