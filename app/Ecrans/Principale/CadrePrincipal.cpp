/*
 * Chooses where the main window opens from a saved frame and the screens' available areas. It also
 * lists those areas with the primary screen's first, so that its area can serve as the fallback.
 */
#include "CadrePrincipal.h"

#include <QGuiApplication>
#include <QScreen>

namespace Ilvaren {

namespace CadrePrincipal {

std::optional<QRect> restaurer(const QVariant &enregistre, const QList<QRect> &zones, const QRect &principale,
                               QSize minimum)
{
    // Any value not stored as a QRect, including nothing saved, means no frame.
    if (enregistre.typeId() != QMetaType::QRect)
        return std::nullopt;
    QRect cadre = enregistre.toRect();
    if (cadre.width() <= 0 || cadre.height() <= 0)
        return std::nullopt;
    // With the default minimum, a saved 800×400 frame grows to 900×480; larger sizes are kept.
    cadre.setSize(cadre.size().expandedTo(minimum));
    for (const QRect &zone : zones) {
        if (zone.intersects(cadre))
            return cadre;
    }
    if (principale.isEmpty())
        return std::nullopt;
    // For example, a 2000×1200 frame with a 1440×875 primary area becomes 1440×875, centred on
    // that area.
    QRect centre(QPoint(0, 0), cadre.size().boundedTo(principale.size()));
    centre.moveCenter(principale.center());
    return centre;
}

QList<QRect> zonesEcrans()
{
    QList<QRect> zones;
    QScreen *const principal = QGuiApplication::primaryScreen();
    if (principal)
        zones.append(principal->availableGeometry());
    for (QScreen *const ecran : QGuiApplication::screens()) {
        if (ecran != principal)
            zones.append(ecran->availableGeometry());
    }
    return zones;
}

} // namespace CadrePrincipal

} // namespace Ilvaren
