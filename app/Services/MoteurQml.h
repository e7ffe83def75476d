#pragma once

#include <QString>

#include <memory>

class QProcessEnvironment;
class QQmlApplicationEngine;
class QQmlEngine;

namespace Ilvaren {

// Whether the screens are drawn by Qt Quick's software renderer rather than through OpenGL.
// Without a graphics processor, OpenGL is Mesa's CPU rasteriser: it compiles every shader with
// LLVM before its first use and runs each pixel through it, which costs a window's first frame
// several times what the software renderer takes, and LLVM's memory besides. So: software when
// Mesa is told to draw in software (LIBGL_ALWAYS_SOFTWARE, or a software Gallium driver) or when
// no graphics device is present; never against the person's own choice of renderer
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND).
bool rendreEnLogiciel(const QProcessEnvironment &environnement, bool processeurGraphique);
// A graphics device under `peripheriques` (a DRM card or render node).
bool processeurGraphique(const QString &peripheriques = QStringLiteral("/dev/dri"));

// Prepares an engine as every screen needs it: the application's QML modules can be imported,
// and every network request is refused, so that no text or image shown can load anything. The
// first call also picks the renderer of every window (rendreEnLogiciel), before any exists.
void configurerMoteurQml(QQmlEngine &moteur);

std::unique_ptr<QQmlApplicationEngine> nouveauMoteurQml();

} // namespace Ilvaren
