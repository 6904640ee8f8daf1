#include "SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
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

SingleInstance::SingleInstance(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(16);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen(QString* error)
{
    if (m_path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no private runtime folder");
        return false;
    }
    // A socket file nobody answers on is left over from a crash.
    if (QFileInfo::exists(m_path)) {
        const int fd = connectTo(m_path);
        if (fd >= 0) {
            ::close(fd);
            if (error)
                *error = QStringLiteral("another instance is listening");
            return false;
        }
        QLocalServer::removeServer(m_path);
    }
    if (!m_server->listen(m_path)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server->isListening();
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its message is dropped.
        QTimer::singleShot(connectionTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("done").toBool()) {
        socket->readAll();
        return;
    }
    if (socket->bytesAvailable() < headerSize)
        return;
    char header[headerSize];
    socket->peek(header, headerSize);
    const quint32 size = qFromBigEndian<quint32>(header);
    if (size > quint32(maxMessageSize)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(headerSize + size))
        return;
    socket->read(headerSize);
    const QByteArray message = socket->read(size);
    socket->setProperty("done", true);
    const bool taken = !m_check || m_check(message);
    socket->write(taken ? &ack : &refusal, 1);
    socket->flush();
    socket->disconnectFromServer();
    if (taken)
        Q_EMIT messageReceived(message);
}
