/*
 * Turns two kernel notifications into signals: a cancelled timer becomes clockChanged(), and a
 * change in the zone folder becomes timeZoneChanged() if the zone's identity differs from the
 * stored one. The constructor sets up the two sources separately, so either can fail while the
 * other goes on working.
 */
#include "LinuxClockWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

LinuxClockWatcher::LinuxClockWatcher(const QString& etc, QObject* parent)
    : ClockWatcher(parent)
    , m_etc(etc)
{
    m_timerFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0 && armTimer()) {
        m_notifier = new QSocketNotifier(m_timerFd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxClockWatcher::timerFired);
    } else if (m_timerFd >= 0) {
        ::close(m_timerFd);
        // Back to -1, so that available() does not count the timer and the destructor does not
        // close the descriptor twice.
        m_timerFd = -1;
    }

    m_zone = zoneIdentity(m_etc);
    auto* watcher = new QFileSystemWatcher(this);
    // The link is replaced, not rewritten, when the zone is set, so the folder is watched.
    if (watcher->addPath(m_etc)) {
        m_zoneWatcher = watcher;
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, &LinuxClockWatcher::etcChanged);
    } else {
        delete watcher;
    }
}

LinuxClockWatcher::~LinuxClockWatcher()
{
    // The notifier goes before its descriptor is closed, or it would still be watching a number
    // the system may hand out again.
    delete m_notifier;
    if (m_timerFd >= 0)
        ::close(m_timerFd);
}

bool LinuxClockWatcher::armTimer()
{
    // An absolute expiry far ahead: it never fires, it only gets cancelled by a clock change.
    itimerspec spec{};
    spec.it_value.tv_sec = std::numeric_limits<time_t>::max() / 2;
    // The cancel flag takes effect only together with an absolute time on a realtime clock, so the
    // two flags belong together.
    return ::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void LinuxClockWatcher::timerFired()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_timerFd, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
        // Set again before the signal, so listeners run with the timer already armed.
        armTimer();
        Q_EMIT clockChanged();
    } else if (got < 0 && errno != EAGAIN) {
        // The descriptor is unusable: stop listening rather than spin on it.
        m_notifier->setEnabled(false);
    }
}

void LinuxClockWatcher::etcChanged()
{
    const QByteArray zone = zoneIdentity(m_etc);
    // The folder holds much besides the zone, and unrelated changes end here.
    if (zone == m_zone)
        return;
    m_zone = zone;
    Q_EMIT timeZoneChanged();
}

QByteArray LinuxClockWatcher::zoneIdentity(const QString& etc)
{
    // Newlines keep the three parts apart, and a missing one stays empty: with no TZ, a link to
    // /zones/A and a file saying "A", the result is "\n/zones/A\nA".
    QByteArray identity = qgetenv("TZ");
    identity += '\n';
    identity += QFileInfo(etc + QStringLiteral("/localtime")).symLinkTarget().toUtf8();
    identity += '\n';
    QFile named(etc + QStringLiteral("/timezone"));
    if (named.open(QIODevice::ReadOnly))
        identity += named.readLine(256).trimmed();
    return identity;
}
