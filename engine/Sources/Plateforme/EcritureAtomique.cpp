#include "Plateforme/EcritureAtomique.h"

#include "Plateforme/Descripteur.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

namespace {

int ouvrir(const QByteArray &chemin, int drapeaux)
{
    int fd = -1;
    do {
        fd = ::open(chemin.constData(), drapeaux, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The whole content, with the mode of the file it replaces when there is one, on disk. On failure
// errno says why.
bool remplir(int fd, const QByteArray &octets, std::optional<mode_t> mode)
{
    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + ecrits, static_cast<size_t>(octets.size() - ecrits));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        ecrits += n;
    }
    return (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
}

// Frees the usual temporary name of whatever holds it, when that can go: what an interrupted save
// left, a link (never followed), an empty folder. Anything else stays, and the save takes a name
// of its own, so that nothing left in that place can stop every later save of the file.
bool liberer(const QByteArray &temporaire)
{
    struct stat infos {};
    if (::lstat(temporaire.constData(), &infos) != 0)
        return errno == ENOENT;
    if (S_ISDIR(infos.st_mode))
        return ::rmdir(temporaire.constData()) == 0;
    return ::unlink(temporaire.constData()) == 0;
}

// The file's name as its temporary names carry it, with `autour` bytes added: the name itself,
// or, where that would make a name longer than a file system takes, its start and a digest of the
// whole, so that two long names that start alike still have temporary names of their own.
QByteArray racine(const QByteArray &nom, qsizetype autour)
{
    if (nom.size() + autour <= NAME_MAX)
        return nom;
    const QByteArray empreinte = QCryptographicHash::hash(nom, QCryptographicHash::Sha256).toHex().first(16);
    qsizetype garde = NAME_MAX - autour - 1 - empreinte.size();
    // Not inside a UTF-8 character, so that the name still reads as text.
    while (garde > 0 && (static_cast<unsigned char>(nom.at(garde)) & 0xC0) == 0x80)
        --garde;
    return nom.first(garde) + '~' + empreinte;
}

constexpr qsizetype chiffresPropres = 16;

// ".<name>.tmp".
QByteArray nomTemporaire(const QByteArray &nom)
{
    return '.' + racine(nom, 5) + ".tmp";
}

// What names of their own start with: ".<name>.".
QByteArray debutPropre(const QByteArray &nom)
{
    return '.' + racine(nom, 2 + chiffresPropres + 4) + '.';
}

// ".<name>.<random>.tmp".
QByteArray nomPropre(const QByteArray &nom)
{
    return debutPropre(nom) + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + ".tmp";
}

// The copies that saves under a name of their own left when they were killed. A save under way
// holds a lock on its copy from before the copy has a name until it is renamed: that one stays.
void retirerRestes(const QByteArray &dossier, const QByteArray &nom)
{
    const QByteArray debut = debutPropre(nom);
    DIR *const flux = ::opendir(dossier.constData());
    if (!flux)
        return;
    const int fdDossier = ::dirfd(flux);
    while (const dirent *entree = ::readdir(flux)) {
        const QByteArrayView candidat(entree->d_name);
        if (candidat.size() <= debut.size() + 4 || !candidat.startsWith(debut) || !candidat.endsWith(".tmp"))
            continue;
        const QByteArrayView chiffres = candidat.sliced(debut.size(), candidat.size() - debut.size() - 4);
        const bool hexadecimal = chiffres.size() <= chiffresPropres
            && std::all_of(chiffres.begin(), chiffres.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
        if (!hexadecimal)
            continue;
        Descripteur reste(::openat(fdDossier, entree->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat infos {};
        if (reste.fd >= 0 && ::fstat(reste.fd, &infos) == 0 && S_ISREG(infos.st_mode)
            && ::flock(reste.fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(fdDossier, entree->d_name, 0);
    }
    ::closedir(flux);
}

// The name a complete copy got, or nothing, and then errno says why.
using Copie = std::optional<QByteArray>;

// The complete content under a temporary name in the file's folder: the usual one when it is free
// or can be freed, else one of its own. It is written to a file without a name first and gets the
// name only once complete, for the instant before the rename: a kill in that instant leaves that
// one name behind, which the next save of the same file removes first. `copie` holds the copy
// open, and locked, until it has been renamed.
Copie preparer(const QByteArray &dossier, const QByteArray &nom, const QByteArray &octets,
               std::optional<mode_t> mode, Descripteur &copie)
{
    constexpr int essais = 8;
    const QByteArray temporaire = dossier + '/' + nomTemporaire(nom);
    const bool libre = liberer(temporaire);
    retirerRestes(dossier, nom);
    const auto candidat = [&](int essai) {
        return essai == 0 && libre ? temporaire : dossier + '/' + nomPropre(nom);
    };

    copie.fd = ouvrir(dossier, O_TMPFILE | O_WRONLY | O_CLOEXEC);
    if (copie.fd >= 0) {
        if (::flock(copie.fd, LOCK_EX) != 0 || !remplir(copie.fd, octets, mode))
            return std::nullopt;
        const QByteArray parDescripteur = "/proc/self/fd/" + QByteArray::number(copie.fd);
        for (int essai = 0; essai < essais; ++essai) {
            QByteArray nomCopie = candidat(essai);
            if (::linkat(AT_FDCWD, parDescripteur.constData(), AT_FDCWD, nomCopie.constData(), AT_SYMLINK_FOLLOW) == 0)
                return nomCopie;
            if (errno != EEXIST)
                break;
        }
        copie.fermer();
    }
    // No unnamed files on this file system, or no /proc to name one: a temporary name from the start.
    for (int essai = 0; essai < essais; ++essai) {
        QByteArray nomCopie = candidat(essai);
        copie.fd = ouvrir(nomCopie, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (copie.fd < 0 && errno == EEXIST)
            continue;
        if (copie.fd < 0)
            return std::nullopt;
        // Locked once named: another save may have taken it for a leftover in between, and removed it.
        struct stat infos {};
        if (::flock(copie.fd, LOCK_EX) != 0 || ::fstat(copie.fd, &infos) != 0) {
            const int erreur = errno;
            ::unlink(nomCopie.constData());
            errno = erreur;
            return std::nullopt;
        }
        if (infos.st_nlink == 0) {
            copie.fermer();
            continue;
        }
        if (remplir(copie.fd, octets, mode))
            return nomCopie;
        const int erreur = errno;
        ::unlink(nomCopie.constData());
        errno = erreur;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

// Like the file dialogs and QSaveFile: a link is written through, to the file it names.
QString cibleFinale(const QString &chemin)
{
    QFileInfo info(chemin);
    for (int sauts = 0; sauts < 128 && info.isSymLink(); ++sauts)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? chemin : info.absoluteFilePath();
}

QString raison(int erreur)
{
    switch (erreur) {
    case ENOSPC:
        return u"disque plein"_s;
    case EDQUOT:
        return u"quota dépassé"_s;
    case EACCES:
    case EPERM:
        return u"accès refusé"_s;
    case EROFS:
        return u"volume en lecture seule"_s;
    case EISDIR:
        return u"un dossier porte ce nom"_s;
    case ENOTDIR:
        return u"un fichier barre le chemin"_s;
    case ENOENT:
        return u"chemin introuvable"_s;
    case ENAMETOOLONG:
        return u"nom trop long"_s;
    case ELOOP:
        return u"trop de liens"_s;
    case EEXIST:
        return u"nom temporaire pris"_s;
    case EFBIG:
        return u"fichier trop grand"_s;
    case EIO:
        return u"erreur d'entrée-sortie"_s;
    default:
        return u"erreur système "_s + QString::number(erreur);
    }
}

} // namespace

QString EchecEcriture::texte() const
{
    const auto nomEtape = [this] {
        switch (etape) {
        case Etape::dossier:
            return u"dossier"_s;
        case Etape::fichier:
            return u"fichier"_s;
        case Etape::copie:
            return u"copie"_s;
        case Etape::remplacement:
            return u"remplacement"_s;
        }
        return QString();
    };
    return raison(erreur) + u" ("_s + nomEtape() + u')';
}

QString cheminTemporaire(const QString &chemin)
{
    const QFileInfo info(chemin);
    return info.absolutePath() + u'/' + QFile::decodeName(nomTemporaire(QFile::encodeName(info.fileName())));
}

std::optional<EchecEcriture> remplacerFichier(const QString &chemin, const QByteArray &octets)
{
    using Etape = EchecEcriture::Etape;
    const QString cible = cibleFinale(chemin);
    const QString dossier = QFileInfo(cible).absolutePath();
    const QByteArray nomDossier = QFile::encodeName(dossier);
    QDir().mkpath(dossier);
    struct stat infosDossier {};
    if (::stat(nomDossier.constData(), &infosDossier) != 0)
        return EchecEcriture{Etape::dossier, errno};
    if (!S_ISDIR(infosDossier.st_mode))
        return EchecEcriture{Etape::dossier, ENOTDIR};
    const QByteArray nomCible = QFile::encodeName(cible);

    struct stat existant {};
    const bool remplace = ::stat(nomCible.constData(), &existant) == 0;
    if (remplace && S_ISDIR(existant.st_mode))
        return EchecEcriture{Etape::fichier, EISDIR};
    if (remplace && ::access(nomCible.constData(), W_OK) != 0)
        return EchecEcriture{Etape::fichier, errno};

    const auto mode = remplace ? std::optional<mode_t>(existant.st_mode & 07777) : std::nullopt;
    Descripteur ouverte;
    const Copie copie = preparer(nomDossier, QFile::encodeName(QFileInfo(cible).fileName()), octets, mode, ouverte);
    if (!copie)
        return EchecEcriture{Etape::copie, errno};
    if (::rename(copie->constData(), nomCible.constData()) != 0) {
        const int erreur = errno;
        ::unlink(copie->constData());
        return EchecEcriture{Etape::remplacement, erreur};
    }
    return std::nullopt;
}

bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets)
{
    return !remplacerFichier(chemin, octets);
}

} // namespace Tessolin::Plateforme
