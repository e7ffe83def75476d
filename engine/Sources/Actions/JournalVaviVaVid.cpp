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

constexpr qint64 tailleAvantRotation = 1'000'000;

void tourner(const QString &fichier)
{
    struct stat infos {};
    if (::stat(QFile::encodeName(fichier).constData(), &infos) != 0 || infos.st_size <= tailleAvantRotation)
        return;
    const QFileInfo info(fichier);
    const QString sauvegarde = info.path() + u'/' + info.completeBaseName() + u".1.log"_s;
    QFile::remove(sauvegarde);
    QFile::rename(fichier, sauvegarde);
}

int ouvrir(const QByteArray &nom)
{
    int fd;
    do {
        fd = ::open(nom.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void JournalVaviVaVid::ecrire(const QString &texte) const
{
    ecrire(texte, QDateTime::currentDateTime());
}

void JournalVaviVaVid::ecrire(const QString &texte, const QDateTime &moment) const
{
    const QString date = QLocale::c().toString(moment.toLocalTime(), u"yyyy-MM-dd HH:mm:ss");
    const QByteArray entree = (date + u' ' + texte + u'\n').toUtf8();
    const QByteArray nom = QFile::encodeName(fichier);
    if (nom.isEmpty())
        return;

    tourner(fichier);

    int fd = ouvrir(nom);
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
        if (n <= 0)
            break;
        ecrit += n;
    }
    ::close(fd);
}

} // namespace Tessolin
