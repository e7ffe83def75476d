/*
 * Converts file-name bytes to a QString and back without losing any of them. When the whole input
 * is valid UTF-8, a plain decode is used. Otherwise a hand-written scan keeps each well-formed
 * sequence and turns each stray byte b into the lone low surrogate 0xDC00 + b. The reverse pass
 * turns those surrogates back into their byte and writes every other character as UTF-8.
 * nomAffiche takes the same texts but only for display, turning every lone surrogate into U+FFFD.
 */
#include "Plateforme/NomsDeFichiers.h"

#include <QStringDecoder>

namespace Tessolin::Plateforme {

namespace {

// A stray byte is always 0x80 to 0xFF, since bytes below 0x80 are taken as ASCII first, so 0xDC00
// + b lands in this range.
constexpr char16_t premierOctetBrut = 0xDC80;
constexpr char16_t dernierOctetBrut = 0xDCFF;

bool octetBrut(QChar c)
{
    return c.unicode() >= premierOctetBrut && c.unicode() <= dernierOctetBrut;
}

// The code point of the UTF-8 sequence at `p`, and its length; a length of 0 when it is not one.
struct Sequence {
    char32_t point = 0;
    int longueur = 0;
};

// Overlong forms are refused through the lead-byte ranges and `minimum`: C0, C1 and F5 to FF never
// open a sequence. Surrogate code points and anything past U+10FFFF are refused too. E.g. E0 80 80
// gives point 0, under minimum 0x800, so its length is 0; E0 becomes one stray byte, and each 80
// then fails as a lead byte the same way.
Sequence sequence(const unsigned char *p, qsizetype reste)
{
    const unsigned char tete = p[0];
    int longueur = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if (tete >= 0xC2 && tete <= 0xDF) {
        longueur = 2;
        point = tete & 0x1F;
        minimum = 0x80;
    } else if (tete >= 0xE0 && tete <= 0xEF) {
        longueur = 3;
        point = tete & 0x0F;
        minimum = 0x800;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        longueur = 4;
        point = tete & 0x07;
        minimum = 0x10000;
    } else {
        return {};
    }
    // A sequence cut short by the end of the input is refused, so no byte past `reste` is read.
    if (reste < longueur)
        return {};
    for (int i = 1; i < longueur; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return {};
        point = point << 6 | (p[i] & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return {};
    return {point, longueur};
}

// For a lone surrogate that is not a raw byte, this gives its three-byte form, e.g. 0xDC00 gives
// ED B0 80.
void ajouterUtf8(QByteArray &octets, char32_t point)
{
    if (point < 0x80) {
        octets.append(char(point));
    } else if (point < 0x800) {
        octets.append(char(0xC0 | point >> 6)).append(char(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        octets.append(char(0xE0 | point >> 12)).append(char(0x80 | (point >> 6 & 0x3F)))
            .append(char(0x80 | (point & 0x3F)));
    } else {
        octets.append(char(0xF0 | point >> 18)).append(char(0x80 | (point >> 12 & 0x3F)))
            .append(char(0x80 | (point >> 6 & 0x3F))).append(char(0x80 | (point & 0x3F)));
    }
}

} // namespace

QString nomDepuisOctets(QByteArrayView octets)
{
    // Stateless decodes the view as one whole input, and ConvertInitialBom keeps an opening
    // byte-order mark as U+FEFF instead of dropping it, so it is written back.
    QStringDecoder decodeur(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString texte = decodeur.decode(octets);
    if (!decodeur.hasError())
        return texte;

    // On any error, the whole input is scanned again by hand, one code point or one stray byte at
    // a time.
    texte.clear();
    texte.reserve(octets.size());
    const auto *p = reinterpret_cast<const unsigned char *>(octets.data());
    for (qsizetype i = 0; i < octets.size();) {
        if (p[i] < 0x80) {
            texte.append(QChar(char16_t(p[i])));
            ++i;
            continue;
        }
        const Sequence s = sequence(p + i, octets.size() - i);
        if (s.longueur == 0) {
            // E.g. a lone byte 0xE9 becomes U+DCE9.
            texte.append(QChar(char16_t(0xDC00 + p[i])));
            ++i;
            continue;
        }
        texte.append(QChar::fromUcs4(s.point));
        i += s.longueur;
    }
    return texte;
}

QByteArray octetsDepuisNom(QStringView nom)
{
    // Only a text holding a lone surrogate goes through the loop; any other text converts straight
    // to UTF-8.
    if (nom.isValidUtf16())
        return nom.toUtf8();
    QByteArray octets;
    octets.reserve(nom.size() * 3);
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar c = nom.at(i);
        if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
            ajouterUtf8(octets, QChar::surrogateToUcs4(c, nom.at(i + 1)));
            ++i;
        } else if (octetBrut(c)) {
            // E.g. U+DCE9 gives back byte 0xE9.
            octets.append(char(c.unicode() - 0xDC00));
        } else {
            // A lone surrogate that no name gives: written as UTF-8 would write its code point.
            ajouterUtf8(octets, c.unicode());
        }
    }
    return octets;
}

QString nomAffiche(QStringView nom)
{
    if (nom.isValidUtf16())
        return nom.toString();
    QString texte = nom.toString();
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        // A valid pair is stepped over whole; every other surrogate, high or low, becomes one
        // U+FFFD per code unit.
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            texte[i] = QChar::ReplacementCharacter;
    }
    return texte;
}

} // namespace Tessolin::Plateforme
