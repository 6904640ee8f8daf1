#include "SingleInstance.h"

#include "Log.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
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
constexpr int connectionTimeoutMs = 5000;
constexpr char ack = '\x01';
constexpr char refusal = '\x02';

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
    for (const QByteArray& message : messages) {
        const int fd = connectTo(path);
        if (fd < 0) {
            if (connectedOnce)
                continue; // the instance went away half-way; what was sent stays sent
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
        // No answer in time counts as taken: the instance may be busy, and sending again could
        // make the same sticky twice.
        if (reply == refusal)
            refused = true;
        ::close(fd);
    }
    if (messages.isEmpty()) {
        const int fd = connectTo(path);
        if (fd < 0)
            return Forwarded::noInstance;
        ::close(fd);
    }
    return refused ? Forwarded::refused : Forwarded::delivered;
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
}

SingleInstance::~SingleInstance()
{
    close();
}

void SingleInstance::close()
{
    for (QLocalSocket* socket : std::as_const(m_connections)) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_connections.clear();
    m_received.clear();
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
    for (;;) {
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
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        if (m_connections.size() >= maxConnections) {
            QLocalSocket* oldest = m_connections.takeFirst();
            m_received.remove(oldest);
            oldest->disconnect(this);
            oldest->abort();
            oldest->deleteLater();
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        m_connections.append(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_connections.removeOne(socket);
            m_received.remove(socket);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its message is dropped.
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (!m_connections.contains(socket)) {
        socket->readAll(); // answered already; the rest is ignored
        return;
    }
    QByteArray& received = m_received[socket];
    // Only what has arrived: read(n) sets aside n bytes up front, a whole message's worth per read.
    const qint64 wanted = headerSize + maxMessageSize - received.size();
    received += socket->read(std::min(socket->bytesAvailable(), wanted));
    const Received result = readMessage(received);
    switch (result.status) {
    case Received::Status::incomplete:
        return;
    case Received::Status::tooLarge:
        m_connections.removeOne(socket);
        m_received.remove(socket);
        socket->abort();
        socket->deleteLater();
        return;
    case Received::Status::complete:
        break;
    }
    m_connections.removeOne(socket);
    m_received.remove(socket);
    const bool taken = !m_check || m_check(result.message);
    socket->write(taken ? &ack : &refusal, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (taken)
        Q_EMIT messageReceived(result.message);
}
