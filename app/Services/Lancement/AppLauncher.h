#pragma once

namespace Tessolin {
class VaviVaVidStore;
}

namespace Ilvaren::AppLauncher {

// The process's entry: makes the application, and with it the store of the process, then runs
// until SIGTERM or SIGINT. Answers the exit status.
int main(int argc, char **argv);

// Starts the store, runs the event loop until SIGTERM or SIGINT, then stops the store.
int executer(Tessolin::VaviVaVidStore *store);

} // namespace Ilvaren::AppLauncher
