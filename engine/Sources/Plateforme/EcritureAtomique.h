#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tessolin::Plateforme {

// Why a file could not be replaced: the step that failed and the system's error number there.
struct EchecEcriture {
    enum class Etape {
        dossier, // the file's folder could not be made
        fichier, // the file is a folder, or may not be written
        copie, // the complete copy could not be written beside it
        remplacement, // the copy could not be renamed over the file
    };
    Etape etape = Etape::copie;
    int erreur = 0;

    // In French, for the journal: what went wrong, then the step, as "disque plein (copie)".
    QString texte() const;

    bool operator==(const EchecEcriture &) const = default;
};

// Creates the file's folder with its parents, then replaces the file in one step (a complete
// copy in the same folder, renamed over it): a reader never sees half a file, and a failed write
// leaves the previous content as it was. An existing file keeps its permissions; a link is
// written through. Refused for a folder or a file this process may not write. Nothing when the
// file was written.
std::optional<EchecEcriture> remplacerFichier(const QString &chemin, const QByteArray &octets);

// The same, answering only whether the file was written.
bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets);

// The usual temporary name of a file's saves, "<folder>/.<name>.tmp". A save interrupted by a kill
// may leave it behind; the next save of the same file removes it, or whatever else holds the name
// when it can be removed (a file, a link, an empty folder). While the name cannot be freed, saves
// use a name of their own, "<folder>/.<name>.<random>.tmp", in the same folder; what a kill leaves
// of those, every later save of the same file removes. Where a name would be too long for the file
// system, "<name>" is its start and a digest of it.
QString cheminTemporaire(const QString &chemin);

} // namespace Tessolin::Plateforme
