/*
 * Turns the palette's named tints and hero tones into sRGB triples, and reads the Theme palette's
 * hexadecimal texts into opaque colours. couleurHex trims the text, counts its graphemes, parses
 * it with lireHex and packs the low 24 bits through Laque::RVB::octets; Theme::Couleur::resoudre
 * picks which of its two texts takes that path.
 */
#include "Laque.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace Ilvaren {

namespace Laque {

RVB rvb(Teinte teinte)
{
    switch (teinte) {
    case Teinte::general:
        return RVB::octets(0x3B5BDB);
    case Teinte::misesAJourIlvaren:
        return RVB::octets(0xB5730A);
    case Teinte::internet:
        return RVB::octets(0x0F8F7E);
    case Teinte::appStore:
        return RVB::octets(0x0B97D6);
    case Teinte::microsoft:
        return RVB::octets(0xEA580C);
    case Teinte::homebrew:
        return RVB::octets(0x92400E);
    case Teinte::lApp:
        return RVB::octets(0x5A3BD6);
    case Teinte::ailleurs:
        return RVB::octets(0x5F6B7A);
    case Teinte::aJour:
        return RVB::octets(0x1A8A4A);
    case Teinte::erreur:
        return RVB::octets(0xD02B2B);
    }
    // Reached only for a value outside the enumerators, giving black (all components 0).
    return {};
}

RVB sombre(Teinte teinte)
{
    return rvb(teinte).fois(0.82);
}

Degrade degrade(Phare ton, bool nuit)
{
    switch (ton) {
    case Phare::indigo:
        return nuit ? Degrade{RVB::octets(0x3432A8), RVB::octets(0x6A4BE0)}
                    : Degrade{RVB::octets(0x2A2890), RVB::octets(0x5A3BD6)};
    case Phare::vert:
        break;
    }
    // Phare::vert, and any value outside the enumerators, share this pair whatever `nuit` is; only
    // indigo has a night pair.
    return {RVB::octets(0x0B6B50), RVB::octets(0x0D8061)};
}

} // namespace Laque

QColor Theme::Couleur::resoudre(Schema schema) const
{
    // Schema::aucun falls to the light text along with Schema::clair.
    return couleurHex(schema == Schema::sombre ? sombre : clair);
}

namespace {

bool lettreOuChiffre(QChar c)
{
    return c.isLetterOrNumber();
}

int valeurHex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// As the system's scanner reads a hexadecimal number: an optional "0x" or "0X", then as many
// hexadecimal digits as follow; past 64 bits the value stays at the largest one.
quint64 lireHex(QStringView texte)
{
    qsizetype debut = 0;
    // The prefix is skipped only when a hex digit follows it: for "0x" alone the scan starts at
    // '0', stops at 'x' and gives 0.
    if (texte.size() > 2 && texte[0] == u'0' && (texte[1] == u'x' || texte[1] == u'X') && valeurHex(texte[2]) >= 0)
        debut = 2;
    quint64 valeur = 0;
    for (qsizetype i = debut; i < texte.size(); ++i) {
        const int chiffre = valeurHex(texte[i]);
        if (chiffre < 0)
            break;
        // Checked before the shift, since a value above max >> 4 would lose its top bits when
        // shifted by four.
        if (valeur > (std::numeric_limits<quint64>::max() >> 4))
            return std::numeric_limits<quint64>::max();
        valeur = (valeur << 4) | quint64(chiffre);
    }
    return valeur;
}

// Characters as a reader sees them: a letter and its combining accents count once.
qsizetype caracteres(QStringView texte)
{
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texte.constData(), texte.size());
    qsizetype nombre = 0;
    // Each boundary past position 0 closes one grapheme; toNextBoundary returns -1 at the end, so
    // an empty text counts 0.
    while (limites.toNextBoundary() > 0)
        ++nombre;
    return nombre;
}

} // namespace

QColor couleurHex(QStringView texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && !lettreOuChiffre(texte[debut]))
        ++debut;
    while (fin > debut && !lettreOuChiffre(texte[fin - 1]))
        --fin;
    const QStringView coeur = texte.sliced(debut, fin - debut);
    // Six graphemes, not six code units: "0x1234" passes and reads 0x1234 (bytes 00 12 34), while
    // "0x123456" has eight and gives grey.
    if (caracteres(coeur) != 6)
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    const quint64 valeur = lireHex(coeur);
    // Six characters that are not all hex stop the scan early: "12zz34" reads 0x12, which lands in
    // the blue byte alone.
    return Laque::RVB::octets(std::uint32_t(valeur & 0xFFFFFF)).couleur();
}

} // namespace Ilvaren
