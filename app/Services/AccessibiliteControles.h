#pragma once

namespace Ilvaren {

// Qt Quick 6.4 never reports a disabled control as such to assistive technology: a button drawn
// disabled reads "enabled" and "sensitive". Once installed (idempotent, after the Qt Quick
// module has put its own factory in place), every control answers through an interface that
// says disabled while the item is not enabled, and announces the change. Qt Quick 6.4 also
// reports a control's own role whatever the screen sets in Accessible.role, and has no value for
// most controls: a control that is something else to a reader (a column header, a pop-up choice,
// a chip among others) says so in its `roleAccessible` property, and a control that shows a
// value (the choice made) gives it in its `valeurAccessible` property.
void installerAccessibiliteControles();

} // namespace Ilvaren
