#include "Installees/CatalogueHomebrew.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const QByteArray octets(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    const auto casks = Tessolin::CatalogueHomebrew::analyser(octets);
    const Tessolin::CatalogueHomebrew::Index index(casks);
    (void)index;
    return 0;
}
