/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP that writes the signal number as a single
 * byte into a socket pair. A notifier on the other end reads that byte on the event loop and
 * passes it to the callback. Only the first call whose socket pair is made installs anything.
 */
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void handler(int sig)
{
    // The handler only writes to a descriptor, which is allowed inside a signal handler, unlike
    // calls into Qt.
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[0], &byte, 1);
}
} // namespace

namespace QuitSignals {

void install(std::function<void(int)> onSignal)
{
    if (g_pipe[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        unsigned char byte = 0;
        if (::read(g_pipe[1], &byte, 1) == 1 && onSignal)
            onSignal(byte);
    });
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

} // namespace QuitSignals
