#pragma once

#include "L10n.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace Ilvaren::InfosBundle {

// The application's own information dictionary (its version, build, and the feed address and
// public key of its own updates), set when it is built and embedded in it.
const std::optional<QVariantMap> &principales();

// "Version 1.2 (120)", "Versión …" in Spanish; "?" for a missing dictionary, key or non-text
// value. The settings' footer and the about window both show it.
QString version(const std::optional<QVariantMap> &infos, Language langue);

} // namespace Ilvaren::InfosBundle
