/*
 * Turns SIGTERM and SIGINT into calls on the event loop through a socket pair. The handler writes
 * the signal number as one byte to one end. A notifier on the other end wakes lire(), which calls
 * the action for each byte read. The destructor restores the earlier handlers before closing both
 * ends.
 */
#include "ArretSurSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Ilvaren {

namespace {

// A global because the handler can reach no member; -1 while no instance exists.
volatile std::sig_atomic_t socketEcriture = -1;

extern "C" void surSignal(int signal)
{
    const int erreurAvant = errno;
    const unsigned char octet = static_cast<unsigned char>(signal);
    // Async-signal-safe; a full socket only loses a repeat of a signal already on its way.
    [[maybe_unused]] const ssize_t ecrits = ::write(socketEcriture, &octet, 1);
    errno = erreurAvant;
}

} // namespace

ArretSurSignal::ArretSurSignal(std::function<void(int)> action, QObject *parent)
    : QObject(parent)
    , m_action(std::move(action))
{
    Q_ASSERT(socketEcriture < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) != 0)
        qFatal("Ilvaren : socketpair impossible pour les signaux d'arrêt");
    socketEcriture = m_sockets[0];
    m_notificateur = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
    connect(m_notificateur, &QSocketNotifier::activated, this, &ArretSurSignal::lire);

    struct sigaction gestion = {};
    gestion.sa_handler = surSignal;
    sigemptyset(&gestion.sa_mask);
    gestion.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &gestion, &m_avantTerm);
    ::sigaction(SIGINT, &gestion, &m_avantInt);
}

ArretSurSignal::~ArretSurSignal()
{
    ::sigaction(SIGTERM, &m_avantTerm, nullptr);
    ::sigaction(SIGINT, &m_avantInt, nullptr);
    socketEcriture = -1;
    delete m_notificateur;
    ::close(m_sockets[0]);
    ::close(m_sockets[1]);
}

void ArretSurSignal::lire()
{
    unsigned char octet = 0;
    // The sockets are non-blocking, so the loop stops once they are drained.
    while (::read(m_sockets[1], &octet, 1) == 1)
        m_action(octet);
}

} // namespace Ilvaren
