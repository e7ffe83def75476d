#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Ilvaren {

// How a translucent surface of the kit is drawn: the system's glass, the regular material
// (here a translucent fill over what lies behind, with its veil and outline), or the opaque
// panel.
enum class RenduLaque { verre, matiere, opaque };

struct VersionSysteme {
    int majeur = 0;
    int mineur = 0;
    int correctif = 0;

    bool operator==(const VersionSysteme &) const = default;

    // "major.minor.patch", missing pieces read as 0; nothing when a piece is not a number.
    static std::optional<VersionSysteme> lire(QStringView texte);
    // The running system, as the engine's platform layer gives it.
    static VersionSysteme courante();

    // The glass effect exists from version 26 on.
    bool avecVerre() const noexcept { return majeur >= 26; }
};

struct EntreesRendu {
    VersionSysteme systeme;
    bool sansVerre = false;
    bool transparenceReduite = false;
    bool contrasteAccru = false;
};

RenduLaque choisirRendu(const EntreesRendu &entrees);

} // namespace Ilvaren
