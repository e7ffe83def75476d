#include "Ressort.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ilvaren::Ressort {

namespace {

constexpr double seuil = 0.001;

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

namespace {

// Custom easing curves of Qt take a plain function of the progress: the damping is the kit's.
qreal progressionDuRessort(qreal progression)
{
    static const double total = duree(1, amortissementDuKit);
    return progression >= 1 ? 1 : position(progression * total, 1, amortissementDuKit);
}

qreal progressionEntreeSortie(qreal progression)
{
    return entreeSortie(progression);
}

} // namespace

QEasingCurve courbeDuKit()
{
    QEasingCurve courbe;
    courbe.setCustomType(progressionDuRessort);
    return courbe;
}

double entreeSortie(double progression)
{
    if (progression <= 0)
        return 0;
    if (progression >= 1)
        return 1;
    // x(t) = 3(1−t)²t·0.42 + 3(1−t)t²·0.58 + t³ rises with t: find t for x by bisection.
    const auto bezier = [](double t, double a, double b) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double bas = 0;
    double haut = 1;
    for (int i = 0; i < 40; ++i) {
        const double milieu = (bas + haut) / 2;
        (bezier(milieu, 0.42, 0.58) < progression ? bas : haut) = milieu;
    }
    return bezier((bas + haut) / 2, 0, 1);
}

QEasingCurve courbeEntreeSortie()
{
    QEasingCurve courbe;
    courbe.setCustomType(progressionEntreeSortie);
    return courbe;
}

} // namespace Ilvaren::Ressort
