#include "Plateforme/EcritureAtomique.h"

#include "Plateforme/Descripteur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <optional>
#include <fcntl.h>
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

// ".<name>.tmp" becomes ".<name>.<random>.tmp".
QByteArray nomPropre(const QByteArray &temporaire)
{
    return temporaire.chopped(4) + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + ".tmp";
}

// The name a complete copy got, or nothing, and then errno says why.
using Copie = std::optional<QByteArray>;

// The complete content under a temporary name in the file's folder: the usual one when it is free
// or can be freed, else one of its own. It is written to a file without a name first and gets the
// name only once complete, for the instant before the rename: a kill in that instant leaves that
// one name behind, which the next save of the same file removes first when it is the usual one.
Copie preparer(const QByteArray &dossier, const QByteArray &temporaire, const QByteArray &octets,
               std::optional<mode_t> mode)
{
    constexpr int essais = 8;
    const bool libre = liberer(temporaire);
    const auto nom = [&](int essai) { return essai == 0 && libre ? temporaire : nomPropre(temporaire); };

    Descripteur sansNom;
    sansNom.fd = ouvrir(dossier, O_TMPFILE | O_WRONLY | O_CLOEXEC);
    if (sansNom.fd >= 0) {
        if (!remplir(sansNom.fd, octets, mode))
            return std::nullopt;
        const QByteArray parDescripteur = "/proc/self/fd/" + QByteArray::number(sansNom.fd);
        for (int essai = 0; essai < essais; ++essai) {
            QByteArray candidat = nom(essai);
            if (::linkat(AT_FDCWD, parDescripteur.constData(), AT_FDCWD, candidat.constData(), AT_SYMLINK_FOLLOW) == 0)
                return candidat;
            if (errno != EEXIST)
                break;
        }
    }
    // No unnamed files on this file system, or no /proc to name one: a temporary name from the start.
    for (int essai = 0; essai < essais; ++essai) {
        QByteArray candidat = nom(essai);
        Descripteur nomme;
        nomme.fd = ouvrir(candidat, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (nomme.fd < 0 && errno == EEXIST)
            continue;
        if (nomme.fd < 0)
            return std::nullopt;
        if (remplir(nomme.fd, octets, mode))
            return candidat;
        const int erreur = errno;
        ::unlink(candidat.constData());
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
    return info.absolutePath() + u"/."_s + info.fileName() + u".tmp"_s;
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
    const QByteArray nomTemporaire = QFile::encodeName(cheminTemporaire(cible));

    struct stat existant {};
    const bool remplace = ::stat(nomCible.constData(), &existant) == 0;
    if (remplace && S_ISDIR(existant.st_mode))
        return EchecEcriture{Etape::fichier, EISDIR};
    if (remplace && ::access(nomCible.constData(), W_OK) != 0)
        return EchecEcriture{Etape::fichier, errno};

    const auto mode = remplace ? std::optional<mode_t>(existant.st_mode & 07777) : std::nullopt;
    const Copie copie = preparer(nomDossier, nomTemporaire, octets, mode);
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
