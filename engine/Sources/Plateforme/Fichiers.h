#pragma once

#include "Plateforme/Memoire.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace Tessolin::Plateforme {

inline constexpr qint64 tailleMaxPropriete = 8 * 1024 * 1024;

enum class Liens { suivre, refuser };

// Reads a whole file written by a stranger: only a regular file (checked on the open
// descriptor, so a FIFO or a device never blocks), opened without blocking, and only up to
// `tailleMax` bytes. Anything else is nothing.
std::optional<QByteArray> lireFichierBorne(const QString &chemin, qint64 tailleMax,
                                           Liens liens = Liens::suivre);

// A file's bytes in a Bloc, for a large file read once.
struct OctetsEnBloc {
    Bloc bloc;
    qsizetype taille = 0;

    QByteArrayView vue() const noexcept [[clang::lifetimebound]] { return {bloc.donnees(), taille}; }
};

// The same reading as lireFichierBorne, into a Bloc.
std::optional<OctetsEnBloc> lireFichierEnBloc(const QString &chemin, qint64 tailleMax,
                                              Liens liens = Liens::suivre);

// A folder held by its descriptor, so that what is opened below it is what was listed, and is named
// relative to it: the system resolves fewer components.
class Dossier
{
public:
    enum class Sorte { dossier, lien, autre };
    struct Entree {
        QString nom;
        QByteArray octets; // the name as the file system holds it
        Sorte sorte = Sorte::autre; // `autre` too when it cannot be told
    };

    // Followed when it is a link. A folder that cannot be opened lists nothing and holds nothing.
    static Dossier ouvrir(const QString &chemin);
    // The current folder, where names are taken as they are, absolute or relative.
    static Dossier courant() noexcept;

    Dossier(Dossier &&autre) noexcept;
    Dossier &operator=(Dossier &&) = delete;
    ~Dossier();

    Dossier sousDossier(const Entree &entree, Liens liens) const;
    bool ouvert() const noexcept;

    // Sorted by name, so that every scan of the same folder meets its entries in the same order.
    // The folder is read once: a second call finds nothing.
    QList<Entree> entrees() const;
    std::optional<QString> lien(const Entree &entree) const;

    // The file at this relative path, read as lireFichierBorne reads it, into `tampon`, whose memory
    // serves again from one file to the next. False when it is not read.
    bool lireFichier(const QByteArray &relatif, qint64 tailleMax, Liens liens, QByteArray &tampon) const;
    // As existe().
    bool existe(const QByteArray &relatif) const;

private:
    explicit Dossier(int fd) noexcept
        : m_fd(fd)
    {
    }

    int m_fd = -1;
};

// The path with every symbolic link resolved, as realpath gives it; nothing when it does not lead
// anywhere (dangling, looping, unreadable).
std::optional<QString> cheminResolu(const QString &chemin);

// Whether something exists at the path (a dangling link counts as nothing, as with stat).
bool existe(const QString &chemin);

// Whether the path is a regular file that this process may execute.
bool estExecutable(const QString &chemin);

} // namespace Tessolin::Plateforme
