#pragma once

#include <cstdint>
#include <functional>

namespace Tessolin::Plateforme {

// The system calls of the folders' event stream, as inotify_init1, inotify_add_watch and
// inotify_rm_watch make them: -1 and errno on failure. Tests stand in for the system with
// them, one that refuses watches as the per-user limit does among others.
struct AppelsInotify {
    std::function<int(int drapeaux)> initialiser;
    std::function<int(int fd, const char *chemin, std::uint32_t masque)> ajouter;
    std::function<int(int fd, int veille)> retirer;

    static AppelsInotify reels();
};

} // namespace Tessolin::Plateforme
