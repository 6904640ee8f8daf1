#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QLocalSocket;
class QSocketNotifier;

// One running copy per user. The first process listens on a local socket in the user's runtime
// folder; a later one hands its messages (a URL, or a plain "reopen") to it and exits. Only
// processes of the same user get through, and a message is at most 64 KiB.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxMessageSize = 64 * 1024;
    // Connections served at once; a newer one drops the oldest, which a hanging client holds.
    static constexpr int maxConnections = 16;
    // Connections taken in per turn of the event loop, so a flood of them never holds it up.
    static constexpr int acceptsPerTurn = 8;
    // How long a client has to send its whole message.
    static constexpr int connectionTimeoutMs = 5000;

    // What a connection has sent so far, read as one message: a 4-byte big-endian length, then
    // that many bytes.
    struct Received {
        enum class Status { incomplete, complete, tooLarge };
        Status status = Status::incomplete;
        QByteArray message;
    };
    static Received readMessage(QByteArrayView received);

    // "<runtime folder>/<name>"; empty when the user has no private runtime folder.
    static QString socketPath(const QString& name);

    enum class Forwarded {
        delivered, // a running instance took every message
        refused, // a running instance is there, but it turned a message down (or it was too large to send)
        notDelivered, // a running instance is there, but did not take a message (busy, or no answer in time)
        noInstance, // nothing listens there: this process should become the instance
    };
    // Sends each message to the running instance and waits up to `timeoutMs` for each answer.
    // Only a message the instance said it took counts as delivered; one it turned down makes the
    // whole `refused`, else one it did not take makes it `notDelivered`. Needs no application
    // object or event loop, so a second process can hand over and leave without connecting to the
    // display.
    static Forwarded forward(const QString& path, const QList<QByteArray>& messages, int timeoutMs = 3000);

    explicit SingleInstance(const QString& path, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening, replacing a stale socket file that nobody answers on. Once listening it
    // keeps listening: a failed accept (out of descriptors, say) is retried, and logged once until
    // every waiting client is served. A connection dropped before its message was taken (the
    // oldest of too many, or one too slow) is told so.
    bool listen(QString* error = nullptr);
    bool isListening() const;
    const QString& path() const { return m_path; }
    // Decides, before the sender is answered, whether a message is taken; a message turned down is
    // answered as such and not passed on. Without a check every message is taken.
    void setCheck(std::function<bool(const QByteArray&)> check) { m_check = std::move(check); }
    int connectionCount() const { return int(m_connections.size()); }

Q_SIGNALS:
    void messageReceived(const QByteArray& message);

private:
    void accept();
    void readFrom(QLocalSocket* socket);
    // Tells the client its message was not taken and lets the connection go; at once when
    // `now`, which must not be inside one of the socket's own signals.
    void drop(QLocalSocket* socket, bool now);
    // Drops the connections whose time is up and waits for the next deadline.
    void sweep();
    void close();

    QString m_path;
    std::function<bool(const QByteArray&)> m_check;
    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry;
    // One timer for every connection's deadline, rather than one per connection.
    QTimer m_sweep;
    bool m_acceptFailureLogged = false;
    struct Connection {
        QLocalSocket* socket = nullptr;
        QByteArray received;
        qint64 deadline = 0; // on the monotonic clock, in milliseconds
    };
    QList<Connection> m_connections; // oldest first, so deadlines come in order
};
