/*
 * Interpolates the window background from its 3 × 3 colour mesh, one channel at a time. Each
 * channel is taken through a cubic Hermite curve along each of the three rows at x, then through
 * one more curve down the three results at y. couleur gives one point, and image calls it for
 * every pixel of a grid.
 */
#include "FondLaque.h"

#include <algorithm>
#include <cmath>

namespace Ilvaren::FondLaque {

namespace {

// Cubic Hermite through three values at 0, 0.5 and 1, with centred slopes inside and
// one-sided slopes at the ends, so that the colour has no kink at the middle line.
double cubique(double a, double b, double c, double t)
{
    // t below 0.5 runs from a to b and the rest from b to c, each half rescaled to u in 0..1.
    // Example: t = 0.75 gives u = 0.5, p0 = b, p1 = c, m0 = (c − a)/2, m1 = c − b; t = 0.5 gives u
    // = 0 and exactly b.
    const bool premier = t < 0.5;
    const double u = premier ? t * 2 : (t - 0.5) * 2;
    const double p0 = premier ? a : b;
    const double p1 = premier ? b : c;
    const double m0 = premier ? b - a : (c - a) / 2;
    const double m1 = premier ? (c - a) / 2 : c - b;
    const double u2 = u * u;
    const double u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

double composante(const Maillage &m, double Laque::RVB::*champ, double x, double y)
{
    std::array<double, 3> lignes;
    for (std::size_t ligne = 0; ligne < 3; ++ligne)
        lignes[ligne] = cubique(m[ligne * 3].*champ, m[ligne * 3 + 1].*champ, m[ligne * 3 + 2].*champ, x);
    // Hermite curves can overshoot between points that change steeply, so the channel is clamped
    // to 0..1.
    return std::clamp(cubique(lignes[0], lignes[1], lignes[2], y), 0.0, 1.0);
}

} // namespace

Laque::RVB couleur(const Maillage &maillage, double x, double y)
{
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
    return {composante(maillage, &Laque::RVB::r, x, y), composante(maillage, &Laque::RVB::v, x, y),
            composante(maillage, &Laque::RVB::b, x, y)};
}

QImage image(const Maillage &maillage, QSize taille)
{
    // At least 2 × 2 so that height() − 1 and width() − 1 are never zero in the divisions below.
    taille = taille.expandedTo(QSize(2, 2));
    QImage resultat(taille, QImage::Format_RGB32);
    for (int j = 0; j < taille.height(); ++j) {
        auto *ligne = reinterpret_cast<QRgb *>(resultat.scanLine(j));
        // The first row gets y = 0 and the last y = 1; with height 3 the rows sample y = 0, 0.5
        // and 1, the mesh rows themselves.
        const double y = double(j) / (taille.height() - 1);
        for (int i = 0; i < taille.width(); ++i) {
            const Laque::RVB c = couleur(maillage, double(i) / (taille.width() - 1), y);
            ligne[i] = qRgb(int(std::lround(c.r * 255)), int(std::lround(c.v * 255)), int(std::lround(c.b * 255)));
        }
    }
    return resultat;
}

} // namespace Ilvaren::FondLaque
