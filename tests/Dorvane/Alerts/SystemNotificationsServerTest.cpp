// System notifications against a real notification server: dunst on a private X server and a
// private D-Bus session from the shared real-desk harness, fresh for each test, so nothing of the
// user's desktop or session bus is touched. Skips when dunst, Xvfb or dbus-daemon are missing.
#include "FakeAlertServices.h"
#include "FakeModelServices.h"
#include "Model/ReminderOps.h"
#include "PrivateSessionBus.h"
#include "QtPrint.h"
#include "RealDesk.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Alerts/AlertCenter.h"
#include "DBusSystemNotifier.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Generous: the machine may be loaded by many tests at once.
constexpr int bound = 30000;

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Notifications stay until closed; the summary and body are shown as "%s\n%b", so the history's
// "message" is the markup the server renders. The context menu is a script that records the
// offered actions and picks the line the test put in the "pick" file.
const char* const kDunstConfig = R"([global]
    markup = full
    format = "%s\n%b"
    dmenu = %1
    show_indicators = no
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
)";

class Servers {
public:
    QString skipReason;
    QString address;
    QString display;

    bool start()
    {
        skipReason = RealDesk::missingTools(
            {QStringLiteral("dbus-daemon"), QStringLiteral("Xvfb"), QStringLiteral("dunst"), QStringLiteral("dunstctl")});
        if (!skipReason.isEmpty() || !m_dir.isValid())
            return false;
        m_dunst = QStandardPaths::findExecutable(QStringLiteral("dunst"));
        m_dunstctl = QStandardPaths::findExecutable(QStringLiteral("dunstctl"));

        m_bus = std::make_unique<PrivateSessionBus>();
        address = m_bus->address;
        display = m_x.start(bound);
        if (address.isEmpty() || display.isEmpty())
            return false;

        const QString menu = m_dir.filePath(QStringLiteral("menu.sh"));
        write(QStringLiteral("menu.sh"),
            QStringLiteral("#!/bin/sh\ncat > '%1.part'\nmv '%1.part' '%1'\ngrep -m1 -F -f '%2' '%1'\nexit 0\n")
                .arg(m_dir.filePath(QStringLiteral("menu.txt")), m_dir.filePath(QStringLiteral("pick"))));
        QFile::setPermissions(menu, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        write(QStringLiteral("pick"), QStringLiteral("nothing to pick\n"));
        write(QStringLiteral("dunstrc"), QString::fromUtf8(kDunstConfig).arg(menu));

        probe = m_bus->connect(QStringLiteral("probe"));
        return probe.isConnected();
    }

    ~Servers() { stopDunst(); }

    bool startDunst()
    {
        m_dunstProcess = std::make_unique<QProcess>();
        PrivateSessionBus::dieWithTest(*m_dunstProcess);
        m_dunstProcess->setProcessEnvironment(environment());
        m_dunstProcess->setProcessChannelMode(QProcess::MergedChannels);
        m_dunstProcess->start(m_dunst, {QStringLiteral("-config"), m_dir.filePath(QStringLiteral("dunstrc"))});
        return QTest::qWaitFor([&] { return serviceOwned(); }, bound);
    }

    bool stopDunst()
    {
        if (!m_dunstProcess)
            return true;
        m_dunstProcess->terminate();
        if (!m_dunstProcess->waitForFinished(bound))
            m_dunstProcess->kill();
        m_dunstProcess.reset();
        return QTest::qWaitFor([&] { return !serviceOwned(); }, bound);
    }

    bool serviceOwned() const { return probe.interface()->isServiceRegistered(kNotifications).value(); }

    QString ctl(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(m_dunstctl, arguments);
        if (!process.waitForFinished(bound))
            return {};
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    int displayed() const { return ctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt(); }

    // Opens the server's context menu; the script picks the first line holding `line`.
    QStringList pickFromMenu(const QString& line)
    {
        QFile::remove(m_dir.filePath(QStringLiteral("menu.txt")));
        write(QStringLiteral("pick"), line + u'\n');
        ctl({QStringLiteral("context")});
        QStringList offered;
        const bool read = QTest::qWaitFor(
            [&] {
                QFile file(m_dir.filePath(QStringLiteral("menu.txt")));
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                offered = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
                return !offered.isEmpty();
            },
            bound);
        return read ? offered : QStringList{};
    }

    // The closed notifications, newest first, as the server keeps them.
    QJsonArray history() const
    {
        const QJsonObject reply = QJsonDocument::fromJson(ctl({QStringLiteral("history")}).toUtf8()).object();
        return reply.value(QStringLiteral("data")).toArray().at(0).toArray();
    }

    QDBusConnection probe{QString()};

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("HOME"), m_dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        return environment;
    }
    void write(const QString& name, const QString& text)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QString m_dunst;
    QString m_dunstctl;
    std::unique_ptr<PrivateSessionBus> m_bus;
    RealDesk::Display m_x;
    std::unique_ptr<QProcess> m_dunstProcess;
};

// The text a server shows for the markup it renders: character data only, any element is a failure.
std::optional<QString> shownText(const QString& markup)
{
    QXmlStreamReader reader(QStringLiteral("<m>") + markup + QStringLiteral("</m>"));
    QString text;
    int elements = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            ++elements;
        else if (reader.isCharacters())
            text += reader.text();
    }
    if (reader.hasError() || elements != 1)
        return std::nullopt;
    return text;
}

// Whether the app's connection has handled everything `sender` sent it before now: a round trip
// to the app's connection, answered in order after the earlier messages.
bool settled(QDBusConnection sender, const QDBusConnection& app)
{
    const QDBusMessage ping = QDBusMessage::createMethodCall(app.baseService(), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QDBusPendingCallWatcher watcher(sender.asyncCall(ping, bound));
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, bound))
        return false;
    // The signal's delivery was queued before the answer's: one more turn handles both.
    QCoreApplication::processEvents();
    return !watcher.isError();
}

class SystemNotificationsServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!servers.start()) {
            if (!servers.skipReason.isEmpty())
                GTEST_SKIP() << servers.skipReason.toStdString();
            FAIL() << "the private bus or X server did not start";
        }
        app = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(servers.address, QStringLiteral("app-%1").arg(quintptr(this))));
        ASSERT_TRUE(app->isConnected());
        notifier = std::make_unique<DBusSystemNotifier>(*app);
        notifier->setInFront([] { return false; });
        centre = std::make_unique<AlertCenter>(AlertCenter::Services{notifier.get(), nullptr, nullptr});
        model.setNotificationPanel(&panel);
    }
    void TearDown() override
    {
        model.setNotificationPanel(nullptr);
        centre.reset();
        notifier.reset();
        if (app)
            QDBusConnection::disconnectFromBus(app->name());
    }

    Sticky* addReminder(const QString& title, const QDateTime& due)
    {
        Sticky* sticky = nullptr;
        model.withoutUndo([&] {
            sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(title);
        });
        model.reload();
        model.reminderOps().setReminder(*sticky, due, AlertLevel::banner);
        return sticky;
    }

    Servers servers;
    QTemporaryDir folder;
    ModelHarness harness{folder.path(), TestTime::calendar("UTC")};
    AppModel& model = harness.model;
    RecordingNotificationPanel panel;
    std::unique_ptr<QDBusConnection> app;
    std::unique_ptr<DBusSystemNotifier> notifier;
    std::unique_ptr<AlertCenter> centre;
};

TEST_F(SystemNotificationsServer, aDueReminderShowsItsButtonsAndOnlyTheServersDoneFinishesIt)
{
    ASSERT_TRUE(servers.startDunst());
    centre->start(model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre->authorized() == true; }, bound));

    const QDateTime due = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3, Qt::UTC);
    Sticky* sticky = addReminder(QStringLiteral("Call dentist"), due);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->pendingIdentifiers().size() == 1; }, bound));
    // Not shown before its time (only checked while the answer came in time to tell).
    const int early = servers.displayed();
    if (QDateTime::currentDateTimeUtc() < due) {
        EXPECT_EQ(early, 0);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return servers.displayed() == 1; }, bound));
    EXPECT_GE(QDateTime::currentDateTimeUtc(), due);

    // Another connection answers in the service's name, for every id the service may have given.
    QDBusConnection spoofer = QDBusConnection::connectToBus(servers.address, QStringLiteral("spoof-%1").arg(quintptr(this)));
    ASSERT_TRUE(spoofer.isConnected());
    for (uint id = 0; id < 16; ++id) {
        QDBusMessage broadcast = QDBusMessage::createSignal(kPath, kNotifications, QStringLiteral("ActionInvoked"));
        broadcast << id << QStringLiteral("DONE");
        spoofer.send(broadcast);
        QDBusMessage targeted = QDBusMessage::createTargetedSignal(app->baseService(), kPath, kNotifications,
            QStringLiteral("ActionInvoked"));
        targeted << id << QStringLiteral("DONE");
        spoofer.send(targeted);
    }
    ASSERT_TRUE(settled(spoofer, *app));
    EXPECT_EQ(sticky->due(), due);
    QDBusConnection::disconnectFromBus(spoofer.name());

    // The server offers the buttons in order and sends "Done" when it is picked.
    const QStringList offered = servers.pickFromMenu(QStringLiteral("#Done (Call dentist) ["));
    QStringList titles;
    for (const QString& line : offered) {
        if (line.contains(QStringLiteral("(Call dentist)")) && !line.startsWith(QStringLiteral("# (")))
            titles << line.section(QStringLiteral(" (Call dentist)"), 0, 0).mid(1);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Snooze 10 min"), QStringLiteral("Snooze 1 hour"), QStringLiteral("Done")}))
        << offered.join(u'\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sticky->due(); }, bound)) << offered.join(u'\n').toStdString();
    EXPECT_EQ(harness.toasts.shown.last().text, QStringLiteral("Done · reminder cleared"));
    EXPECT_TRUE(panel.calls.contains(QStringLiteral("remove:") + NotificationPanelService::reminderKey(sticky->uuid())));
    // The answer went into the store.
    model.saveNow();
    EXPECT_FALSE(model.context().hasChanges());
}

TEST_F(SystemNotificationsServer, markupInTitlesAndBodiesShowsLiterally)
{
    ASSERT_TRUE(servers.startDunst());
    notifier->setCategories(AlertCenter::notificationCategories());
    const QString literal = QStringLiteral("<b>&amp; & \"quotes\"");
    SystemNotifier::Request request;
    request.identifier = QStringLiteral("markup");
    request.title = QStringLiteral("Buy <i>milk</i> & eggs");
    request.subtitle = literal;
    request.category = QStringLiteral("REMINDER");
    request.at = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    bool added = false;
    notifier->add(request, [&](bool ok) { added = ok; });
    ASSERT_TRUE(added);
    ASSERT_TRUE(QTest::qWaitFor([&] { return servers.displayed() == 1; }, bound));

    servers.ctl({QStringLiteral("close")});
    QJsonArray history;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(history = servers.history()).isEmpty(); }, bound));
    const QString message = history.at(0).toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("data")).toString();
    EXPECT_EQ(shownText(message), request.title + u'\n' + literal) << message.toStdString();
}

TEST_F(SystemNotificationsServer, withoutAServiceNothingBlocksAndItsReturnIsFollowed)
{
    // No service: the permission is undecided, in-app alerts still ring, and nothing waits.
    centre->start(model);
    std::optional<std::optional<bool>> state;
    centre->authorizationState([&](std::optional<bool> value) { state = value; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.has_value(); }, bound));
    EXPECT_EQ(*state, std::nullopt);
    // The centre asks on its own at start; its answer may come after the one asked for here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre->authorized().has_value(); }, bound));
    EXPECT_EQ(centre->authorized(), false);

    const QDateTime due = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3600, Qt::UTC);
    Sticky* later = addReminder(QStringLiteral("Later"), due);
    Sticky* now = addReminder(QStringLiteral("Now"), QDateTime::currentDateTimeUtc().addSecs(-1));
    QElapsedTimer ticking;
    ticking.start();
    centre->tick(QDateTime::currentDateTimeUtc());
    EXPECT_LT(ticking.elapsed(), 1000);
    EXPECT_TRUE(panel.calls.contains(QStringLiteral("due:") + NotificationPanelService::uuidText(now->uuid())));
    EXPECT_TRUE(notifier->pendingIdentifiers().isEmpty());

    // The service starts: the permission is read again and the pending set rebuilt.
    ASSERT_TRUE(servers.startDunst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre->authorized() == true; }, bound));
    const QString laterID = NotificationPanelService::uuidText(later->uuid()) + u':' + QString::number(due.toSecsSinceEpoch());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->pendingIdentifiers() == QStringList{laterID}; }, bound));

    // It goes away and comes back: followed both times.
    ASSERT_TRUE(servers.stopDunst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre->authorized() == false; }, bound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->pendingIdentifiers().isEmpty(); }, bound));
    ASSERT_TRUE(servers.startDunst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->pendingIdentifiers() == QStringList{laterID}; }, bound));

    // And it shows what comes due, and withdraws it when the reminder goes.
    Sticky* soon = addReminder(QStringLiteral("Soon"),
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 3, Qt::UTC));
    ASSERT_TRUE(QTest::qWaitFor([&] { return servers.displayed() == 1; }, bound));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::optional<QList<SystemNotifier::Delivered>> delivered;
            notifier->deliveredNotifications([&](QList<SystemNotifier::Delivered> all) { delivered = all; });
            return delivered && delivered->size() == 1;
        },
        bound));
    model.reminderOps().removeReminder(*soon);
    ASSERT_TRUE(QTest::qWaitFor([&] { return servers.displayed() == 0; }, bound));
}

} // namespace
