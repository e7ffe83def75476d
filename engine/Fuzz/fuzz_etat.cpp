#include "Store/Etat.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    const auto octets = QByteArray::fromRawData(reinterpret_cast<const char *>(donnees), static_cast<qsizetype>(taille));
    const auto etat = Tessolin::decoderEtat(octets);
    if (!etat)
        return 0;
    // What was read is saved as it was read: the next start reads the same state back.
    const QByteArray ecrit = Tessolin::encoderEtat(*etat);
    if (!ecrit.isEmpty() && Tessolin::decoderEtat(ecrit) != etat)
        std::abort();
    return 0;
}
