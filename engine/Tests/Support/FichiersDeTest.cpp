/*
 * Reads and writes whole test files through QFile.
 */
#include "FichiersDeTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Tessolin::Tests {

QByteArray lireFichier(const QString &chemin)
{
    QFile fichier(chemin);
    // An unreadable file and an empty one both give an empty array.
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

bool ecrireFichier(const QString &chemin, const QByteArray &octets)
{
    if (!QDir().mkpath(QFileInfo(chemin).absolutePath()))
        return false;
    QFile fichier(chemin);
    // Truncate drops older content; a short write, as under a file size limit, answers false.
    return fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) && fichier.write(octets) == octets.size();
}

} // namespace Tessolin::Tests
