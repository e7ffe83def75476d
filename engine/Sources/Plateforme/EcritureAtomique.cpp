#include "Plateforme/EcritureAtomique.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

namespace {

struct Descripteur {
    int fd = -1;
    ~Descripteur()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int ouvrir(const QByteArray &chemin, int drapeaux)
{
    int fd = -1;
    do {
        fd = ::open(chemin.constData(), drapeaux, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The whole content, with the mode of the file it replaces when there is one, on disk.
bool remplir(int fd, const QByteArray &octets, std::optional<mode_t> mode)
{
    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + ecrits, static_cast<size_t>(octets.size() - ecrits));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        ecrits += n;
    }
    return (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
}

// The complete content under the temporary name. It is written to a file without a name first and
// gets the name only once complete, for the instant before the rename: a kill in that instant
// leaves that one name behind, which the next save of the same file removes first.
bool preparer(const QByteArray &dossier, const QByteArray &temporaire, const QByteArray &octets,
              std::optional<mode_t> mode)
{
    ::unlink(temporaire.constData());
    Descripteur sansNom;
    sansNom.fd = ouvrir(dossier, O_TMPFILE | O_WRONLY | O_CLOEXEC);
    if (sansNom.fd >= 0) {
        if (!remplir(sansNom.fd, octets, mode))
            return false;
        const QByteArray parDescripteur = "/proc/self/fd/" + QByteArray::number(sansNom.fd);
        if (::linkat(AT_FDCWD, parDescripteur.constData(), AT_FDCWD, temporaire.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
    }
    // No unnamed files on this file system, or no /proc to name one: the temporary name from the start.
    Descripteur nomme;
    nomme.fd = ouvrir(temporaire, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (nomme.fd < 0)
        return false;
    if (remplir(nomme.fd, octets, mode))
        return true;
    ::unlink(temporaire.constData());
    return false;
}

// Like the file dialogs and QSaveFile: a link is written through, to the file it names.
QString cibleFinale(const QString &chemin)
{
    QFileInfo info(chemin);
    for (int sauts = 0; sauts < 128 && info.isSymLink(); ++sauts)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? chemin : info.absoluteFilePath();
}

} // namespace

QString cheminTemporaire(const QString &chemin)
{
    const QFileInfo info(chemin);
    return info.absolutePath() + u"/."_s + info.fileName() + u".tmp"_s;
}

bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets)
{
    const QString cible = cibleFinale(chemin);
    const QString dossier = QFileInfo(cible).absolutePath();
    // A failure here shows up as a failed open below.
    QDir().mkpath(dossier);
    const QByteArray nomCible = QFile::encodeName(cible);
    const QByteArray nomTemporaire = QFile::encodeName(cheminTemporaire(cible));

    struct stat existant {};
    const bool remplace = ::stat(nomCible.constData(), &existant) == 0;
    if (remplace && (S_ISDIR(existant.st_mode) || ::access(nomCible.constData(), W_OK) != 0))
        return false;

    const auto mode = remplace ? std::optional<mode_t>(existant.st_mode & 07777) : std::nullopt;
    if (!preparer(QFile::encodeName(dossier), nomTemporaire, octets, mode))
        return false;
    if (::rename(nomTemporaire.constData(), nomCible.constData()) != 0) {
        ::unlink(nomTemporaire.constData());
        return false;
    }
    return true;
}

} // namespace Tessolin::Plateforme
