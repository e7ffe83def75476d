#pragma once

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace Ilvaren {

// Turns SIGTERM and SIGINT into a call on the main thread. The handler itself only writes the
// signal's number to a socket, which a notifier of the event loop reads. One at a time; the
// previous handlers come back when it goes.
class ArretSurSignal : public QObject
{
    Q_OBJECT

public:
    explicit ArretSurSignal(std::function<void(int signal)> action, QObject *parent = nullptr);
    ~ArretSurSignal() override;

    ArretSurSignal(const ArretSurSignal &) = delete;
    ArretSurSignal &operator=(const ArretSurSignal &) = delete;

private:
    void lire();

    std::function<void(int)> m_action;
    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notificateur = nullptr;
    struct sigaction m_avantTerm = {};
    struct sigaction m_avantInt = {};
};

} // namespace Ilvaren
