/*
 * Holds a process-wide test flag, stored and read atomically with relaxed order, so it orders no
 * other memory.
 */
#include "Plateforme/Environnement.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace Tessolin::Plateforme {

namespace {
std::atomic_bool drapeauSousTest{false};
}

bool sousTest() noexcept
{
    return drapeauSousTest.load(std::memory_order_relaxed);
}

void declarerSousTest() noexcept
{
    drapeauSousTest.store(true, std::memory_order_relaxed);
}

QString versionSysteme()
{
    return u"15.0.0"_s;
}

} // namespace Tessolin::Plateforme
