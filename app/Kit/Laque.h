#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace Ilvaren {

// The colour scheme the desktop asks for. `aucun` is a desktop without a preference, which
// every palette reads as the light scheme.
enum class Schema { aucun, clair, sombre };

// The kit's main palette: every colour holds a day value and a night value, and the scheme of
// the moment picks one when the colour is drawn.
namespace Laque {

// An sRGB triple, each component from 0 to 1.
struct RVB {
    double r = 0;
    double v = 0;
    double b = 0;

    bool operator==(const RVB &) const = default;

    // A 24-bit 0xRRGGBB value, each byte divided by 255.
    static constexpr RVB octets(std::uint32_t valeur)
    {
        return {((valeur >> 16) & 0xFF) / 255.0, ((valeur >> 8) & 0xFF) / 255.0, (valeur & 0xFF) / 255.0};
    }

    constexpr RVB fois(double facteur) const { return {r * facteur, v * facteur, b * facteur}; }

    QColor couleur(double opacite = 1) const { return QColor::fromRgbF(float(r), float(v), float(b), float(opacite)); }
};

// One colour of the palette: a day triple and a night triple.
struct Couleur {
    RVB jour;
    RVB nuit;

    bool operator==(const Couleur &) const = default;

    // Only the dark scheme gives the night triple.
    constexpr const RVB &pour(Schema schema) const [[clang::lifetimebound]] { return schema == Schema::sombre ? nuit : jour; }
    QColor resoudre(Schema schema) const { return pour(schema).couleur(); }
};

constexpr Couleur dyn(RVB jour, RVB nuit)
{
    return {jour, nuit};
}

inline constexpr RVB encreJour = RVB::octets(0x14142B);
inline constexpr RVB encreNuit = RVB::octets(0xF4F4FF);
inline constexpr RVB secondaireJour = RVB::octets(0x55556A);
inline constexpr RVB secondaireNuit = RVB::octets(0xA3A3BC);
inline constexpr RVB accentJour = RVB::octets(0x3D3BC7);
inline constexpr RVB accentNuit = RVB::octets(0xA9A7FF);
inline constexpr RVB okJour = RVB::octets(0x157A40);
inline constexpr RVB okNuit = RVB::octets(0x58D68D);
inline constexpr RVB alerteJour = RVB::octets(0x8F5A00);
inline constexpr RVB alerteNuit = RVB::octets(0xF0B64A);
inline constexpr RVB erreurJour = RVB::octets(0xC02626);
inline constexpr RVB erreurNuit = RVB::octets(0xFF7A7A);

inline constexpr Couleur encre = dyn(encreJour, encreNuit);
inline constexpr Couleur secondaire = dyn(secondaireJour, secondaireNuit);
inline constexpr Couleur accent = dyn(accentJour, accentNuit);
inline constexpr Couleur ok = dyn(okJour, okNuit);
inline constexpr Couleur alerte = dyn(alerteJour, alerteNuit);
inline constexpr Couleur erreur = dyn(erreurJour, erreurNuit);

// The category tints, the same by day and by night.
enum class Teinte { general, misesAJourIlvaren, internet, appStore, microsoft, homebrew, lApp, ailleurs, aJour, erreur };

inline constexpr std::array<Teinte, 10> toutesLesTeintes{
    Teinte::general,  Teinte::misesAJourIlvaren, Teinte::internet, Teinte::appStore, Teinte::microsoft,
    Teinte::homebrew, Teinte::lApp,              Teinte::ailleurs, Teinte::aJour,    Teinte::erreur,
};

RVB rvb(Teinte teinte);
// The lower stop of a tile's gradient and its solid fill under increased contrast: every
// component × 0.82, not rounded to a whole byte.
RVB sombre(Teinte teinte);

inline size_t qHash(Teinte teinte, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(teinte), graine);
}

// The tones of the hero cards.
enum class Phare { indigo, vert };

inline constexpr std::array<Phare, 2> tousLesPhares{Phare::indigo, Phare::vert};

struct Degrade {
    RVB haut;
    RVB bas;

    bool operator==(const Degrade &) const = default;
};

Degrade degrade(Phare ton, bool nuit);

inline size_t qHash(Phare ton, size_t graine = 0) noexcept
{
    return ::qHash(static_cast<int>(ton), graine);
}

} // namespace Laque

// The second palette, written as hexadecimal texts: the window's base, the panels and the
// search field's secondary text.
namespace Theme {

struct Couleur {
    QStringView sombre;
    QStringView clair;

    // The dark text in the dark scheme, the light text otherwise.
    QColor resoudre(Schema schema) const;
};

constexpr Couleur dyn(QStringView sombre, QStringView clair)
{
    return {sombre, clair};
}

inline constexpr Couleur night = dyn(u"070c18", u"f5f7fc");
inline constexpr Couleur panel = dyn(u"101a2e", u"ffffff");
inline constexpr Couleur panelStroke = dyn(u"1d2c4a", u"dde4f2");
inline constexpr Couleur secondaryText = dyn(u"93a6c6", u"5b6b86");

} // namespace Theme

// A colour from a hexadecimal text: what is not a letter or a digit is trimmed from both ends,
// the rest is read as a hexadecimal number from its start (an optional "0x" first, 0 when no
// digit reads), and only a text of exactly six characters gives its three bytes; any other
// length gives grey 0.5. Always opaque.
QColor couleurHex(QStringView texte);

} // namespace Ilvaren
