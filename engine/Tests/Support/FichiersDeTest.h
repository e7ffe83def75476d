#pragma once

#include <QByteArray>
#include <QString>

// Files that tests write and read back.
namespace Tessolin::Tests {

// The whole file; empty when it cannot be read.
QByteArray lireFichier(const QString &chemin);

// The file holding `octets` alone, its folders made first; whether all of it was written.
bool ecrireFichier(const QString &chemin, const QByteArray &octets);

} // namespace Tessolin::Tests
