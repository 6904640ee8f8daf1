// The real program on a private X server with a window manager: two stickies ring, the "alerts"
// hot key gives the alert panel the keyboard, Escape hands it back, Return finishes one reminder
// and "1" snoozes the other, and Ctrl+Z in a sticky takes each change back. The stickies are read
// from a copy of the running app's store.
// The test runs itself again inside xvfb-run and dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_ALERT_PANEL_END_TO_END_INSIDE";
const char* const kGrabTo = "DORVANE_ALERT_PANEL_END_TO_END_GRAB";

QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool haveTools(const QStringList& tools)
{
    return std::all_of(tools.cbegin(), tools.cend(),
                       [](const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); });
}

void key(const QString& keys)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

qulonglong activeWindow()
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

// The first window whose title matches, as a number; 0 when there is none.
qulonglong windowNamed(const QString& pattern)
{
    const QStringList ids = output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), pattern})
                                .split(u'\n', Qt::SkipEmptyParts);
    return ids.isEmpty() ? 0 : ids.first().toULongLong();
}

bool viewable(qulonglong window)
{
    return output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})
        .contains(QStringLiteral("Map State: IsViewable"));
}

struct Due {
    bool found = false;
    std::optional<QDateTime> due;
};

// The due times of two stickies as the running app has saved them, read from a copy of its files.
std::pair<Due, Due> savedDue(const QString& folder, const QUuid& first, const QUuid& second)
{
    QTemporaryDir copy;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString name = QStringLiteral("Dorvane.sqlite") + QLatin1String(suffix);
        QFile::copy(folder + u'/' + name, copy.filePath(name));
    }
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, copy.path()}, modelList(),
                             storeSchemaVersion, &error);
    std::pair<Due, Due> result;
    if (!store)
        return result;
    for (Sticky* sticky : store->mainContext().fetch<Sticky>()) {
        if (sticky->uuid() == first)
            result.first = Due{true, sticky->due()};
        if (sticky->uuid() == second)
            result.second = Due{true, sticky->due()};
    }
    return result;
}

void runScenario()
{
    if (!haveTools({QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"), QStringLiteral("wmctrl")}))
        GTEST_SKIP() << "openbox, xdotool, xwininfo and wmctrl are needed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString data = home.filePath(QStringLiteral("data"));
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    const QString folder = data + QStringLiteral("/dorvane");
    QDir().mkpath(folder);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The hot key, as the settings window records it.
    {
        QSettings settings(config + QStringLiteral("/dorvane/dorvane.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("hotKeys/alerts"), QStringLiteral("Ctrl+Alt+J"));
    }
    // Two reminders that stay until acted on, ringing a little after the app is up.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const QDateTime alphaDue = start.addSecs(14);
    const QDateTime bravoDue = start.addSecs(16);
    QUuid alpha;
    QUuid bravo;
    {
        std::unique_ptr<Store> store = makeContainer(false, folder);
        ASSERT_TRUE(store);
        for (auto [text, due, id] : {std::tuple{"Alpha", alphaDue, &alpha}, std::tuple{"Bravo", bravoDue, &bravo}}) {
            auto* sticky = store->mainContext().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sticky->setPlainText(QString::fromLatin1(text));
            sticky->setDue(due);
            sticky->setLevelRaw(rawValue(AlertLevel::stays));
            *id = sticky->uuid();
        }
        QString error;
        ASSERT_TRUE(store->mainContext().save(&error)) << error.toStdString();
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home.path());

    QProcess openbox;
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(openbox.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !output(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty(); }, 20000));

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::MergedChannels);
    QString log;
    const auto read = [&] {
        log += QString::fromUtf8(app.readAll());
        return log;
    };
    app.start(QStringLiteral(DORVANE_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const QString ring = QStringLiteral("alert due(") + bravo.toString(QUuid::WithoutBraces).toUpper() + u')';
    ASSERT_TRUE(QTest::qWaitFor([&] { return read().contains(ring); }, 60000)) << read().toStdString();

    // A sticky has the keyboard, as when the user works in it.
    qulonglong sticky = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sticky = windowNamed(QStringLiteral("^Sticky: "));
            if (!sticky)
                return false;
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(sticky)});
            return activeWindow() == sticky;
        },
        20000))
        << read().toStdString();
    const qulonglong panel = windowNamed(QStringLiteral("^Alerts$"));
    ASSERT_NE(panel, 0u) << read().toStdString();
    EXPECT_TRUE(viewable(panel));
    EXPECT_EQ(activeWindow(), sticky) << "cards arriving never take the keyboard";
    // A picture of the screen with the cards, for a look.
    const auto grab = [](const QString& name) {
        QProcess grabber;
        QProcessEnvironment grabEnvironment = QProcessEnvironment::systemEnvironment();
        grabEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        grabEnvironment.insert(QString::fromLatin1(kGrabTo), QDir::current().filePath(QStringLiteral("grabs/") + name));
        grabber.setProcessEnvironment(grabEnvironment);
        grabber.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AlertPanelEndToEndGrab.*")});
        grabber.waitForFinished(20000);
    };
    grab(QStringLiteral("alert-panel-screen.png"));

    // The hot key gives the panel the keyboard; Escape gives it back and leaves the cards up.
    key(QStringLiteral("ctrl+alt+j"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == panel; }, 10000)) << read().toStdString();
    key(QStringLiteral("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == sticky; }, 10000)) << read().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewable(panel); }, 10000));

    // Return finishes the newest (Bravo); "1" snoozes the next (Alpha) by ten minutes. With no card
    // left the panel goes and the keyboard is back in the sticky.
    key(QStringLiteral("ctrl+alt+j"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == panel; }, 10000)) << read().toStdString();
    grab(QStringLiteral("alert-panel-keyboard.png"));
    key(QStringLiteral("Return"));
    key(QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewable(panel); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return activeWindow() == sticky; }, 10000)) << read().toStdString();
    std::pair<Due, Due> saved;
    const QDateTime snoozed = QDateTime::currentDateTimeUtc().addSecs(600);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            saved = savedDue(folder, alpha, bravo);
            return saved.first.due && std::abs(saved.first.due->secsTo(snoozed)) < 30 && saved.second.found && !saved.second.due;
        },
        10000))
        << "alpha " << saved.first.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString() << " bravo "
        << saved.second.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString();

    // Undo takes back the snooze, then the finished reminder.
    key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            saved = savedDue(folder, alpha, bravo);
            return saved.first.due && saved.first.due->secsTo(alphaDue) == 0 && !saved.second.due;
        },
        10000))
        << "alpha " << saved.first.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString();
    key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            saved = savedDue(folder, alpha, bravo);
            return saved.second.due && saved.second.due->secsTo(bravoDue) == 0;
        },
        10000))
        << "bravo " << saved.second.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString();

    app.terminate();
    ASSERT_TRUE(app.waitForFinished(15000)) << read().toStdString();
    EXPECT_EQ(app.exitCode(), 0) << read().toStdString();
    openbox.terminate();
    openbox.waitForFinished(5000);
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(AlertPanelEndToEndGrab, screen)
{
    if (!qEnvironmentVariableIsSet(kGrabTo))
        GTEST_SKIP() << "only inside the end-to-end scenario";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QString path = qEnvironmentVariable(kGrabTo);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(screen->grabWindow(0).save(path));
}

TEST(AlertPanelEndToEnd, cardsAreDrivenFromTheHotKeyAndTheirChangesUndo)
{
    if (qEnvironmentVariableIsSet(kInside)) {
        runScenario();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString dbusRun = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfbRun.isEmpty() || dbusRun.isEmpty())
        GTEST_SKIP() << "xvfb-run and dbus-run-session are needed";

    QProcess outer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    outer.setProcessEnvironment(environment);
    outer.setProcessChannelMode(QProcess::MergedChannels);
    outer.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                          dbusRun, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=AlertPanelEndToEnd.*:-AlertPanelEndToEndGrab.*")});
    ASSERT_TRUE(outer.waitForStarted(10000));
    const bool finished = outer.waitForFinished(220000);
    const std::string text = outer.readAll().toStdString();
    ASSERT_TRUE(finished) << text;
    EXPECT_EQ(outer.exitCode(), 0) << text;
    EXPECT_TRUE(text.find("[  PASSED  ] 1 test") != std::string::npos || text.find("[  SKIPPED ] 1 test") != std::string::npos)
        << text;
}

} // namespace
