/*
 * Passes the raw bytes to the Sparkle feed reader with the version string 15.0.0; the result is
 * dropped, so only a crash fails.
 */
#include "Installees/FluxSparkle.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    (void)Tessolin::FluxSparkle::meilleur(octets, QStringLiteral("15.0.0"));
    return 0;
}
