#pragma once

#include "Laque.h"

#include <QImage>
#include <QSize>

#include <array>

namespace Ilvaren::FondLaque {

struct Point {
    float x = 0;
    float y = 0;

    bool operator==(const Point &) const = default;
};

// The 3 × 3 mesh of the window background, row by row from the top, in unit coordinates.
inline constexpr std::array<Point, 9> points{
    Point{0, 0}, Point{0.5f, 0}, Point{1, 0}, Point{0, 0.5f}, Point{0.5f, 0.5f},
    Point{1, 0.5f}, Point{0, 1}, Point{0.5f, 1}, Point{1, 1},
};

using Maillage = std::array<Laque::RVB, 9>;

namespace Detail {
constexpr Maillage depuis(const std::array<std::uint32_t, 9> &valeurs)
{
    Maillage couleurs;
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        couleurs[i] = Laque::RVB::octets(valeurs[i]);
    return couleurs;
}
} // namespace Detail

inline constexpr Maillage jour = Detail::depuis({
    0xE8F1FF, 0xEEF0FF, 0xF0ECFF, //
    0xEAF4FF, 0xFBFCFF, 0xFFF4EC, //
    0xF3F0FF, 0xFFF6F0, 0xFFF1E8, //
});

inline constexpr Maillage nuit = Detail::depuis({
    0x070C18, 0x0B1226, 0x101A3A, //
    0x0A1020, 0x0C1428, 0x140F2C, //
    0x0D1222, 0x150F2A, 0x1A1030, //
});

inline const Maillage &pour(Schema schema)
{
    return schema == Schema::sombre ? nuit : jour;
}

// The colour of the mesh at a point of the unit square: smooth (cubic) between the nine
// points, through each of them exactly.
Laque::RVB couleur(const Maillage &maillage, double x, double y);

// The mesh sampled on a grid whose first and last rows and columns lie on the square's edges,
// to be drawn stretched with smooth scaling.
QImage image(const Maillage &maillage, QSize taille);

} // namespace Ilvaren::FondLaque
