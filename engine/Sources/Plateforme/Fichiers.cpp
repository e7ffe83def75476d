/*
 * Reads files and folders through raw POSIX descriptors. Opening goes through ouvrir(), which
 * accepts only a regular file within the size bound and reports its fstat size. lireTout() then
 * fills any buffer type that offers taille(), donnees() and agrandir(): TamponOctets backs it with
 * a QByteArray and TamponBloc with a Bloc. Dossier keeps one folder descriptor and opens, lists,
 * reads and tests names relative to it, while the free functions at the end work on whole paths.
 */
#include "Plateforme/Fichiers.h"

#include "Plateforme/Descripteur.h"
#include "Plateforme/NomsDeFichiers.h"


#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessolin::Plateforme {

namespace {

// A regular file no larger than `tailleMax`, opened without blocking; its announced size.
std::optional<qsizetype> ouvrir(int dossier, const QByteArray &nom, qint64 tailleMax, Liens liens, Descripteur &d)
{
    // A negative bound is refused at once, since every file would exceed it.
    if (nom.isEmpty() || tailleMax < 0)
        return std::nullopt;

    // O_NONBLOCK keeps a FIFO with no writer from holding up the open, O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal, and O_CLOEXEC keeps the descriptor out of
    // child processes.
    int drapeaux = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // O_NOFOLLOW refuses a link only in the last component; links in the folders above it are
    // still followed.
    if (liens == Liens::refuser)
        drapeaux |= O_NOFOLLOW;
    // A signal during the open restarts it instead of failing the read.
    do {
        d.fd = ::openat(dossier, nom.constData(), drapeaux);
    } while (d.fd < 0 && errno == EINTR);
    if (d.fd < 0)
        return std::nullopt;

    struct stat infos {};
    // The checks run on the descriptor already open, so they judge the very file that will be
    // read, not whatever the name leads to afterwards.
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
        // Example: with 100 bytes announced, the buffer holds 101 and one read of 100 ends the
        // loop. If the file has grown, the buffer fills to 101 and then grows to min(202,
        // tailleMax + 1), so no more than the bound plus one byte is ever asked for.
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
        // Zero from read is the end, including for a file that shrank below its announced size.
        if (lu == 0)
            break;
        lus += lu;
        // Checked after every read, so a growing file fails as soon as it passes the bound.
        if (lus > tailleMax)
            return std::nullopt;
        if (lus == taille && lus < tampon.taille())
            break;
    }
    return lus;
}

// Grows the caller's QByteArray in place; resize keeps the bytes already read, and this buffer
// reports no failure of its own.
struct TamponOctets {
    QByteArray &octets;
    qsizetype taille() const { return octets.size(); }
    char *donnees() { return octets.data(); }
    bool agrandir(qint64 n)
    {
        octets.resize(static_cast<qsizetype>(n));
        return true;
    }
};

// Shared by lireFichierBorne and Dossier::lireFichier: `dossier` is AT_FDCWD or a folder
// descriptor, and openat takes `nom` relative to it unless the name is absolute.
bool lireDans(int dossier, const QByteArray &nom, qint64 tailleMax, Liens liens, QByteArray &octets)
{
    Descripteur d;
    const std::optional<qsizetype> taille = ouvrir(dossier, nom, tailleMax, liens, d);
    if (!taille)
        return false;
    // Kept memory serves again: only a file larger than any before costs an allocation.
    octets.resize(*taille + 1);
    TamponOctets tampon{octets};
    const std::optional<qsizetype> lus = lireTout(d.fd, *taille, tailleMax, tampon);
    if (!lus)
        return false;
    // Drops the spare byte and anything not filled, so the size is the count actually read.
    octets.truncate(*lus);
    return true;
}

// O_DIRECTORY makes the open fail on anything but a folder.
constexpr int drapeauxDossier = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

// `utile` is the capacity lireTout sees. Each growth allocates a new Bloc, copies what was read
// and replaces the old one; a failed allocation ends the read.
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
    QByteArray octets;
    if (!lireDans(AT_FDCWD, octetsDepuisNom(chemin), tailleMax, liens, octets))
        return std::nullopt;
    return octets;
}

std::optional<OctetsEnBloc> lireFichierEnBloc(const QString &chemin, qint64 tailleMax, Liens liens)
{
    Descripteur d;
    const std::optional<qsizetype> taille = ouvrir(AT_FDCWD, octetsDepuisNom(chemin), tailleMax, liens, d);
    if (!taille)
        return std::nullopt;
    TamponBloc tampon;
    // Nothing to copy yet: the first allocation is the announced size plus the byte that proves
    // the end.
    if (!tampon.agrandir(*taille + 1))
        return std::nullopt;
    const std::optional<qsizetype> lus = lireTout(d.fd, *taille, tailleMax, tampon);
    if (!lus)
        return std::nullopt;
    // `*lus` can be below the Bloc's capacity; vue() shows only those bytes.
    return OctetsEnBloc{std::move(tampon.bloc), *lus};
}

Dossier Dossier::ouvrir(const QString &chemin)
{
    const QByteArray nom = octetsDepuisNom(chemin);
    // An empty name yields descriptor -1, a Dossier that is not open and opens nothing below it.
    return Dossier(nom.isEmpty() ? -1 : ::open(nom.constData(), drapeauxDossier));
}

Dossier Dossier::courant() noexcept
{
    // AT_FDCWD is negative, so the destructor never closes it, and ouvert() has to test for it by
    // name.
    return Dossier(AT_FDCWD);
}

Dossier::Dossier(Dossier &&autre) noexcept
    : m_fd(std::exchange(autre.m_fd, -1))
{
}

Dossier::~Dossier()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Dossier::ouvert() const noexcept
{
    return m_fd >= 0 || m_fd == AT_FDCWD;
}

Dossier Dossier::sousDossier(const Entree &entree, Liens liens) const
{
    if (!ouvert())
        return Dossier(-1);
    const int options = drapeauxDossier | (liens == Liens::refuser ? O_NOFOLLOW : 0);
    // With Liens::refuser, O_NOFOLLOW together with O_DIRECTORY makes a link entry fail to open
    // instead of leading to its target.
    return Dossier(::openat(m_fd, entree.octets.constData(), options));
}

QList<Dossier::Entree> Dossier::entrees() const
{
    QList<Entree> resultat;
    if (m_fd < 0)
        return resultat;
    // getdents64 fills the buffer with records of varying length, and d_reclen steps from one to
    // the next. The call returns 0 once the folder has been read to its end, which is why a second
    // call finds nothing.
    alignas(dirent64) char tampon[32768];
    ssize_t n;
    while ((n = ::getdents64(m_fd, tampon, sizeof tampon)) > 0) {
        for (ssize_t position = 0; position < n;) {
            const auto *e = reinterpret_cast<const dirent64 *>(tampon + position);
            position += e->d_reclen;
            const QByteArray octets(e->d_name);
            if (octets == "." || octets == "..")
                continue;
            unsigned char type = e->d_type;
            // Some file systems leave the type unknown. fstatat without following links then tells
            // a folder and a link apart, and anything else counts as regular; if fstatat fails,
            // the entry stays `autre`.
            if (type == DT_UNKNOWN) {
                struct stat infos {};
                if (::fstatat(m_fd, e->d_name, &infos, AT_SYMLINK_NOFOLLOW) == 0)
                    type = S_ISDIR(infos.st_mode) ? DT_DIR : S_ISLNK(infos.st_mode) ? DT_LNK : DT_REG;
            }
            const Sorte sorte = type == DT_DIR ? Sorte::dossier : type == DT_LNK ? Sorte::lien : Sorte::autre;
            resultat.append(Entree{nomDepuisOctets(octets), octets, sorte});
        }
    }
    // QString's operator< compares UTF-16 code units.
    std::sort(resultat.begin(), resultat.end(), [](const Entree &a, const Entree &b) { return a.nom < b.nom; });
    return resultat;
}

std::optional<QString> Dossier::lien(const Entree &entree) const
{
    if (!ouvert())
        return std::nullopt;
    char cible[PATH_MAX];
    const ssize_t n = ::readlinkat(m_fd, entree.octets.constData(), cible, sizeof cible);
    // readlinkat writes no terminating NUL and cuts a long target without warning, so a result
    // that fills the whole buffer is refused, as is an empty or failed read.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof cible)
        return std::nullopt;
    return nomDepuisOctets(QByteArray(cible, static_cast<qsizetype>(n)));
}

bool Dossier::lireFichier(const QByteArray &relatif, qint64 tailleMax, Liens liens, QByteArray &tampon) const
{
    // A folder that is not open reads nothing and leaves `tampon` as it was.
    return ouvert() && lireDans(m_fd, relatif, tailleMax, liens, tampon);
}

bool Dossier::existe(const QByteArray &relatif) const
{
    struct stat infos {};
    // Flags 0 follow a link, so a dangling one counts as missing.
    return ouvert() && !relatif.isEmpty() && ::fstatat(m_fd, relatif.constData(), &infos, 0) == 0;
}

std::optional<QString> cheminResolu(const QString &chemin)
{
    const QByteArray nom = octetsDepuisNom(chemin);
    if (nom.isEmpty())
        return std::nullopt;
    // The system resolves the whole path in one opening, where realpath reads every component
    // as a link: three calls instead of one for each component. Its name for what it opened is
    // the resolved path.
    Descripteur d;
    // O_PATH only names the file: it needs no read permission on it.
    d.fd = ::open(nom.constData(), O_PATH | O_CLOEXEC);
    if (d.fd < 0)
        return std::nullopt;
    char resolu[PATH_MAX];
    const QByteArray lien = "/proc/self/fd/" + QByteArray::number(d.fd);
    const ssize_t n = ::readlink(lien.constData(), resolu, sizeof resolu);
    // The link's text must be an absolute path; anything else falls through to realpath.
    if (n > 0 && static_cast<size_t>(n) < sizeof resolu && resolu[0] == '/')
        return nomDepuisOctets(QByteArray(resolu, static_cast<qsizetype>(n)));
    // Without /proc.
    const std::unique_ptr<char, decltype(&std::free)> parRealpath(::realpath(nom.constData(), nullptr), &std::free);
    if (!parRealpath)
        return std::nullopt;
    return nomDepuisOctets(parRealpath.get());
}

bool existe(const QString &chemin)
{
    struct stat infos {};
    const QByteArray nom = octetsDepuisNom(chemin);
    return !nom.isEmpty() && ::stat(nom.constData(), &infos) == 0;
}

bool estExecutable(const QString &chemin)
{
    struct stat infos {};
    const QByteArray nom = octetsDepuisNom(chemin);
    // access judges with the real user and group ids, not the effective ones.
    return !nom.isEmpty() && ::stat(nom.constData(), &infos) == 0 && S_ISREG(infos.st_mode)
        && ::access(nom.constData(), X_OK) == 0;
}

} // namespace Tessolin::Plateforme
