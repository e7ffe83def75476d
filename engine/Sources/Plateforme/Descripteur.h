#pragma once

#include <cerrno>
#include <unistd.h>

namespace Tessolin::Plateforme {

// A file descriptor of our own, closed on the way out. The closing leaves errno as it was, so
// that a failure reported after the descriptor has gone still says why.
struct Descripteur {
    int fd = -1;

    Descripteur() noexcept = default;
    explicit Descripteur(int f) noexcept
        : fd(f)
    {
    }
    Descripteur(const Descripteur &) = delete;
    Descripteur &operator=(const Descripteur &) = delete;
    ~Descripteur() { fermer(); }

    void fermer() noexcept
    {
        if (fd >= 0) {
            const int erreur = errno;
            ::close(fd);
            errno = erreur;
        }
        fd = -1;
    }
};

} // namespace Tessolin::Plateforme
