#include "Plateforme/Fichiers.h"

#include <QFile>

#include <algorithm>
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

    // One byte beyond the announced size: a read that stops right at that size has met the end,
    // without a second call to see it.
    const qsizetype taille = static_cast<qsizetype>(infos.st_size);
    QByteArray contenu(taille + 1, Qt::Uninitialized);
    qsizetype lus = 0;
    for (;;) {
        if (lus == contenu.size()) {
            // The file grows while it is read: the bound holds on what is read, not on fstat.
            if (lus > tailleMax)
                return std::nullopt;
            contenu.resize(std::min<qint64>(2 * lus, tailleMax + 1));
        }
        const ssize_t lu = ::read(d.fd, contenu.data() + lus, static_cast<size_t>(contenu.size() - lus));
        if (lu < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (lu == 0)
            break;
        lus += lu;
        if (lus > tailleMax)
            return std::nullopt;
        if (lus == taille && lus < contenu.size())
            break;
    }
    contenu.truncate(lus);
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
