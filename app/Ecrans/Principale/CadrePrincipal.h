#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

namespace Ilvaren {

// The main window's frame as kept between launches.
namespace CadrePrincipal {

inline const QString nom = QStringLiteral("Ilvaren.principale");
inline constexpr QSize taille{900, 620};
inline constexpr QSize minimum{900, 480};

// The frame to open with, from what was saved: nothing when no usable frame was (the window
// stays centred); the saved frame, at least the minimum size, when it meets the available area
// of a present screen; otherwise, so that the window never opens out of sight, the same size
// clamped to the primary screen's area and centred there.
std::optional<QRect> restaurer(const QVariant &enregistre, const QList<QRect> &zones, const QRect &principale,
                               QSize minimum = CadrePrincipal::minimum);

// The screens' available areas now, the primary's first.
QList<QRect> zonesEcrans();

} // namespace CadrePrincipal

} // namespace Ilvaren
