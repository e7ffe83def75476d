#pragma once

#include <QEasingCurve>

namespace Ilvaren::Ressort {

// A spring given as its response (the period of the undamped spring, seconds) and its damping
// fraction (1 = critically damped), moving from 0 to 1 with no initial speed.
double position(double temps, double reponse, double amortissement);

// How long the spring takes to come within 0.1 % of its end, seconds.
double duree(double reponse, double amortissement);

// The kit's springs all have a damping fraction of 0.85; with time counted in their duration
// they all follow this one curve.
inline constexpr double amortissementDuKit = 0.85;
QEasingCurve courbeDuKit();

// The ease-in-out timing of the hero card's sheen: the cubic Bézier (0.42, 0) (0.58, 1).
double entreeSortie(double progression);
QEasingCurve courbeEntreeSortie();

} // namespace Ilvaren::Ressort
