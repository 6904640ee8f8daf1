// Whatever a local client sends the running instance: a whole frame is one message, anything
// else none, and every connection is let go of once the client leaves.
#include "FuzzSupport.h"

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>


namespace {

struct Listener {
    QTemporaryDir folder;
    SingleInstance instance{folder.filePath(QStringLiteral("instance"))};
    QList<QByteArray> received;
};

Listener* listener = nullptr;

// The message a well-formed frame carries, or none.
std::optional<QByteArray> expected(const QByteArray& sent)
{
    if (sent.size() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(sent.constData());
    if (size > quint32(SingleInstance::maxMessageSize) || sent.size() - 4 < qsizetype(size))
        return std::nullopt;
    return sent.mid(4, size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::silenceQtMessages();
    static QCoreApplication app(*argc, *argv);
    listener = new Listener;
    FUZZ_CHECK(listener->instance.listen());
    QObject::connect(&listener->instance, &SingleInstance::messageReceived,
                     [](const QByteArray& message) { listener->received.append(message); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray sent = FuzzSupport::bytes(data, size);
    const std::optional<QByteArray> message = expected(sent);
    listener->received.clear();
    {
        QLocalSocket client;
        client.connectToServer(listener->instance.path());
        FUZZ_CHECK(client.waitForConnected(2000));
        client.write(sent);
        while (client.bytesToWrite() > 0 && client.state() == QLocalSocket::ConnectedState)
            client.waitForBytesWritten(100);
        // The instance acts on a message only when its answer reaches the sender: a sender waits
        // for it, as SingleInstance::forward does.
        if (message) {
            const QDeadlineTimer answered(2000);
            while (client.bytesAvailable() == 0 && client.state() == QLocalSocket::ConnectedState && !answered.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        client.disconnectFromServer();
    }
    // The instance must take the message, if the input holds one, and let every connection go
    // promptly, whatever it was sent.
    const QDeadlineTimer deadline(2000);
    while (listener->received.size() < (message ? 1 : 0) || listener->instance.connectionCount() > 0) {
        FUZZ_CHECK(!deadline.hasExpired());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    FUZZ_CHECK(listener->received.size() == (message ? 1 : 0));
    if (message)
        FUZZ_CHECK(listener->received.first() == *message);
    return 0;
}
