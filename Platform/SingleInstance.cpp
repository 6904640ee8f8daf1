#include "SingleInstance.h"

#include "Log.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <ctime>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int headerSize = 4;
constexpr char ack = '\x01';
constexpr char refusal = '\x02';
// Said to a client whose connection is dropped before its message was taken.
constexpr char notTaken = '\x03';

// One byte to the client, never blocking: true when it went out.
bool answer(QLocalSocket* socket, char byte)
{
    const qintptr fd = socket->socketDescriptor();
    return fd >= 0 && ::send(int(fd), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
}

qint64 monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool peerIsSameUser(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

// Waits for the descriptor to be ready; false on timeout or error.
bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready > 0)
            return (entry.revents & events) != 0;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool writeAll(int fd, const char* data, size_t size, int timeoutMs)
{
    while (size > 0) {
        if (!waitFor(fd, POLLOUT, timeoutMs))
            return false;
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Connects to the socket at `path`; -1 when nothing (of this user) listens there.
int connectTo(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString SingleInstance::socketPath(const QString& name)
{
    // Qt checks that the folder is the user's own and private (0700) before handing it out.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + name;
}

SingleInstance::Forwarded SingleInstance::forward(const QString& path, const QList<QByteArray>& messages,
                                                  int timeoutMs)
{
    if (path.isEmpty())
        return Forwarded::noInstance;
    bool connectedOnce = false;
    bool refused = false;
    bool notDelivered = false;
    for (const QByteArray& message : messages) {
        const int fd = connectTo(path);
        if (fd < 0) {
            if (connectedOnce) {
                // The instance went away half-way; what it took stays taken.
                notDelivered = true;
                continue;
            }
            return Forwarded::noInstance;
        }
        connectedOnce = true;
        if (message.size() > maxMessageSize) {
            ::close(fd);
            refused = true;
            continue;
        }
        char header[headerSize];
        qToBigEndian(quint32(message.size()), header);
        char reply = 0;
        if (writeAll(fd, header, headerSize, timeoutMs) && writeAll(fd, message.constData(), size_t(message.size()), timeoutMs)
            && waitFor(fd, POLLIN, timeoutMs)) {
            [[maybe_unused]] const ssize_t got = ::recv(fd, &reply, 1, 0);
        }
        // Only a message the instance said it took is delivered. The instance acts on one only when
        // its answer reaches this end, so a sender that gave up waiting is right to say it was not.
        if (reply == refusal)
            refused = true;
        else if (reply != ack)
            notDelivered = true;
        ::close(fd);
    }
    if (messages.isEmpty()) {
        const int fd = connectTo(path);
        if (fd < 0)
            return Forwarded::noInstance;
        ::close(fd);
    }
    if (refused)
        return Forwarded::refused;
    return notDelivered ? Forwarded::notDelivered : Forwarded::delivered;
}

SingleInstance::Received SingleInstance::readMessage(QByteArrayView received)
{
    if (received.size() < headerSize)
        return {};
    const quint32 size = qFromBigEndian<quint32>(received.data());
    if (size > quint32(maxMessageSize))
        return {Received::Status::tooLarge, {}};
    if (received.size() < headerSize + qsizetype(size))
        return {};
    return {Received::Status::complete, received.sliced(headerSize, size).toByteArray()};
}

SingleInstance::SingleInstance(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(200);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
    m_sweep.setSingleShot(true);
    connect(&m_sweep, &QTimer::timeout, this, &SingleInstance::sweep);
}

SingleInstance::~SingleInstance()
{
    close();
}

void SingleInstance::close()
{
    m_sweep.stop();
    const QList<Connection> open = std::exchange(m_connections, {});
    for (const Connection& connection : open) {
        connection.socket->disconnect(this);
        connection.socket->abort();
        delete connection.socket;
    }
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    ::unlink(QFile::encodeName(m_path).constData());
}

bool SingleInstance::listen(QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_path.isEmpty())
        return fail(QStringLiteral("no private runtime folder"));
    if (m_listener >= 0)
        return true;
    // A socket file nobody answers on is left over from a crash.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink()) {
        const int fd = connectTo(m_path);
        if (fd >= 0) {
            ::close(fd);
            return fail(QStringLiteral("another instance is listening"));
        }
        if (!QFileInfo(m_path).isSymLink() && QFileInfo(m_path).isDir())
            return fail(QStringLiteral("%1 is a folder").arg(m_path));
        ::unlink(QFile::encodeName(m_path).constData());
    }
    const QByteArray native = QFile::encodeName(m_path);
    sockaddr_un address{};
    if (size_t(native.size()) >= sizeof address.sun_path)
        return fail(QStringLiteral("the socket path is too long"));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(qt_error_string(errno));
    // The runtime folder is private already; the socket itself is the user's alone as well.
    if (::fchmod(fd, 0600) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(native.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const QString message = qt_error_string(errno);
        ::close(fd);
        return fail(message);
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_listener >= 0;
}

void SingleInstance::accept()
{
    // A few per turn: the rest wait in the backlog, and the notifier fires again once the loop
    // has done its other work.
    for (int accepted = 0; accepted < acceptsPerTurn;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Every waiting client is served: a later failure is a new episode.
                m_acceptFailureLogged = false;
                return;
            }
            // Out of descriptors or memory: the waiting clients stay queued and the listener open;
            // try again shortly rather than spin.
            if (!m_acceptFailureLogged) {
                qCWarning(logApp, "single instance: %s", qUtf8Printable(qt_error_string(errno)));
                m_acceptFailureLogged = true;
            }
            m_notifier->setEnabled(false);
            m_retry.start();
            return;
        }
        ++accepted;
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        if (m_connections.size() >= maxConnections)
            drop(m_connections.constFirst().socket, true);
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        m_connections.append({socket, {}, monotonicMs() + connectionTimeoutMs});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A client that hung up before its message was whole is gone.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop(socket, false); });
        if (!m_sweep.isActive())
            m_sweep.start(connectionTimeoutMs);
        readFrom(socket);
    }
}

void SingleInstance::sweep()
{
    const qint64 now = monotonicMs();
    while (!m_connections.isEmpty() && m_connections.constFirst().deadline <= now)
        drop(m_connections.constFirst().socket, true);
    if (!m_connections.isEmpty())
        m_sweep.start(int(std::max<qint64>(m_connections.constFirst().deadline - now, 1)));
}

void SingleInstance::drop(QLocalSocket* socket, bool now)
{
    const auto found = std::find_if(m_connections.cbegin(), m_connections.cend(),
                                    [socket](const Connection& connection) { return connection.socket == socket; });
    if (found == m_connections.cend())
        return;
    m_connections.erase(found);
    socket->disconnect(this);
    answer(socket, notTaken);
    socket->abort();
    if (now)
        delete socket;
    else
        socket->deleteLater();
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [socket](const Connection& connection) { return connection.socket == socket; });
    if (found == m_connections.end()) {
        socket->readAll(); // answered already; the rest is ignored
        return;
    }
    QByteArray& received = found->received;
    // Only what has arrived: read(n) sets aside n bytes up front, a whole message's worth per read.
    const qint64 wanted = headerSize + maxMessageSize - received.size();
    received += socket->read(std::min(socket->bytesAvailable(), wanted));
    const Received result = readMessage(received);
    switch (result.status) {
    case Received::Status::incomplete:
        return;
    case Received::Status::tooLarge:
        drop(socket, false);
        return;
    case Received::Status::complete:
        break;
    }
    m_connections.erase(found);
    socket->disconnect(this);
    const bool taken = !m_check || m_check(result.message);
    // Acted on only when the answer reaches the sender: one that gave up waiting (and says the
    // message was not delivered) is gone, and the answer cannot go out.
    const bool heard = answer(socket, taken ? ack : refusal);
    socket->abort();
    socket->deleteLater();
    if (taken && heard)
        Q_EMIT messageReceived(result.message);
}
