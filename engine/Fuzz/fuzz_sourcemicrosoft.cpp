/*
 * Passes the raw bytes to the Microsoft reader for Microsoft Word.app at 15.0.0; the result is
 * dropped, so only crashes count.
 */
#include "Installees/SourceMicrosoft.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    (void)Tessolin::SourceMicrosoft::meilleure(octets, QStringLiteral("Microsoft Word.app"), QStringLiteral("15.0.0"));
    return 0;
}
