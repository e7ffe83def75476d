#include "Plateforme/Fichiers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A regular file no larger than `tailleMax`, opened without blocking; its announced size.
std::optional<qsizetype> ouvrir(const QString &chemin, qint64 tailleMax, Liens liens, Descripteur &d)
{
    const QByteArray nom = QFile::encodeName(chemin);
    if (nom.isEmpty() || tailleMax < 0)
        return std::nullopt;

    int drapeaux = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (liens == Liens::refuser)
        drapeaux |= O_NOFOLLOW;
    do {
        d.fd = ::open(nom.constData(), drapeaux);
    } while (d.fd < 0 && errno == EINTR);
    if (d.fd < 0)
        return std::nullopt;

    struct stat infos {};
    if (::fstat(d.fd, &infos) != 0 || !S_ISREG(infos.st_mode) || infos.st_size > tailleMax)
        return std::nullopt;
    return static_cast<qsizetype>(infos.st_size);
}

// Reads the whole file into `tampon`, which holds one byte beyond the announced size: a read that
// stops right at that size has met the end, without a second call to see it. `agrandir(n)` gives
// the buffer at least n bytes, keeping what it holds. The number of bytes read, or nothing.
template<typename Tampon>
std::optional<qsizetype> lireTout(int fd, qsizetype taille, qint64 tailleMax, Tampon &tampon)
{
    qsizetype lus = 0;
    for (;;) {
        if (lus == tampon.taille()) {
            // The file grows while it is read: the bound holds on what is read, not on fstat.
            if (lus > tailleMax || !tampon.agrandir(std::min<qint64>(2 * lus, tailleMax + 1)))
                return std::nullopt;
        }
        const ssize_t lu = ::read(fd, tampon.donnees() + lus, static_cast<size_t>(tampon.taille() - lus));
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
        if (lus == taille && lus < tampon.taille())
            break;
    }
    return lus;
}

struct TamponOctets {
    QByteArray octets;
    qsizetype taille() const { return octets.size(); }
    char *donnees() { return octets.data(); }
    bool agrandir(qint64 n)
    {
        octets.resize(static_cast<qsizetype>(n));
        return true;
    }
};

struct TamponBloc {
    Bloc bloc;
    qsizetype utile = 0;
    qsizetype taille() const { return utile; }
    char *donnees() { return bloc.donnees(); }
    bool agrandir(qint64 n)
    {
        Bloc nouveau(static_cast<size_t>(n));
        if (!nouveau)
            return false;
        if (utile > 0)
            std::memcpy(nouveau.donnees(), bloc.donnees(), static_cast<size_t>(utile));
        bloc = std::move(nouveau);
        utile = static_cast<qsizetype>(n);
        return true;
    }
};

} // namespace

std::optional<QByteArray> lireFichierBorne(const QString &chemin, qint64 tailleMax, Liens liens)
{
    Descripteur d;
    const std::optional<qsizetype> taille = ouvrir(chemin, tailleMax, liens, d);
    if (!taille)
        return std::nullopt;
    TamponOctets tampon{QByteArray(*taille + 1, Qt::Uninitialized)};
    const std::optional<qsizetype> lus = lireTout(d.fd, *taille, tailleMax, tampon);
    if (!lus)
        return std::nullopt;
    tampon.octets.truncate(*lus);
    return std::move(tampon.octets);
}

std::optional<OctetsEnBloc> lireFichierEnBloc(const QString &chemin, qint64 tailleMax, Liens liens)
{
    Descripteur d;
    const std::optional<qsizetype> taille = ouvrir(chemin, tailleMax, liens, d);
    if (!taille)
        return std::nullopt;
    TamponBloc tampon;
    if (!tampon.agrandir(*taille + 1))
        return std::nullopt;
    const std::optional<qsizetype> lus = lireTout(d.fd, *taille, tailleMax, tampon);
    if (!lus)
        return std::nullopt;
    return OctetsEnBloc{std::move(tampon.bloc), *lus};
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
