/*
 * Formats journal entries and appends them to the file named by fichier. Each entry is bounded,
 * turned into one line by ajouterEchappe, prefixed with a local date in the C locale, then written
 * with one open, as many write calls as the kernel needs, and a close. Before each entry a file
 * past the size threshold becomes a ".1.log" backup, replacing any older one; a missing folder is
 * created after a failed open.
 */
#include "Actions/JournalVaviVaVid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin {

namespace {

// Bytes: a file of exactly this size is still appended to; one byte more triggers the rotation at
// the next entry.
constexpr qint64 tailleAvantRotation = 1'000'000;

void tourner(const QString &fichier)
{
    struct stat infos {};
    // A file that cannot be examined, a missing one for instance, is left alone; the open then
    // creates it.
    if (::stat(QFile::encodeName(fichier).constData(), &infos) != 0 || infos.st_size <= tailleAvantRotation)
        return;
    const QFileInfo info(fichier);
    // completeBaseName keeps everything before the last dot: a/journal.log gives a/journal.1.log.
    const QString sauvegarde = info.path() + u'/' + info.completeBaseName() + u".1.log"_s;
    // QFile::rename does not overwrite an existing file, so the older backup goes first.
    QFile::remove(sauvegarde);
    QFile::rename(fichier, sauvegarde);
}

int ouvrir(const QByteArray &nom)
{
    int fd;
    // Retried only when a signal interrupts the call; any other failure returns -1 with errno left
    // for the caller.
    do {
        fd = ::open(nom.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ajouterEchappe(QString &sortie, QStringView texte)
{
    static constexpr char16_t chiffres[] = u"0123456789abcdef";
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\n':
            sortie += u"\\n";
            continue;
        case u'\r':
            sortie += u"\\r";
            continue;
        case u'\t':
            sortie += u"\\t";
            continue;
        default:
            break;
        }
        // Other C0 controls and DEL become two hex digits: U+001B gives \x1b.
        if (u < 0x20 || u == 0x7f) {
            sortie += u"\\x";
            sortie += QChar(chiffres[u >> 4]);
            sortie += QChar(chiffres[u & 0xf]);
        } else if ((u >= 0x80 && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
            sortie += u"\\u";
            for (int decalage = 12; decalage >= 0; decalage -= 4)
                sortie += QChar(chiffres[(u >> decalage) & 0xf]);
        } else {
            sortie += c;
        }
    }
}

// The most of an entry's text, and of a tool's output after it, that is written, in UTF-16 code
// units: a longer text keeps its start, a longer output its end (where a tool says why it
// stopped), each followed or preceded by how much was left out.
constexpr qsizetype texteMax = 64 * 1024;
constexpr qsizetype sortieMax = 1024 * 1024;

QString omis(qsizetype nombre)
{
    return u"[… "_s + QString::number(nombre) + u" caractères omis]"_s;
}

// At most `nombre` code units of the text's start, or of its end, without splitting a character.
QStringView debut(QStringView texte [[clang::lifetimebound]], qsizetype nombre)
{
    if (texte.size() <= nombre)
        return texte;
    // A budget of 3 whose third unit opens a surrogate pair keeps 2, so the result may be one unit
    // short.
    if (nombre > 0 && texte.at(nombre - 1).isHighSurrogate())
        --nombre;
    return texte.first(nombre);
}

QStringView fin(QStringView texte [[clang::lifetimebound]], qsizetype nombre)
{
    if (texte.size() <= nombre)
        return texte;
    qsizetype depart = texte.size() - nombre;
    // Likewise a start on the second half of a pair moves one unit right.
    if (depart < texte.size() && texte.at(depart).isLowSurrogate())
        ++depart;
    return texte.sliced(depart);
}

// The entry's own line, its text bounded.
QString ligne(QStringView texte)
{
    const QStringView garde = debut(texte, texteMax);
    QString resultat = JournalVaviVaVid::echapper(garde);
    // The omitted count is in units of the text before escaping, so escapes do not change it.
    if (garde.size() < texte.size())
        resultat += u' ' + omis(texte.size() - garde.size());
    return resultat;
}

} // namespace

QString JournalVaviVaVid::echapper(QStringView texte)
{
    QString sortie;
    sortie.reserve(texte.size());
    ajouterEchappe(sortie, texte);
    return sortie;
}

QString JournalVaviVaVid::indenter(QStringView sortie)
{
    QString resultat;
    resultat.reserve(sortie.size() + sortie.size() / 16);
    qsizetype debut = 0;
    while (true) {
        const qsizetype fin = sortie.indexOf(u'\n', debut);
        QStringView ligne = sortie.sliced(debut, (fin < 0 ? sortie.size() : fin) - debut);
        // Only a carriage return just before a line feed is dropped; one at the very end of the
        // output is escaped.
        if (fin >= 0 && ligne.endsWith(u'\r'))
            ligne.chop(1);
        // An empty line keeps its line feed but gets no indent.
        if (!ligne.isEmpty()) {
            resultat += u"  ";
            ajouterEchappe(resultat, ligne);
        }
        if (fin < 0)
            break;
        resultat += u'\n';
        debut = fin + 1;
    }
    return resultat;
}

void JournalVaviVaVid::ecrire(const QString &texte) const
{
    ecrire(texte, QDateTime::currentDateTime());
}

void JournalVaviVaVid::ecrire(const QString &texte, const QDateTime &moment) const
{
    ajouter(ligne(texte), moment);
}

void JournalVaviVaVid::ecrireAvecSortie(const QString &texte, const QString &sortie) const
{
    ecrireAvecSortie(texte, sortie, QDateTime::currentDateTime());
}

void JournalVaviVaVid::ecrireAvecSortie(const QString &texte, const QString &sortie, const QDateTime &moment) const
{
    // The output keeps its end, the entry text its start; the omitted-count line goes between
    // them.
    const QStringView gardee = fin(sortie, sortieMax);
    QString lignes = ligne(texte) + u'\n';
    if (gardee.size() < sortie.size())
        lignes += u"  "_s + omis(sortie.size() - gardee.size()) + u'\n';
    ajouter(lignes + indenter(gardee), moment);
}

void JournalVaviVaVid::ajouter(const QString &texte, const QDateTime &moment) const
{
    // The C locale keeps the digits and the format fixed whatever the user's locale.
    const QString date = QLocale::c().toString(moment.toLocalTime(), u"yyyy-MM-dd HH:mm:ss");
    const QByteArray entree = (date + u' ' + texte + u'\n').toUtf8();
    const QByteArray nom = QFile::encodeName(fichier);
    // With an empty file name nothing is written.
    if (nom.isEmpty())
        return;

    // Rotation happens before the open, so this entry starts the fresh file.
    tourner(fichier);

    int fd = ouvrir(nom);
    // Only a missing folder is created; if mkpath fails, the second open fails too and the entry
    // is dropped.
    if (fd < 0 && errno == ENOENT) {
        QDir().mkpath(QFileInfo(fichier).path());
        fd = ouvrir(nom);
    }
    if (fd < 0)
        return;
    // One write per entry: with O_APPEND, entries written at the same time by other writers
    // of the same file land whole, one after another.
    qsizetype ecrit = 0;
    while (ecrit < entree.size()) {
        const ssize_t n = ::write(fd, entree.constData() + ecrit, static_cast<size_t>(entree.size() - ecrit));
        if (n < 0 && errno == EINTR)
            continue;
        // A write returning zero, or failing for any reason other than a signal, ends the entry
        // there; the descriptor is still closed.
        if (n <= 0)
            break;
        ecrit += n;
    }
    ::close(fd);
}

} // namespace Tessolin
