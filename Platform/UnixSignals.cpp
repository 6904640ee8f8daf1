#include "UnixSignals.h"

#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
unsigned g_graceSeconds = 0;
volatile std::sig_atomic_t g_received = 0;

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only async-signal-safe work here: hand the number to the event loop.
    [[maybe_unused]] auto written = ::write(g_pipe[0], &byte, 1);
    // Long work on the event loop must not hold up the quit for good: when the process has not
    // ended in time, the first signal ends it as it would have without this handler.
    if (g_received == 0) {
        g_received = number;
        ::alarm(g_graceSeconds);
    }
}

void onAlarm(int)
{
    static const char said[] = "dorvane: the quit did not end in time after the signal; ending now\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, said, sizeof said - 1);
    ::signal(int(g_received), SIG_DFL);
    ::raise(int(g_received));
}
} // namespace

UnixSignals::UnixSignals(QObject* parent, unsigned graceSeconds)
    : QObject(parent)
{
    g_graceSeconds = std::max(graceSeconds, 1u);
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    action.sa_handler = onAlarm;
    ::sigaction(SIGALRM, &action, nullptr);
}

UnixSignals::~UnixSignals()
{
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::signal(number, SIG_DFL);
}

void UnixSignals::readPending()
{
    unsigned char byte = 0;
    if (::read(g_pipe[1], &byte, 1) == 1)
        Q_EMIT terminationRequested(byte);
}
