#pragma once

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;

namespace Ilvaren {

// Prepares an engine as every screen needs it: the application's QML modules can be imported,
// and every network request is refused, so that no text or image shown can load anything.
void configurerMoteurQml(QQmlEngine &moteur);

std::unique_ptr<QQmlApplicationEngine> nouveauMoteurQml();

} // namespace Ilvaren
