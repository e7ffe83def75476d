/*
 * Passes the raw bytes to both App Store readers, by id and in full; results are dropped, so only
 * a crash fails.
 */
#include "Installees/SourceAppStore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    (void)Tessolin::SourceAppStore::lireTousParId(octets);
    (void)Tessolin::SourceAppStore::lireTous(octets);
    return 0;
}
