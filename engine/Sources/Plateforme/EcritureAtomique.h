#pragma once

#include <QByteArray>
#include <QString>

namespace Tessolin::Plateforme {

// Creates the file's folder with its parents, then replaces the file in one step (a temporary
// file in the same folder, renamed over it): a reader never sees half a file, and a failed
// write leaves the previous content as it was.
bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets);

} // namespace Tessolin::Plateforme
