#include "Plateforme/Fichiers.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

std::optional<QByteArray> lireFichierBorne(const QString &chemin, qint64 tailleMax, Liens liens)
{
    const QByteArray nom = QFile::encodeName(chemin);
    if (nom.isEmpty() || tailleMax < 0)
        return std::nullopt;

    int drapeaux = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (liens == Liens::refuser)
        drapeaux |= O_NOFOLLOW;
    Descripteur d;
    do {
        d.fd = ::open(nom.constData(), drapeaux);
    } while (d.fd < 0 && errno == EINTR);
    if (d.fd < 0)
        return std::nullopt;

    struct stat infos {};
    if (::fstat(d.fd, &infos) != 0 || !S_ISREG(infos.st_mode) || infos.st_size > tailleMax)
        return std::nullopt;

    QByteArray contenu;
    contenu.reserve(static_cast<qsizetype>(infos.st_size));
    char tampon[65536];
    for (;;) {
        const ssize_t lu = ::read(d.fd, tampon, sizeof tampon);
        if (lu < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (lu == 0)
            break;
        // The file may grow while it is read: the bound holds on what is read, not on fstat.
        if (contenu.size() + lu > tailleMax)
            return std::nullopt;
        contenu.append(tampon, static_cast<qsizetype>(lu));
    }
    return contenu;
}

bool existe(const QString &chemin)
{
    struct stat infos {};
    const QByteArray nom = QFile::encodeName(chemin);
    return !nom.isEmpty() && ::stat(nom.constData(), &infos) == 0;
}

bool estExecutable(const QString &chemin)
{
    struct stat infos {};
    const QByteArray nom = QFile::encodeName(chemin);
    return !nom.isEmpty() && ::stat(nom.constData(), &infos) == 0 && S_ISREG(infos.st_mode)
        && ::access(nom.constData(), X_OK) == 0;
}

} // namespace Tessolin::Plateforme
