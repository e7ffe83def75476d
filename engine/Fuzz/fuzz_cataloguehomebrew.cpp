#include "Installees/CatalogueHomebrew.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessolin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    const CatalogueHomebrew::Catalogue catalogue = CatalogueHomebrew::lire(octets);
    const QList<EntreeCask> &casks = catalogue.casks;
    // Runs that end anywhere, and no runs at all, read the same casks and leave out the same.
    if (CatalogueHomebrew::lire(octets, 0) != catalogue || CatalogueHomebrew::lire(octets, 48) != catalogue)
        std::abort();
    const CatalogueHomebrew::Index index(casks);
    for (const EntreeCask &cask : casks) {
        if (!index.parJeton(cask.jeton()) || (!cask.apps().isEmpty() && index.parApp(cask.apps().first()).isEmpty()))
            std::abort();
    }
    return 0;
}
