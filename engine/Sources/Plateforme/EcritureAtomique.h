#pragma once

#include <QByteArray>
#include <QString>

namespace Tessolin::Plateforme {

// Creates the file's folder with its parents, then replaces the file in one step (a complete
// copy in the same folder, renamed over it): a reader never sees half a file, and a failed write
// leaves the previous content as it was. An existing file keeps its permissions; a link is
// written through. Refused for a folder or a file this process may not write.
bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets);

// The one temporary name of a file's saves, "<folder>/.<name>.tmp". A save interrupted by a kill
// may leave it behind; the next save of the same file removes it.
QString cheminTemporaire(const QString &chemin);

} // namespace Tessolin::Plateforme
