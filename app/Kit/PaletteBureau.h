#pragma once

#include "Laque.h"

#include <QPalette>

namespace Ilvaren {

// The colours of the desktop's own widgets (the alerts), taken from the kit's palettes so that
// an alert looks like the application's windows in the scheme of the moment: the panel's fill,
// the ink, the accent.
QPalette paletteBureau(Schema schema);

} // namespace Ilvaren
