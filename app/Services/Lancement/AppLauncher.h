#pragma once

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren::AppLauncher {

// The process's entry: makes the application; a normal run then gives way to a better copy
// that runs (status 0 at once), or makes the store of the process and runs until SIGTERM,
// SIGINT or another copy's Quitter(). Answers the exit status.
int main(int argc, char **argv);

// Starts the store, runs the event loop until SIGTERM or SIGINT, then stops the store.
int executer(Tessolin::VaviVaVidStore *store);

} // namespace Ilvaren::AppLauncher
