#include "Installees/CatalogueHomebrew.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    const QList<EntreeCask> casks = CatalogueHomebrew::analyser(octets);
    // Runs that end anywhere, and no runs at all, read the same casks.
    if (CatalogueHomebrew::analyser(octets, 0) != casks || CatalogueHomebrew::analyser(octets, 48) != casks)
        std::abort();
    const CatalogueHomebrew::Index index(casks);
    for (const EntreeCask &cask : casks) {
        if (!index.parJeton(cask.jeton()) || (!cask.apps().isEmpty() && index.parApp(cask.apps().first()).isEmpty()))
            std::abort();
    }
    return 0;
}
