#pragma once

#include <cstddef>

namespace Tessolin::Plateforme {

// Memory for large data that lives a short while, such as the cask catalogue and what is read
// from it. A large block is asked for in huge pages: touching fresh memory page after page can
// cost more than the work done in it, far more so under virtualisation.
class Bloc
{
public:
    Bloc() noexcept = default;
    // At least `taille` bytes, uninitialised; a null block when the memory cannot be had.
    explicit Bloc(size_t taille);
    Bloc(Bloc &&autre) noexcept;
    Bloc &operator=(Bloc &&autre) noexcept;
    Bloc(const Bloc &) = delete;
    Bloc &operator=(const Bloc &) = delete;
    ~Bloc();

    char *donnees() const noexcept { return m_donnees; }
    // The bytes usable, perhaps more than asked.
    size_t taille() const noexcept { return m_taille; }
    explicit operator bool() const noexcept { return m_donnees != nullptr; }

private:
    char *m_donnees = nullptr;
    size_t m_taille = 0;
};

} // namespace Tessolin::Plateforme
