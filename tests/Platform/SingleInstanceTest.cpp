#include "AppLink.h"
#include "DesktopEntry.h"
#include "LogCapture.h"
#include "ProcessStart.h"
#include "QtTestApp.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The forwarding side blocks until the instance answers, so it runs on a thread of its own while
// this thread's event loop serves the instance.
std::future<SingleInstance::Forwarded> forwardLater(const QString& path, const QList<QByteArray>& messages)
{
    return std::async(std::launch::async, [path, messages] { return SingleInstance::forward(path, messages, 5000); });
}

SingleInstance::Forwarded finish(std::future<SingleInstance::Forwarded>& pending)
{
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pending.get();
}

TEST(SingleInstance, aSecondProcessHandsItsMessagesToTheFirst)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    EXPECT_EQ(SingleInstance::forward(path, {"reopen"}), SingleInstance::Forwarded::noInstance);

    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    const QByteArray largest = "url\n" + QByteArray(SingleInstance::maxMessageSize - 4, 'x');
    const QByteArray tooLarge = largest + 'x';
    auto pending = forwardLater(path, {"url\ndorvane://capture", tooLarge, largest, "reopen"});
    EXPECT_EQ(finish(pending), SingleInstance::Forwarded::refused) << "the oversized one was not sent";
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 5000));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("url\ndorvane://capture"));
    EXPECT_EQ(received.at(1).at(0).toByteArray(), largest);
    EXPECT_EQ(received.at(2).at(0).toByteArray(), QByteArray("reopen"));

    // Nothing else takes the socket over while the instance listens.
    SingleInstance second(path);
    EXPECT_FALSE(second.listen());
}

TEST(SingleInstance, aMessageTheInstanceTurnsDownIsReportedToTheSender)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    instance.setCheck([](const QByteArray& message) { return message != "url\nhttps://elsewhere"; });
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    auto taken = forwardLater(path, {"url\ndorvane://capture"});
    EXPECT_EQ(finish(taken), SingleInstance::Forwarded::delivered);
    auto refused = forwardLater(path, {"url\nhttps://elsewhere", "reopen"});
    EXPECT_EQ(finish(refused), SingleInstance::Forwarded::refused);
    // Only what was taken is passed on; the rest of a batch still goes through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), QByteArray("url\ndorvane://capture"));
    EXPECT_EQ(received.at(1).at(0).toByteArray(), QByteArray("reopen"));

    // A message too large to send is no success either.
    auto tooLarge = forwardLater(path, {"url\n" + QByteArray(SingleInstance::maxMessageSize, 'x')});
    EXPECT_EQ(finish(tooLarge), SingleInstance::Forwarded::refused);
}

TEST(SingleInstance, aClientAnnouncingTooLargeAMessageIsDropped)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    char header[4];
    qToBigEndian(quint32(10 * 1024 * 1024), header);
    ASSERT_EQ(::write(fd, header, 4), 4);
    ASSERT_EQ(::write(fd, "payload", 7), 7);
    // The instance hangs up without reading on.
    char byte = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 5000));
    ::close(fd);
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstance, aSocketLeftByACrashIsReplaced)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    {
        // A bound socket that nobody listens on, as a crashed instance leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        memcpy(address.sun_path, native.constData(), size_t(native.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(SingleInstance::forward(path, {"reopen"}), SingleInstance::Forwarded::noInstance);
    SingleInstance instance(path);
    EXPECT_TRUE(instance.listen());
}

int connectRaw(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Leaves the process `spare` descriptors more than it holds now, while it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t spare)
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_previous), 0);
        rlimit low = m_previous;
        low.rlim_cur =
            rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System).size()) + spare;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    }
    ~DescriptorLimit() { EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &m_previous), 0); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_previous{};
};

// A burst of idle connections that runs the process out of descriptors: the instance keeps its
// socket and serves the next launch.
TEST(SingleInstance, aBurstOfConnectionsAtTheDescriptorLimitLeavesItServing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    std::optional<DescriptorLimit> limit(std::in_place, 40);
    std::vector<int> clients;
    for (int i = 0; i < 400; ++i) {
        const int fd = connectRaw(path);
        if (fd < 0)
            break;
        clients.push_back(fd);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_LE(instance.connectionCount(), SingleInstance::maxConnections);
    for (const int fd : clients)
        ::close(fd);
    limit.reset();
    EXPECT_GT(clients.size(), size_t(SingleInstance::maxConnections));

    EXPECT_TRUE(instance.isListening());
    EXPECT_TRUE(QFileInfo::exists(path));
    auto pending = forwardLater(path, {"url\ndorvane://new?text=after"});
    EXPECT_EQ(finish(pending), SingleInstance::Forwarded::delivered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 5000));
}

// Out of descriptors with clients waiting: each one that gives up frees a descriptor, lets one more
// in and the next accept fails again. That is one episode, said once (each retry used to say it).
TEST(SingleInstance, anAcceptFailureIsLoggedOncePerEpisode)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    LogCapture log;
    LogCapture::lines.clear();

    std::optional<DescriptorLimit> limit(std::in_place, 8);
    // Clients queue up before the instance looks, taking every descriptor there is.
    std::vector<int> clients;
    for (int fd = connectRaw(path); fd >= 0; fd = connectRaw(path))
        clients.push_back(fd);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 3 && !clients.empty(); ++i) {
        ::close(clients.back());
        clients.pop_back();
        QTest::qWait(400); // past the 200 ms retry
    }
    for (const int fd : clients)
        ::close(fd);
    limit.reset();
    EXPECT_GE(clients.size(), 3u);
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("single instance:")).size(), 1)
        << LogCapture::lines.join('\n').toStdString();
}

// Clients opening connections as fast as they can (most hang up at once, one holds its latest)
// while two senders hand links over: the instance keeps turning its event loop, keeps few
// connections, and every link is either taken and passed on or reported as not delivered.
TEST(SingleInstance, aFloodOfConnectionsNeitherHoldsTheLoopNorLosesALinkItAcknowledged)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    QSet<QByteArray> received;
    QObject::connect(&instance, &SingleInstance::messageReceived, &instance,
                     [&received](const QByteArray& message) { received.insert(message); });

    // Every thread stops on its own clock, whatever the instance's thread is doing.
    const auto floodEnds = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    const auto flooding = [floodEnds] { return std::chrono::steady_clock::now() < floodEnds; };
    const auto flood = [flooding, path](bool hold) {
        std::deque<int> held;
        while (flooding()) {
            const int fd = connectRaw(path);
            if (fd < 0)
                continue;
            if (!hold) {
                ::close(fd);
                continue;
            }
            held.push_back(fd);
            if (held.size() > 32) {
                ::close(held.front());
                held.pop_front();
            }
        }
        for (const int fd : held)
            ::close(fd);
    };
    struct Sent {
        QByteArray link;
        SingleInstance::Forwarded result;
    };
    const auto send = [flooding, path](int sender) {
        std::vector<Sent> sent;
        for (int i = 0; flooding(); ++i) {
            const QByteArray link = "url\ndorvane://new?text=" + QByteArray::number(sender) + '-' + QByteArray::number(i);
            sent.push_back({link, SingleInstance::forward(path, {link}, 1000)});
        }
        return sent;
    };
    std::vector<std::thread> flooders;
    for (const bool hold : {false, false, true})
        flooders.emplace_back(flood, hold);
    std::vector<std::future<std::vector<Sent>>> senders;
    for (int sender = 0; sender < 2; ++sender)
        senders.push_back(std::async(std::launch::async, send, sender));

    // The loop turns all along: the longest wait between two ticks of a short timer, and the most
    // objects the instance holds at a tick.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    qsizetype mostObjects = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        mostObjects = std::max(mostObjects, instance.children().size());
    });
    sinceTick.start();
    tick.start();
    while (flooding())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::vector<Sent> sent;
    for (auto& sender : senders) {
        while (sender.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (Sent& each : sender.get())
            sent.push_back(std::move(each));
    }
    tick.stop();
    for (std::thread& flooder : flooders)
        flooder.join();

    EXPECT_LT(longestGap, 2000) << "the event loop stood still while connections came in";
    EXPECT_LE(mostObjects, 4 * SingleInstance::maxConnections);
    ASSERT_FALSE(sent.empty());
    QList<QByteArray> lost;
    for (const Sent& each : sent) {
        EXPECT_NE(each.result, SingleInstance::Forwarded::refused);
        if (each.result == SingleInstance::Forwarded::delivered && !received.contains(each.link))
            lost << each.link;
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << sent.size() << " links reported delivered were never taken";
    // Nothing was taken that its sender did not hear of.
    for (const Sent& each : sent) {
        if (received.contains(each.link)) {
            EXPECT_EQ(each.result, SingleInstance::Forwarded::delivered) << each.link.toStdString();
        }
    }

    // Right after the flood, the next link goes through.
    auto after = forwardLater(path, {"url\ndorvane://new?text=after"});
    EXPECT_EQ(finish(after), SingleInstance::Forwarded::delivered);
    EXPECT_TRUE(received.contains("url\ndorvane://new?text=after"));
}

// A connection dropped before its message was whole (the oldest of too many) is told so: its
// sender reports the message as not delivered rather than taken.
TEST(SingleInstance, aDroppedConnectionIsToldItsMessageWasNotTaken)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("instance"));
    SingleInstance instance(path);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::messageReceived);

    // A sender whose message is cut short, as a slow one's would be, then more connections than
    // the instance serves at once.
    const int slow = connectRaw(path);
    ASSERT_GE(slow, 0);
    char header[4];
    qToBigEndian(quint32(20), header);
    ASSERT_EQ(::write(slow, header, 4), 4);
    ASSERT_EQ(::write(slow, "url\ndorvane://", 14), 14);
    ASSERT_TRUE(QTest::qWaitFor([&] { return instance.connectionCount() == 1; }, 5000));
    std::vector<int> others;
    for (int i = 0; i < SingleInstance::maxConnections; ++i)
        others.push_back(connectRaw(path));
    char reply = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::recv(slow, &reply, 1, MSG_DONTWAIT) == 1; }, 5000));
    EXPECT_NE(reply, '\x01') << "told it was taken";
    EXPECT_LE(instance.connectionCount(), SingleInstance::maxConnections);
    ::close(slow);
    for (const int fd : others)
        ::close(fd);
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstance, readsOneLengthPrefixedMessage)
{
    using Status = SingleInstance::Received::Status;
    auto framed = [](quint32 size, const QByteArray& body) -> QByteArray {
        QByteArray bytes(4, '\0');
        qToBigEndian(size, bytes.data());
        return bytes + body;
    };
    struct Case {
        QByteArray received;
        Status status;
        QByteArray message;
    };
    const Case cases[] = {
        {{}, Status::incomplete, {}},
        {QByteArray("\0\0", 2), Status::incomplete, {}},
        {framed(5, "hell"), Status::incomplete, {}},
        {framed(5, "hello"), Status::complete, "hello"},
        {framed(5, "hello and more"), Status::complete, "hello"},
        {framed(0, {}), Status::complete, ""},
        {framed(quint32(SingleInstance::maxMessageSize), {}), Status::incomplete, {}},
        {framed(quint32(SingleInstance::maxMessageSize) + 1, "x"), Status::tooLarge, {}},
        {framed(0xFFFFFFFF, "x"), Status::tooLarge, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.received.toHex().toStdString());
        const SingleInstance::Received result = SingleInstance::readMessage(each.received);
        EXPECT_EQ(result.status, each.status);
        EXPECT_EQ(result.message, each.message);
    }
}

TEST(ProcessStart, readsTheStartTickAfterTheCommandNameAndTheBootTime)
{
    // The command name may hold spaces and parentheses.
    const QByteArray self = "4242 (odd ) name) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 12345 1000 10";
    const QByteArray system = "cpu  1 2 3\nbtime 1773237600\nprocesses 9\n";
    const auto start = processStartTime(self, system, 100);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->toMSecsSinceEpoch(), 1773237600LL * 1000 + 123450);
    EXPECT_FALSE(processStartTime(self, "cpu 1\n", 100));
    EXPECT_FALSE(processStartTime("garbage", system, 100));
    EXPECT_TRUE(processStartTime()); // this process, from the kernel
}

TEST(ProcessStart, aProcessStartsNoSoonerThanItWasAskedForToTheTick)
{
    // The boot time of /proc/stat is whole seconds: read with it, a start came up to a second early.
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    QProcess child;
    child.start(QStringLiteral("cat"), {});
    ASSERT_TRUE(child.waitForStarted());
    const std::optional<QDateTime> start = processStartTime(child.processId());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    child.closeWriteChannel();
    child.waitForFinished();
    ASSERT_TRUE(start);
    // The kernel counts the start in whole clock ticks, so it may read up to one tick early.
    const qint64 tick = 1000 / ::sysconf(_SC_CLK_TCK) + 1;
    EXPECT_GE(asked.msecsTo(*start), -tick);
    EXPECT_LE(*start, now);
    EXPECT_FALSE(processStartTime(qint64(-1)));
}

TEST(DesktopEntry, handlesDorvaneLinksAndLeavesAnEntryThatIsThere)
{
    const QString text = DesktopEntry::text(QStringLiteral("/opt/My \"Apps\"/dorvane"));
    EXPECT_TRUE(text.contains(QStringLiteral("MimeType=x-scheme-handler/dorvane;\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/My \\\\\"Apps\\\\\"/dorvane\" %u\n")));
    const QString login = DesktopEntry::text(QStringLiteral("/usr/bin/dorvane"), true);
    EXPECT_TRUE(login.contains(QStringLiteral("Exec=/usr/bin/dorvane --autostart\n")));
    EXPECT_FALSE(login.contains(QStringLiteral("MimeType")));

    QTemporaryDir folder;
    const QString applications = folder.filePath(QStringLiteral("share/applications"));
    ASSERT_TRUE(DesktopEntry::installIfMissing(applications, QStringLiteral("/usr/bin/dorvane")));
    QFile written(applications + QStringLiteral("/dorvane.desktop"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), DesktopEntry::text(QStringLiteral("/usr/bin/dorvane")));
    written.close();

    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write("[Desktop Entry]\nName=Mine\n");
    written.close();
    ASSERT_TRUE(DesktopEntry::installIfMissing(applications, QStringLiteral("/elsewhere/dorvane")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[Desktop Entry]\nName=Mine\n"));
    written.close();

    // An entry this app wrote before it named an icon is brought up to date.
    QString withoutIcon = DesktopEntry::text(QStringLiteral("/usr/bin/dorvane"));
    withoutIcon.remove(QStringLiteral("Icon=dorvane\n"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write(withoutIcon.toUtf8());
    written.close();
    ASSERT_TRUE(DesktopEntry::installIfMissing(applications, QStringLiteral("/usr/bin/dorvane")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), DesktopEntry::text(QStringLiteral("/usr/bin/dorvane")));
}

// A link from another program of the app goes to the running app; the desktop's opener has it
// only when nothing listens, never when the app turned it down.
TEST(AppLink, goesToTheRunningAppAndToTheDesktopOnlyWhenItIsNotRunning)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("dorvane"));
    QList<QUrl> desktop;
    const auto opener = [&desktop](bool found) {
        return [&desktop, found](const QUrl& url) {
            desktop << url;
            return found;
        };
    };
    const QUrl link(QStringLiteral("dorvane://sticky/0F4E1F2A-3B4C-4D5E-8F60-718293A4B5C6"));
    EXPECT_EQ(AppLink::open(link, opener(true), path), AppLink::Handed::toDesktop);
    EXPECT_EQ(AppLink::open(link, opener(false), path), AppLink::Handed::nowhere);
    EXPECT_EQ(desktop, (QList<QUrl>{link, link}));

    desktop.clear();
    SingleInstance app(path);
    ASSERT_TRUE(app.listen());
    app.setCheck([](const QByteArray& message) { return !message.contains("refuse"); });
    QSignalSpy received(&app, &SingleInstance::messageReceived);
    const auto handOver = [&](const QUrl& url) {
        auto pending = std::async(std::launch::async, [&] { return AppLink::open(url, opener(true), path, 5000); });
        while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return pending.get();
    };
    EXPECT_EQ(handOver(link), AppLink::Handed::toApp);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toByteArray(), AppLink::urlPrefix + link.toEncoded());
    EXPECT_EQ(handOver(QUrl(QStringLiteral("dorvane://refuse"))), AppLink::Handed::refused);
    EXPECT_EQ(received.size(), 1);
    EXPECT_TRUE(desktop.isEmpty());
}

// Only a path with a character the entry format reserves is quoted: xdg-open without a desktop
// reads the first word of Exec as the program, quotes and all.
TEST(DesktopEntry, quotesTheProgramOnlyWhereTheFormatRequires)
{
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/dorvane", "Exec=/usr/bin/dorvane %u\n"},
        {"/opt/50%/dorvane", "Exec=/opt/50%%/dorvane %u\n"},
        {"/opt/dorvane-1.0_x86+64/dorvane", "Exec=/opt/dorvane-1.0_x86+64/dorvane %u\n"},
        {"/home/ana/My Apps/dorvane", "Exec=\"/home/ana/My Apps/dorvane\" %u\n"},
        {"/opt/My \"Apps\"/dorvane", "Exec=\"/opt/My \\\\\"Apps\\\\\"/dorvane\" %u\n"},
        {"/opt/a$b/dorvane", "Exec=\"/opt/a\\\\$b/dorvane\" %u\n"},
        {"/opt/~ana/dorvane", "Exec=\"/opt/~ana/dorvane\" %u\n"},
        {"/opt/a(1)/dorvane", "Exec=\"/opt/a(1)/dorvane\" %u\n"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(DesktopEntry::text(QString::fromUtf8(c.path)).contains(QString::fromUtf8(c.exec)))
            << c.path << "\n" << DesktopEntry::text(QString::fromUtf8(c.path)).toStdString();

    // An entry an earlier version wrote with the path quoted is written again.
    QTemporaryDir folder;
    const QString applications = folder.filePath(QStringLiteral("share/applications"));
    QDir().mkpath(applications);
    QFile written(applications + QStringLiteral("/dorvane.desktop"));
    for (const bool withIcon : {true, false}) {
        QString quoted = DesktopEntry::text(QStringLiteral("/usr/bin/dorvane"));
        quoted.replace(QStringLiteral("Exec=/usr/bin/dorvane"), QStringLiteral("Exec=\"/usr/bin/dorvane\""));
        if (!withIcon)
            quoted.remove(QStringLiteral("Icon=dorvane\n"));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(quoted.toUtf8());
        written.close();
        ASSERT_TRUE(DesktopEntry::installIfMissing(applications, QStringLiteral("/usr/bin/dorvane")));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()), DesktopEntry::text(QStringLiteral("/usr/bin/dorvane")));
        written.close();
    }
}

TEST(DesktopEntry, registersTheSchemeUnlessTheUserChoseAHandler)
{
    const QByteArray ours = "x-scheme-handler/dorvane=dorvane.desktop\n";
    const struct {
        QByteArray before; // empty: no file
        QByteArray after;
    } cases[] = {
        {{}, "[Default Applications]\n" + ours},
        {"[Added Associations]\nx-scheme-handler/dorvane=other.desktop;\n",
         "[Added Associations]\nx-scheme-handler/dorvane=other.desktop;\n\n[Default Applications]\n" + ours},
        {"[Default Applications]\ntext/html=firefox.desktop\n[Added Associations]\n",
         "[Default Applications]\n" + ours + "text/html=firefox.desktop\n[Added Associations]\n"},
        {"[Default Applications]\nx-scheme-handler/dorvane=other.desktop\n",
         "[Default Applications]\nx-scheme-handler/dorvane=other.desktop\n"},
        {"[Default Applications]\ntext/html=firefox.desktop", "[Default Applications]\n" + ours + "text/html=firefox.desktop"},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString config = folder.filePath(QStringLiteral("config"));
        QFile list(config + QStringLiteral("/mimeapps.list"));
        if (!c.before.isEmpty()) {
            QDir().mkpath(config);
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write(c.before);
            list.close();
        }
        QString error;
        ASSERT_TRUE(DesktopEntry::registerScheme(config, &error)) << error.toStdString();
        ASSERT_TRUE(DesktopEntry::registerScheme(config, &error)) << error.toStdString(); // once only
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        EXPECT_EQ(list.readAll(), c.after) << c.before.toStdString();
    }
    // A list that is a link elsewhere is left alone.
    QTemporaryDir folder;
    QFile target(folder.filePath(QStringLiteral("elsewhere.list")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ASSERT_TRUE(QFile::link(target.fileName(), folder.filePath(QStringLiteral("mimeapps.list"))));
    EXPECT_TRUE(DesktopEntry::registerScheme(folder.path()));
    EXPECT_EQ(QFileInfo(target.fileName()).size(), 0);
}

TEST(DesktopEntry, namesTheIconItInstallsIntoTheUsersIconTheme)
{
    EXPECT_TRUE(DesktopEntry::text(QStringLiteral("/usr/bin/dorvane")).contains(QStringLiteral("\nIcon=dorvane\n")));
    EXPECT_TRUE(DesktopEntry::text(QStringLiteral("/usr/bin/dorvane"), true).contains(QStringLiteral("\nIcon=dorvane\n")));

    QTemporaryDir folder;
    const QString path = DesktopEntry::iconPath(folder.path());
    EXPECT_EQ(path, folder.filePath(QStringLiteral("icons/hicolor/scalable/apps/dorvane.svg")));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1 1\"/>";
    ASSERT_TRUE(DesktopEntry::installIcon(folder.path(), svg));
    QFile icon(path);
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), svg);
    icon.close();
    // A newer icon replaces the old one; nothing to install is an error.
    const QByteArray newer = svg + "\n";
    ASSERT_TRUE(DesktopEntry::installIcon(folder.path(), newer));
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_EQ(icon.readAll(), newer);
    QString error;
    EXPECT_FALSE(DesktopEntry::installIcon(folder.path(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
