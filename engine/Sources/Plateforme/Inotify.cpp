/*
 * Binds the three inotify members to the real system calls, passing arguments, results and errno
 * through unchanged.
 */
#include "Plateforme/Inotify.h"

#include <sys/inotify.h>

namespace Tessolin::Plateforme {

AppelsInotify AppelsInotify::reels()
{
    return {.initialiser = [](int drapeaux) { return ::inotify_init1(drapeaux); },
            .ajouter = [](int fd, const char *chemin, std::uint32_t masque) { return ::inotify_add_watch(fd, chemin, masque); },
            .retirer = [](int fd, int veille) { return ::inotify_rm_watch(fd, veille); }};
}

} // namespace Tessolin::Plateforme
