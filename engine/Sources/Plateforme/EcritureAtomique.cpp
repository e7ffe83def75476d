#include "Plateforme/EcritureAtomique.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Tessolin::Plateforme {

bool ecrireFichierAtomique(const QString &chemin, const QByteArray &octets)
{
    // A failure here shows up as a failed open below.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QSaveFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly))
        return false;
    // A short write can stay in the buffer until the commit, whose own flush does not stop the
    // rename: a file cut short would replace the old one. Flushed here, it is caught.
    if (sortie.write(octets) != octets.size() || !sortie.flush()) {
        sortie.cancelWriting();
        return false;
    }
    return sortie.commit();
}

} // namespace Tessolin::Plateforme
