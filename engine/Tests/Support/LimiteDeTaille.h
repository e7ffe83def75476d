#pragma once

#include <csignal>

#include <sys/resource.h>

namespace Tessolin::Tests {

// While it lives, no file of the process may grow beyond `octets`: a write past it is cut short
// and fails, as on a full disk, instead of raising SIGXFSZ.
class LimiteDeTaille
{
public:
    explicit LimiteDeTaille(rlim_t octets)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_avant) != 0)
            return;
        rlimit limite = m_avant;
        limite.rlim_cur = octets;
        m_posee = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    LimiteDeTaille(const LimiteDeTaille &) = delete;
    LimiteDeTaille &operator=(const LimiteDeTaille &) = delete;
    ~LimiteDeTaille()
    {
        if (m_posee)
            ::setrlimit(RLIMIT_FSIZE, &m_avant);
        std::signal(SIGXFSZ, m_signal);
    }

    bool posee() const { return m_posee; }

private:
    rlimit m_avant{};
    bool m_posee = false;
    void (*m_signal)(int) = SIG_DFL;
};

} // namespace Tessolin::Tests
