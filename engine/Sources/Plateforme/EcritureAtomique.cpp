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
    if (sortie.write(octets) != octets.size()) {
        sortie.cancelWriting();
        return false;
    }
    return sortie.commit();
}

} // namespace Tessolin::Plateforme
