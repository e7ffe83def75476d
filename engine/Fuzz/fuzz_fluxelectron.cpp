/*
 * Reads the fuzzer's bytes as UTF-8 text and passes them to both Electron feed readers; results
 * are dropped, so only crashes count.
 */
#include "Installees/SourceElectron.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const QString texte = QString::fromUtf8(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    (void)Tessolin::FluxElectron::cles(texte);
    (void)Tessolin::FluxElectron::adresse(texte, QStringLiteral("github.com"));
    return 0;
}
