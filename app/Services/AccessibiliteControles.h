#pragma once

namespace Ilvaren {

// Qt Quick 6.4 never reports a disabled control as such to assistive technology: a button drawn
// disabled reads "enabled" and "sensitive". Once installed (idempotent, after the Qt Quick
// module has put its own factory in place), every control answers through an interface that
// says disabled while the item is not enabled, and announces the change.
void installerAccessibiliteControles();

} // namespace Ilvaren
