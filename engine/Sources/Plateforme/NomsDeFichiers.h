#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace Tessolin::Plateforme {

// A file name, or a path, is bytes here, most often UTF-8 but not always. These read it as text
// without losing a byte: UTF-8 as such (an opening byte-order mark included), and each byte of what
// is not UTF-8 as one of U+DC80 to U+DCFF, lone low surrogates that no UTF-8 text gives. Written
// back, the text gives the bytes it was read from, so that two names that differ only in such bytes
// stay two texts, each leading to its own file.
QString nomDepuisOctets(QByteArrayView octets);
QByteArray octetsDepuisNom(QStringView nom);

// Such a text as it is shown: each byte that was not UTF-8 as U+FFFD.
QString nomAffiche(QStringView nom);

} // namespace Tessolin::Plateforme
