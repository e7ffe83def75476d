#pragma once

class QWindow;

// Whether a window appears in task bars and pagers. X window managers and task bars read the
// hints _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, not the window's type. Does
// nothing off X11.
namespace Ilvaren::BarreDesTaches {

// Keeps the window out of task bars (`dehors`) or lets it in, from now on: each time it is about
// to be mapped it carries the hints in its property, which the window manager reads when it maps
// it; while it is mapped, the window manager owns that property and is asked to change it.
void suivre(QWindow &fenetre, bool dehors);

} // namespace Ilvaren::BarreDesTaches
