/*
 * Turns termination signals into Qt signals through a socket pair: the handler writes to
 * sockets[0], and a notifier on sockets[1] runs readAll in the event loop. The pair is global
 * because a signal handler gets no object pointer.
 */
#include "shell/QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array watched {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the event loop.
int sockets[2] = {-1, -1};

void onSignal(int)
{
    // write may change errno, and the handler can interrupt code that is about to read it.
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: should the socket ever be full, enough bytes are already waiting to end the application.
    [[maybe_unused]] const auto written = ::write(sockets[0], &byte, 1);
    errno = saved;
}

void handleWith(void (*handler)(int))
{
    struct sigaction action { };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : watched)
        sigaction(signal, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(sockets[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readAll);
    // Installed last, so the handler never runs before the socket and its reader are ready.
    handleWith(onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    // The handlers go first, then the notifier, then the descriptors: neither may be left using a
    // closed socket. Resetting to -1 lets a later instance pass the constructor's assertion.
    handleWith(SIG_DFL);
    delete m_notifier;
    for (int& socket : sockets)
        ::close(std::exchange(socket, -1));
}

bool QuitSignals::isWatching() const
{
    return m_notifier != nullptr;
}

void QuitSignals::readAll()
{
    char bytes[16];
    ssize_t count = 0;
    // The socket is non-blocking, so an emptied one gives -1 and ends the loop instead of stalling
    // the event loop.
    while ((count = ::read(sockets[1], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received();
    }
}
