#include "Plateforme/Memoire.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include <sys/mman.h>

namespace Tessolin::Plateforme {

namespace {

constexpr size_t grandePage = size_t{2} << 20;

} // namespace

Bloc::Bloc(size_t taille)
{
    if (taille == 0)
        return;
    // Half a huge page or more is worth one: its pages come all at once, in one fault.
    if (taille >= grandePage / 2 && taille <= std::numeric_limits<size_t>::max() - grandePage) {
        const size_t arrondie = (taille + grandePage - 1) / grandePage * grandePage;
        m_donnees = static_cast<char *>(std::aligned_alloc(grandePage, arrondie));
        if (m_donnees) {
            m_taille = arrondie;
            // Only advice: without huge pages the block works all the same.
            ::madvise(m_donnees, arrondie, MADV_HUGEPAGE);
        }
        return;
    }
    m_donnees = static_cast<char *>(std::malloc(taille));
    m_taille = m_donnees ? taille : 0;
}

Bloc::Bloc(Bloc &&autre) noexcept
    : m_donnees(std::exchange(autre.m_donnees, nullptr))
    , m_taille(std::exchange(autre.m_taille, 0))
{
}

Bloc &Bloc::operator=(Bloc &&autre) noexcept
{
    if (this != &autre) {
        std::free(m_donnees);
        m_donnees = std::exchange(autre.m_donnees, nullptr);
        m_taille = std::exchange(autre.m_taille, 0);
    }
    return *this;
}

Bloc::~Bloc()
{
    std::free(m_donnees);
}

} // namespace Tessolin::Plateforme
