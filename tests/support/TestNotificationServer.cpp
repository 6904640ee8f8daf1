// A notification server the bus starts on demand in tests: it takes the name on the connection
// that started it, shows nothing, and appends each notification's summary as a line to the file
// named by its one argument.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>

namespace {

class Server : public QDBusVirtualObject {
public:
    explicit Server(QString record) : m_record(std::move(record)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QLatin1String("GetCapabilities"))
            return connection.send(message.createReply(QVariant(QStringList{QStringLiteral("body")})));
        if (message.member() == QLatin1String("Notify") && message.arguments().size() > 3) {
            QFile record(m_record);
            if (record.open(QIODevice::Append))
                record.write(message.arguments().at(3).toString().toUtf8() + '\n');
            return connection.send(message.createReply(QVariant::fromValue(uint(++m_last))));
        }
        return connection.send(message.createReply());
    }

private:
    QString m_record;
    uint m_last = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Never outlives the bus that started it, nor a test that hangs. (Its parent is a helper of
    // the bus that ends at once, so a parent-death signal would end it too early.)
    QCoreApplication app(argc, argv);
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    if (argc < 2)
        return 2;
    // The bus that started this server, which is a private one the test runs.
    QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_STARTER_ADDRESS"), QStringLiteral("starter"));
    Server server(QString::fromLocal8Bit(argv[1]));
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server)
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&bus] {
        const QDBusMessage id = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")), QDBus::Block, 2000);
        if (id.type() != QDBusMessage::ReplyMessage)
            QCoreApplication::quit();
    });
    watch.start(500);
    return app.exec();
}
