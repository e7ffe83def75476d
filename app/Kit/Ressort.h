#pragma once

#include <QList>

namespace Ilvaren::Ressort {

// A spring given as its response (the period of the undamped spring, seconds) and its damping
// fraction (1 = critically damped), moving from 0 to 1 with no initial speed.
double position(double temps, double reponse, double amortissement);

// How long the spring takes to come within 0.1 % of its end, seconds.
double duree(double reponse, double amortissement);

// The spring's motion over its duration as a chain of cubic Bézier segments in unit time, in
// the form Qt's Bézier easing takes: for each segment, two control points and its end point,
// the last one (1, 1).
QList<qreal> courbe(double amortissement, int segments = 24);

} // namespace Ilvaren::Ressort
