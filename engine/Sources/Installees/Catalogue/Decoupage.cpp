/*
 * Finds the structure of catalogue JSON 64 bytes at a time without parsing it. `masques` marks
 * quotes and brackets as bits. `Balayage` turns the quotes into a mask of string bytes, carries it
 * from block to block and keeps only the brackets outside strings, which `finValeur` and
 * `equilibre` count. `debutDeCask` and `coupureProbable` look for the text that starts a cask,
 * where the catalogue can be cut into runs.
 */
#include "Installees/Catalogue/Decoupage.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>

namespace Tessolin::CatalogueHomebrew {

namespace {

// Where the quotes and the brackets of 64 bytes are, one bit per byte, and whether any of
// them is a backslash.
struct Masques {
    uint64_t guillemets = 0;
    uint64_t ouvrants = 0;
    uint64_t fermants = 0;
    bool barres = false;
};

Masques masques(const char *bloc)
{
    Masques m;
#if defined(__SSE2__)
    const __m128i guillemet = _mm_set1_epi8('"');
    const __m128i barre = _mm_set1_epi8('\\');
    const __m128i accolade = _mm_set1_epi8('{');
    const __m128i crochet = _mm_set1_epi8('[');
    const __m128i accoladeFin = _mm_set1_epi8('}');
    const __m128i crochetFin = _mm_set1_epi8(']');
    const auto bits = [](__m128i egaux, int decalage) {
        // Each 16-byte part fills its own 16 bits: part i lands on bits 16i to 16i+15.
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(egaux))) << decalage;
    };
    __m128i barres = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bloc + 16 * i));
        m.guillemets |= bits(_mm_cmpeq_epi8(v, guillemet), 16 * i);
        m.ouvrants |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, accolade), _mm_cmpeq_epi8(v, crochet)), 16 * i);
        m.fermants |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, accoladeFin), _mm_cmpeq_epi8(v, crochetFin)), 16 * i);
        barres = _mm_or_si128(barres, _mm_cmpeq_epi8(v, barre));
    }
    m.barres = _mm_movemask_epi8(barres) != 0;
#else
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = uint64_t{1} << i;
        switch (bloc[i]) {
        case '"': m.guillemets |= bit; break;
        case '\\': m.barres = true; break;
        case '{': case '[': m.ouvrants |= bit; break;
        case '}': case ']': m.fermants |= bit; break;
        default: break;
        }
    }
#endif
    return m;
}

// Each bit set from a quote up to, not including, the next one.
uint64_t entreGuillemets(uint64_t guillemets)
{
    // This is a prefix XOR: each bit becomes the parity of the quotes up to it, which is odd
    // inside a string. Quotes at bits 2 and 5 give bits 2, 3 and 4.
    guillemets ^= guillemets << 1;
    guillemets ^= guillemets << 2;
    guillemets ^= guillemets << 4;
    guillemets ^= guillemets << 8;
    guillemets ^= guillemets << 16;
    guillemets ^= guillemets << 32;
    return guillemets;
}

// Reads text 64 bytes at a time and tells, block by block, where its brackets outside strings are.
class Balayage
{
public:
    struct Reperes {
        uint64_t ouvrants;
        uint64_t fermants;
    };

    // The block at `p`, of which the bytes from `fin` on are taken for blanks.
    Reperes bloc(const char *p, const char *fin)
    {
        const char *bloc = p;
        // The last short block is copied into `m_reste` and padded with spaces, which are neither
        // quotes nor brackets, so `masques` never reads past `fin`.
        if (fin - p < 64) {
            std::memset(m_reste, ' ', sizeof m_reste);
            std::memcpy(m_reste, p, static_cast<size_t>(fin - p));
            bloc = m_reste;
        }
        const Masques m = masques(bloc);
        uint64_t guillemets = m.guillemets;
        // Escaped quotes must not count. Byte by byte, a backslash escapes the next byte, across
        // the block's edge too through `m_echappe`, and only unescaped quotes are kept.
        if (m.barres || m_echappe) {
            // Rare: backslashes only occur inside strings, so this path is seldom taken.
            guillemets = 0;
            for (int i = 0; i < 64; ++i) {
                if (m_echappe)
                    m_echappe = false;
                else if (bloc[i] == '\\')
                    m_echappe = true;
                else if (bloc[i] == '"')
                    guillemets |= uint64_t{1} << i;
            }
        }
        // XOR with `m_dansChaine` flips the whole mask when a string was already open. The
        // arithmetic shift spreads bit 63 over all bits, so the next block starts inside a string
        // exactly when this one ends inside one.
        const uint64_t chaine = entreGuillemets(guillemets) ^ m_dansChaine;
        m_dansChaine = static_cast<uint64_t>(static_cast<int64_t>(chaine) >> 63);
        return {m.ouvrants & ~chaine, m.fermants & ~chaine};
    }

    bool dansChaine() const { return m_dansChaine != 0; }

private:
    uint64_t m_dansChaine = 0; // all ones while a string runs over from the previous block
    bool m_echappe = false; // the previous block ended on a backslash that escapes
    char m_reste[64];
};

} // namespace

Etendue finValeur(const char *debut, const char *fin)
{
    Balayage balayage;
    qsizetype profondeur = 0;
    bool tropProfonde = false;
    // Brackets are taken in text order, lowest bit first, and the value ends at the bracket that
    // brings the depth back to zero. Going deeper than `profondeurMax` is remembered but does not
    // stop the search.
    for (const char *p = debut; p < fin; p += 64) {
        const Balayage::Reperes r = balayage.bloc(p, fin);
        for (uint64_t reperes = r.ouvrants | r.fermants; reperes; reperes &= reperes - 1) {
            const int i = std::countr_zero(reperes);
            if (r.ouvrants >> i & 1) {
                tropProfonde = ++profondeur > profondeurMax || tropProfonde;
            } else if (--profondeur == 0) {
                return {p + i, tropProfonde};
            }
        }
    }
    return {nullptr, tropProfonde};
}

bool equilibre(const char *debut, const char *fin)
{
    Balayage balayage;
    qsizetype profondeur = 0;
    for (const char *p = debut; p < fin; p += 64) {
        const Balayage::Reperes r = balayage.bloc(p, fin);
        profondeur += std::popcount(r.ouvrants) - std::popcount(r.fermants);
    }
    // A string still open at the end means unpaired quotes, so the text is not balanced even when
    // the counts match.
    return profondeur == 0 && !balayage.dansChaine();
}

std::optional<Coupure> debutDeCask(const char *debut, const char *accolade, const char *fin)
{
    const char *apres = sauterBlancs(accolade + 1, fin);
    if (fin - apres < 7 || std::memcmp(apres, "\"token\"", 7) != 0)
        return std::nullopt;
    // The walk goes back over blanks, then the comma, then blanks again. For `}, {"token"` this
    // leaves `finPrecedente` just after the "}".
    const char *avant = accolade;
    while (avant > debut && blanc(avant[-1]))
        --avant;
    if (avant == debut || avant[-1] != ',')
        return std::nullopt;
    --avant;
    while (avant > debut && blanc(avant[-1]))
        --avant;
    if (avant == debut || avant[-1] != '}')
        return std::nullopt;
    return Coupure{avant, accolade};
}

std::optional<Coupure> coupureProbable(const char *debut, const char *cible, const char *borne, const char *fin)
{
    for (const char *p = cible; p > debut + 1;) {
        // The backward search starts at `debut + 1`, since a "{" at `debut` has nothing before it
        // and could never pass `debutDeCask`. It covers only bytes before `p`, so `cible` itself
        // is tried by the forward search.
        const auto *accolade = static_cast<const char *>(::memrchr(debut + 1, '{', size_t(p - debut - 1)));
        if (!accolade)
            break;
        if (const auto coupure = debutDeCask(debut, accolade, fin))
            return coupure;
        p = accolade;
    }
    for (const char *p = cible; p < borne;) {
        const auto *accolade = static_cast<const char *>(std::memchr(p, '{', size_t(borne - p)));
        if (!accolade)
            break;
        if (const auto coupure = debutDeCask(debut, accolade, fin))
            return coupure;
        p = accolade + 1;
    }
    return std::nullopt;
}

} // namespace Tessolin::CatalogueHomebrew
