#pragma once

#include <QProcessEnvironment>
#include <QString>

// Linked into every test executable of the application, with the engine's test helpers. Before
// main it gives the process a throw-away home and XDG folders, an X server (QT_QPA_PLATFORM=xcb)
// and a session bus of its own, and marks it as a test run (TestHost::isActive() is true).
namespace Ilvaren::Tests {

// The display of this process's own X server, as DISPLAY holds it.
QString affichagePrive();
// The environment for a child copy of the application: Mesa's software driver preloaded, so that
// its unloading at exit hides nothing from the leak check.
QProcessEnvironment environnementEnfant();
// The address of this process's own session bus, as DBUS_SESSION_BUS_ADDRESS holds it.
QString busPrive();

} // namespace Ilvaren::Tests
