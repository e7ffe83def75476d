#pragma once

#include <QVariantMap>

#include <optional>

namespace Ilvaren::InfosBundle {

// The application's own information dictionary (its version, build, and the feed address and
// public key of its own updates), set when it is built and embedded in it.
const std::optional<QVariantMap> &principales();

} // namespace Ilvaren::InfosBundle
