#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace Tessolin {

// Appends dated lines to one journal file, keeping one backup once the file passes a million
// bytes. Copies write to the same file; nothing is held open between entries.
//
// An entry's text holds outside text (names, identifiers, paths, versions, error descriptions),
// so it is written on one line, its control characters escaped (a line feed as "\n"): a line
// that starts with a date is always the start of an entry. A tool's output follows its entry,
// each of its lines indented by two spaces.
struct JournalVaviVaVid {
    QString fichier;

    // One entry at the current local time. Every error is swallowed.
    void ecrire(const QString &texte) const;
    // The same with the time of the entry given.
    void ecrire(const QString &texte, const QDateTime &moment) const;
    // One entry followed by what a tool wrote, line by line.
    void ecrireAvecSortie(const QString &texte, const QString &sortie) const;
    void ecrireAvecSortie(const QString &texte, const QString &sortie, const QDateTime &moment) const;

    // A text as one line: line feed, carriage return and tab as "\n", "\r" and "\t", the other
    // controls (and the Unicode line and paragraph separators) as "\xHH" or "\uHHHH".
    static QString echapper(QStringView texte);
    // A tool's output as it follows an entry: cut at its line feeds (a carriage return before
    // one goes with it), every line that is not empty indented by two spaces and escaped.
    static QString indenter(QStringView sortie);

    bool operator==(const JournalVaviVaVid &) const = default;

private:
    void ajouter(const QString &entree, const QDateTime &moment) const;
};

} // namespace Tessolin
