#pragma once

#include "L10n.h"
#include "Laque.h"

#include <QString>
#include <QUrl>

#include <array>

namespace Ilvaren::CreditOranthe {

// The root of the maker's web site: https, ending with a slash.
inline const QString racine = QStringLiteral("https://www.oranthe.com/");

inline constexpr std::array<Laque::RVB, 2> teintesJour{Laque::RVB::octets(0x5A3BD6), Laque::RVB::octets(0xA0306E)};
inline constexpr std::array<Laque::RVB, 2> teintesNuit{Laque::RVB::octets(0xA9A7FF), Laque::RVB::octets(0xF08CC0)};
// The maker's name is filled with a gradient from the first colour to the second.
inline constexpr std::array<Laque::Couleur, 2> degrade{Laque::dyn(teintesJour[0], teintesNuit[0]),
                                                        Laque::dyn(teintesJour[1], teintesNuit[1])};

inline const QString nomMarque = QStringLiteral("Oranthe");

// "Made with ❤️ by" in the language; the heart is U+2764 U+FE0F.
QString phrase(Language langue);

// The root address with the query key "lang" set to the language's code.
QUrl adresse(Language langue);

} // namespace Ilvaren::CreditOranthe
