// The freedesktop backend against a notification service played by the test on a private bus:
// what Notify is sent for the service's capabilities, which answers count, and the waiting set.
#include "DBusSystemNotifier.h"
#include "PrivateSessionBus.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Runs DBusSystemNotifier between two ends the tests control: requests go in through its own
// methods, and Service logs what arrives on the bus. The fixture's showNow returns once the
// service has the notification and the notifier lists it as delivered; signal sends an answer back
// and returns once the app has handled it. Service numbers notifications by counting Notify calls,
// which lets tests write ids such as 1 or 3 outright. The last test uses a separate server program
// that the bus launches, and reads its record file instead.
constexpr int bound = PrivateSessionBus::bound;
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The service's side: answers GetCapabilities with what the test sets and records Notify and
// CloseNotification.
class Service : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // What one Notify call carried, apart from the application name and the expiry time, which are
    // dropped.
    struct Shown {
        uint replaces = 0;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        bool operator==(const Shown&) const = default;
    };

    // Has to be set before a request is added. The table test changes it between rows and expects
    // the next notification to follow the new list.
    QStringList capabilities;
    // A replacement is appended like a new notification, so the size counts calls, not what is on
    // the screen.
    QList<Shown> shown;
    QList<uint> closed;

public Q_SLOTS:
    // ExportAllSlots publishes the slots under their C++ names, so these must stay spelled as the
    // D-Bus methods are.
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint replaces, const QString& icon, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap& hints, int)
    {
        shown << Shown{replaces, icon, summary, body, actions, hints};
        // A replacement keeps its id, and a new notification takes the number of calls so far. The
        // first call returns 1; a second that replaces 1 returns 1 again, although two are logged
        // by then.
        return replaces ? replaces : uint(shown.size());
    }
    // Only records the id and sends no NotificationClosed back, so the notifier has to drop its
    // own entry without waiting for one.
    void CloseNotification(uint id) { closed << id; }
};

class SystemNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon is needed";
        server = bus.connect(QStringLiteral("service"));
        // The object is exported before the name is claimed, and the notifier is made last, so it
        // finds a complete service.
        ASSERT_TRUE(server.registerObject(kPath, &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService(kInterface));
        app = bus.connect(QStringLiteral("app"));
        notifier = std::make_unique<DBusSystemNotifier>(app);
        // Asked through a callback, so a test can change `front` between two requests.
        notifier->setInFront([this] { return front; });
        // One category with two buttons, each an id and a label, and the sentence that goes into
        // the body when the service cannot show buttons.
        notifier->setCategories({{QStringLiteral("REMINDER"),
            {{QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10 min")}, {QStringLiteral("DONE"), QStringLiteral("Done")}},
            QStringLiteral("Snooze it in the app.")}});
    }
    // Also runs after a skipped SetUp, when the pointer is still null, which reset() accepts.
    // Otherwise it ends the notifier while the service and the connections still exist.
    void TearDown() override { notifier.reset(); }

    // Adds a request due now and waits until the service has shown it.
    void showNow(const QString& identifier, const QString& subtitle, bool sound = true)
    {
        // The payload carries the identifier, so a test can tell from an answer which request it
        // belongs to.
        SystemNotifier::Request request{identifier, QStringLiteral("Call <i>dentist</i>"), subtitle,
            QStringLiteral("THREAD"), QStringLiteral("REMINDER"), sound, {{QStringLiteral("sticky"), identifier}},
            QDateTime::currentDateTimeUtc()};
        // Counting from the current size makes the wait work for replacements too, since they also
        // add an entry.
        const qsizetype before = service.shown.size();
        notifier->add(request, [](bool) {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown.size() == before + 1; }, bound));
        // The id is kept once the reply has been read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return delivered().contains(identifier); }, bound));
    }

    // Depends on deliveredNotifications calling back before it returns: the list is a local that
    // the lambda fills by reference.
    QStringList delivered()
    {
        QStringList identifiers;
        notifier->deliveredNotifications([&](QList<SystemNotifier::Delivered> all) {
            for (const SystemNotifier::Delivered& d : all)
                identifiers << d.identifier;
        });
        return identifiers;
    }

    // Sends a service signal from any connection, which lets a test pose as a stranger. On return
    // the app has handled or ignored it, so callers can check at once that nothing happened.
    void signal(QDBusConnection from, const QString& member, const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(kPath, kInterface, member);
        message.setArguments(arguments);
        from.send(message);
        // A round trip to the app's connection: it has read the signal by the time it answers.
        QDBusMessage ping = QDBusMessage::createMethodCall(app.baseService(), QStringLiteral("/"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        // The bus keeps the order of messages from one sender to one receiver, so the ping cannot
        // overtake the signal.
        QDBusPendingCallWatcher watcher(from.asyncCall(ping, bound));
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.isFinished(); }, bound));
        // Having read the signal is not yet having delivered it: slot calls may still be queued in
        // this thread.
        QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last, after the connections made from it.
    PrivateSessionBus bus;
    Service service;
    QDBusConnection server{QString()};
    QDBusConnection app{QString()};
    std::unique_ptr<DBusSystemNotifier> notifier;
    bool front = false;
};

TEST_F(SystemNotifierTest, theServicesCapabilitiesShapeButtonsBodyAndSound)
{
    // The first three values after the name are the input, the rest is what Notify must carry.
    // With body-markup, "Now <b>&" arrives as "Now &lt;b&gt;&amp;", otherwise as it is. Without
    // actions, the category's sentence follows on a new line. An app in front lowers the urgency
    // from 1 to 0 and silences a request that asked for sound.
    const struct {
        const char* name;
        QStringList capabilities;
        bool front;
        bool sound;
        // A flat list of id and label pairs. The "default" id with an empty label stands for a
        // click on the notification itself.
        QStringList actions;
        const char* body;
        uchar urgency;
        bool silent;
    } table[] = {
        {"buttons and markup", {QStringLiteral("actions"), QStringLiteral("body-markup")}, false, true,
            {QStringLiteral("default"), QString(), QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10 min"),
                QStringLiteral("DONE"), QStringLiteral("Done")},
            "Now &lt;b&gt;&amp;", 1, false},
        {"no buttons, plain body", {QStringLiteral("body")}, false, true, {}, "Now <b>&\nSnooze it in the app.", 1, false},
        {"chime off", {QStringLiteral("actions")}, false, false,
            {QStringLiteral("default"), QString(), QStringLiteral("SNOOZE_10"), QStringLiteral("Snooze 10 min"),
                QStringLiteral("DONE"), QStringLiteral("Done")},
            "Now <b>&", 1, true},
        {"app in front: list only", {QStringLiteral("body-markup")}, true, true, {},
            "Now &lt;b&gt;&amp;\nSnooze it in the app.", 0, true},
    };
    int row = 0;
    for (const auto& c : table) {
        service.capabilities = c.capabilities;
        front = c.front;
        // Each row needs an identifier of its own, id0 to id3; a repeated one would replace the
        // notification of the row before.
        showNow(QStringLiteral("id%1").arg(row++), QStringLiteral("Now <b>&"), c.sound);
        const Service::Shown& shown = service.shown.last();
        // The title is expected unescaped in each row, even where the body is escaped for markup.
        EXPECT_EQ(shown.summary, QStringLiteral("Call <i>dentist</i>")) << c.name;
        EXPECT_EQ(shown.icon, QStringLiteral("dorvane")) << c.name;
        EXPECT_EQ(shown.actions, c.actions) << c.name;
        EXPECT_EQ(shown.body, QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).value<uchar>(), c.urgency) << c.name;
        // Only the presence of the hint is compared. It is expected when the request has no sound
        // or the app is in front.
        EXPECT_EQ(shown.hints.contains(QStringLiteral("suppress-sound")), c.silent) << c.name;
        EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")), QStringLiteral("dorvane")) << c.name;
        EXPECT_EQ(shown.hints.value(QStringLiteral("category")), QStringLiteral("x-dorvane.reminder")) << c.name;
    }
}

TEST_F(SystemNotifierTest, onlyTheShowingServiceAnswersForItsOwnIds)
{
    service.capabilities = {QStringLiteral("actions")};
    // A gets id 1 and B id 2, the numbers used in the signals below.
    showNow(QStringLiteral("A"), QStringLiteral("Now"));
    showNow(QStringLiteral("B"), QStringLiteral("Now"));
    QSignalSpy answers(notifier.get(), &SystemNotifier::responded);

    // Another connection, and the service itself for an id it never gave: nothing.
    QDBusConnection other = bus.connect(QStringLiteral("other"));
    // Id and action are both valid here, so the sender is the only reason to ignore the signal.
    signal(other, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("DONE")});
    signal(other, QStringLiteral("NotificationClosed"), {1u, 2u});
    signal(server, QStringLiteral("ActionInvoked"), {99u, QStringLiteral("DONE")});
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(delivered().size(), 2);

    // The service, for its own id: answered once, and the notification is closed.
    signal(server, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("DONE")});
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0).at(0), QStringLiteral("DONE"));
    // The payload names A, which shows that id 1 was traced back to the right request.
    EXPECT_EQ(answers.at(0).at(1).toMap(), (QVariantMap{{QStringLiteral("sticky"), QStringLiteral("A")}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.closed == QList<uint>{1}; }, bound));
    // The same answer again: id 1 was forgotten with the first one, so nothing more is emitted.
    signal(server, QStringLiteral("ActionInvoked"), {1u, QStringLiteral("DONE")});
    EXPECT_EQ(answers.size(), 1);

    // Closed by the service: no longer delivered. Withdrawn by the app: closed on the service.
    signal(server, QStringLiteral("NotificationClosed"), {2u, 2u});
    // A left the list when it was answered and B when the service closed it, so neither remains.
    EXPECT_TRUE(delivered().isEmpty());
    showNow(QStringLiteral("C"), QStringLiteral("Now"));
    notifier->removeDelivered({QStringLiteral("C")});
    // The two closings are A's and C's. B is not among them, because the service had closed it
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.closed.size() == 2; }, bound));
    // C was the third Notify call, hence id 3.
    EXPECT_EQ(service.closed.last(), 3u);
    EXPECT_TRUE(delivered().isEmpty());
}

TEST_F(SystemNotifierTest, theSameIdentifierReplacesWhatWaitsAndWhatIsShown)
{
    service.capabilities = {QStringLiteral("actions")};
    // An hour ahead, so nothing added with this time comes due while the test runs.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    auto request = [](const QString& identifier, const QDateTime& at, const QString& title) {
        return SystemNotifier::Request{identifier, title, {}, {}, QStringLiteral("REMINDER"), true, {}, at};
    };
    notifier->add(request(QStringLiteral("late"), later.addSecs(60), QStringLiteral("1")), [](bool) {});
    notifier->add(request(QStringLiteral("early"), later, QStringLiteral("2")), [](bool) {});
    notifier->add(request(QStringLiteral("late"), later.addSecs(30), QStringLiteral("3")), [](bool) {});
    // Sorted by due time, not by order of adding: "early" is due at 3600 s and "late", moved from
    // 3660 s to 3630 s, comes after it. It is listed once because the second request took the
    // place of the first.
    EXPECT_EQ(notifier->pendingIdentifiers(), (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
    bool refused = true;
    notifier->add(request(QStringLiteral("bad"), QDateTime(), QStringLiteral("4")), [&](bool added) { refused = !added; });
    EXPECT_TRUE(refused);
    notifier->removeAllPending();
    EXPECT_TRUE(notifier->pendingIdentifiers().isEmpty());

    showNow(QStringLiteral("X"), QStringLiteral("first"));
    showNow(QStringLiteral("X"), QStringLiteral("second"));
    // The first X got id 1, and the second must name that id so that the service updates it in
    // place.
    EXPECT_EQ(service.shown.last().replaces, 1u);
    EXPECT_EQ(delivered(), QStringList{QStringLiteral("X")});
}

TEST_F(SystemNotifierTest, permissionFollowsTheService)
{
    auto status = [&] {
        // Empty until the callback has run, which keeps a missing answer apart from each real
        // status.
        std::optional<SystemNotifier::Authorization> answer;
        notifier->authorizationStatus([&](SystemNotifier::Authorization a) { answer = a; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, bound));
        return answer.value_or(SystemNotifier::Authorization::denied);
    };
    EXPECT_EQ(status(), SystemNotifier::Authorization::authorized);

    // Set up before the name is dropped, so the change cannot slip past it.
    QSignalSpy changed(notifier.get(), &SystemNotifier::authorizationChanged);
    ASSERT_TRUE(server.unregisterService(kInterface));
    ASSERT_TRUE(changed.wait(bound));
    EXPECT_EQ(status(), SystemNotifier::Authorization::notDetermined);
    // Starts as true, so the false expected below can only come from the callback; `answered`
    // tells when it has run.
    bool granted = true;
    bool answered = false;
    notifier->requestAuthorization([&](bool g) {
        granted = g;
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, bound));
    EXPECT_FALSE(granted);
    // The user has been told: denied, until a server appears.
    EXPECT_EQ(status(), SystemNotifier::Authorization::denied);

    ASSERT_TRUE(server.registerService(kInterface));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 2; }, bound));
    EXPECT_EQ(status(), SystemNotifier::Authorization::authorized);
    ASSERT_TRUE(server.unregisterService(kInterface));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() >= 3; }, bound));
    // Back to notDetermined rather than denied: the earlier refusal was forgotten when the service
    // came back.
    EXPECT_EQ(status(), SystemNotifier::Authorization::notDetermined);
}

// The bus starts this server on demand; it records each notification's summary in `record`.
struct StartableServer {
    // The order of the members matters: the record path needs the directory, and the bus needs the
    // path. In reverse, the bus goes before the directory is removed.
    QTemporaryDir dir;
    QString record = dir.filePath(QStringLiteral("shown"));
    // Gives the bus a service name and the command line that starts it, with the record file as
    // the program's argument.
    PrivateSessionBus bus{{{kInterface, QStringLiteral(DORVANE_NOTIFICATION_SERVER " ") + record}}};

    // Until the server has written something the file may not exist, which reads as an empty list.
    // Skipping empty parts drops the one after a final line break.
    QStringList shown() const
    {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }
    // Lists the names now on the bus, which starts nothing; a call to the service itself could
    // launch it and spoil the check.
    bool running(QDBusConnection probe) const
    {
        const QDBusReply<QStringList> names = probe.interface()->call(QStringLiteral("ListNames"));
        return names.isValid() && names.value().contains(kInterface);
    }
};

SystemNotifier::Authorization statusOf(DBusSystemNotifier& notifier)
{
    std::optional<SystemNotifier::Authorization> answer;
    notifier.authorizationStatus([&](SystemNotifier::Authorization a) { answer = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, bound));
    return answer.value_or(SystemNotifier::Authorization::denied);
}

SystemNotifier::Request dueNow(const QString& title)
{
    // The title serves as identifier too, and the request has no category and no sound.
    return {title, title, {}, {}, {}, false, {}, QDateTime::currentDateTimeUtc()};
}

TEST(SystemNotifierStart, theBusStartsTheServerOnDemandExceptForATestRun)
{
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "the app" : "a test run");
        // A new bus and record file for each round, so a server started in the first cannot be
        // seen in the second.
        StartableServer server;
        if (!server.bus.running())
            GTEST_SKIP() << "dbus-daemon is needed";
        QDBusConnection probe = server.bus.connect(QStringLiteral("probe"));
        DBusSystemNotifier notifier(server.bus.connect(QStringLiteral("app")));
        // Set before the first question, so that no call goes out under the other setting.
        notifier.setStartsServer(starts);
        // Not running yet, but startable: notifications are on.
        EXPECT_EQ(statusOf(notifier),
            starts ? SystemNotifier::Authorization::authorized : SystemNotifier::Authorization::notDetermined);
        // Asking for the status must not launch the server, even where launching is allowed.
        EXPECT_FALSE(server.running(probe));

        notifier.add(dueNow(QStringLiteral("Call the bank")), [](bool) {});
        if (starts) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.shown() == QStringList{QStringLiteral("Call the bank")}; }, bound));
            EXPECT_TRUE(server.running(probe));
            continue;
        }
        // The request has to leave the waiting set even though nothing can show it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.pendingIdentifiers().isEmpty(); }, bound));
        // The show's capabilities question has had its answer (an error) by the time a later call returns.
        statusOf(notifier);
        EXPECT_FALSE(server.running(probe));
        EXPECT_TRUE(server.shown().isEmpty());
    }
}

} // namespace

#include "SystemNotifierTest.moc"
