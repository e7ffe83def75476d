#pragma once

#include <optional>

namespace Tessolin::CatalogueHomebrew {

// A cask nested deeper is left out unread; this also bounds the recursion of `Nombres::noter`.
inline constexpr int profondeurMax = 512;

inline bool blanc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline const char *sauterBlancs(const char *p, const char *fin)
{
    while (p < fin && blanc(*p))
        ++p;
    return p;
}

// Where a value found by its brackets ends, and whether it nests deeper than a cask may.
struct Etendue {
    const char *fin; // its closing bracket; nothing when the text ends first
    bool tropProfonde;
};

// The closing bracket of the value that opens at `debut`. Only strings and brackets are looked
// at: whether the value is valid JSON is the parser's business.
Etendue finValeur(const char *debut, const char *fin);

// Whether, read from its start, the text's quotes pair up and its brackets outside strings close as
// many as they open, in whatever order.
bool equilibre(const char *debut, const char *fin);

// Where one run ends and the next begins.
struct Coupure {
    const char *finPrecedente; // just after the "}" of the last cask of the run
    const char *suivante; // the "{" of the next cask
};

// The cut before the "{" at `accolade` when it follows "}" and "," and opens on the key "token", as
// the catalogue writes the start of a cask; nothing is looked at before `debut` or from `fin` on.
std::optional<Coupure> debutDeCask(const char *debut, const char *accolade, const char *fin);

// Such a "{": the last one at or before `cible`, else the first one after it, up to `borne`. Only
// a guess, that the parser then checks: when a run parses as the elements of an array, it does
// end where a cask ends, since the text before it was read the same way.
std::optional<Coupure> coupureProbable(const char *debut, const char *cible, const char *borne, const char *fin);

} // namespace Tessolin::CatalogueHomebrew
