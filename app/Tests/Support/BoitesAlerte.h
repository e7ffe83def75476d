#pragma once

#include "Laque.h"

#include <QString>

class QMessageBox;

namespace Ilvaren::Tests {

// What an alert on the screen breaks of its rules, empty when nothing: the colours of the
// scheme's palette, and an informative text as wide as its widest line allows (a box narrower
// than that breaks its lines every few words).
QString fautesDeBoite(const QMessageBox &boite, Schema schema);

// Saves the box as the user sees it under <build>/captures/<zone>/<nom>.png.
bool capturerBoite(QMessageBox &boite, const QString &zone, const QString &nom);

} // namespace Ilvaren::Tests
