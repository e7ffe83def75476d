#include "Ressort.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ilvaren::Ressort {

namespace {

constexpr double seuil = 0.001;

// The speed of the spring's position, per second.
double vitesse(double t, double reponse, double amortissement)
{
    const double omega = 2 * std::numbers::pi / reponse;
    const double zeta = std::clamp(amortissement, 0.0, 1.0);
    const double enveloppe = std::exp(-zeta * omega * t);
    if (zeta >= 1)
        return omega * omega * t * enveloppe;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return enveloppe * (omega * omega / omegaD) * std::sin(omegaD * t);
}

} // namespace

double position(double t, double reponse, double amortissement)
{
    if (reponse <= 0 || t <= 0)
        return t <= 0 ? 0 : 1;
    const double omega = 2 * std::numbers::pi / reponse;
    const double zeta = std::clamp(amortissement, 0.0, 1.0);
    const double enveloppe = std::exp(-zeta * omega * t);
    if (zeta >= 1)
        return 1 - enveloppe * (1 + omega * t);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - enveloppe * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
}

double duree(double reponse, double amortissement)
{
    if (reponse <= 0)
        return 0;
    const double zeta = std::clamp(amortissement, 0.05, 1.0);
    const double omega = 2 * std::numbers::pi / reponse;
    // The critically damped spring: (1 + ωt) e^(−ωt) is under 0.1 % past this.
    if (zeta >= 1)
        return 1.5 * std::log(1 / seuil) / omega;
    // Under-damped: the distance to the end stays under the envelope e^(−ζωt) / √(1 − ζ²).
    return std::log(1 / (seuil * std::sqrt(1 - zeta * zeta))) / (zeta * omega);
}

QList<qreal> courbe(double amortissement, int segments)
{
    segments = std::max(1, segments);
    // Unit response: the curve is the same for every response once time is scaled.
    const double total = duree(1, amortissement);
    QList<qreal> points;
    points.reserve(segments * 6);
    double u0 = 0;
    double y0 = 0;
    double pente0 = vitesse(0, 1, amortissement) * total;
    for (int i = 1; i <= segments; ++i) {
        const double u1 = double(i) / segments;
        const bool dernier = i == segments;
        const double y1 = dernier ? 1 : position(u1 * total, 1, amortissement);
        const double pente1 = dernier ? 0 : vitesse(u1 * total, 1, amortissement) * total;
        const double h = u1 - u0;
        points << u0 + h / 3 << y0 + pente0 * h / 3 << u1 - h / 3 << y1 - pente1 * h / 3 << u1 << y1;
        u0 = u1;
        y0 = y1;
        pente0 = pente1;
    }
    return points;
}

} // namespace Ilvaren::Ressort
