// Typing into a text sticky of the real program on a private X server, then ending the program at
// once: by SIGTERM, and by "Hide All Stickies" before a SIGTERM. Every typed character is in the
// store when it is opened again. The test runs itself again inside xvfb-run and dbus-run-session;
// it skips where they or the window tools are missing.
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_TEXT_END_TO_END_INSIDE";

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

// The app's sticky windows as the window manager lists them.
QStringList stickyWindows()
{
    QStringList windows;
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+\S+\s?(.*)$)"));
    for (const QString& text : output(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(2).startsWith(QStringLiteral("Sticky: ")))
            windows << match.captured(1);
    }
    return windows;
}

void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

class Scenario {
public:
    Scenario()
    {
        data = home.filePath(QStringLiteral("data"));
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QDir().mkpath(data);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("HOME"), home.path());
    }

    // Starts the program and waits until its desk shows.
    ::testing::AssertionResult start()
    {
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        log.clear();
        app.start(QStringLiteral(DORVANE_EXECUTABLE), {});
        if (!app.waitForStarted(10000))
            return ::testing::AssertionFailure() << "did not start";
        if (!QTest::qWaitFor([&] { return readLog().contains(QStringLiteral("launched in")); }, 30000))
            return ::testing::AssertionFailure() << readLog().toStdString();
        // Every window of the desk is up once the list has not changed for a second.
        QElapsedTimer clock;
        clock.start();
        QStringList last;
        qint64 changedAt = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const QStringList now = stickyWindows();
                if (now != last) {
                    last = now;
                    changedAt = clock.elapsed();
                }
                return !now.isEmpty() && clock.elapsed() - changedAt > 1000;
            },
            30000);
        if (!settled)
            return ::testing::AssertionFailure() << "no sticky windows\n" << readLog().toStdString();
        return ::testing::AssertionSuccess();
    }

    // A new empty sticky by link, active and with the caret in its text; its window id.
    QString newStickyWithCaret()
    {
        const QStringList before = stickyWindows();
        QProcess link;
        link.setProcessEnvironment(environment);
        link.start(QStringLiteral(DORVANE_EXECUTABLE), {QStringLiteral("dorvane://new")});
        if (!link.waitForFinished(10000) || link.exitCode() != 0)
            return {};
        QString window;
        const bool appeared = QTest::qWaitFor(
            [&] {
                for (const QString& id : stickyWindows()) {
                    if (!before.contains(id))
                        window = id;
                }
                return !window.isEmpty();
            },
            20000);
        if (!appeared)
            return {};
        // The window manager may still be settling: activate until it names the sticky active.
        const auto active = [&] {
            xdotool({QStringLiteral("windowactivate"), window});
            return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong()
                   == window.toULongLong(nullptr, 16);
        };
        if (!QTest::qWaitFor(active, 20000))
            return {};
        // A click into the body below the bar (the window has a 36-pixel margin) puts the caret there.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("120"),
                 QStringLiteral("120"), QStringLiteral("click"), QStringLiteral("1")});
        return window;
    }

    ::testing::AssertionResult terminate()
    {
        app.terminate(); // SIGTERM
        if (!app.waitForFinished(20000))
            return ::testing::AssertionFailure() << "still running\n" << readLog().toStdString();
        if (app.exitStatus() != QProcess::NormalExit || app.exitCode() != 0)
            return ::testing::AssertionFailure() << "exit " << app.exitCode() << "\n" << readLog().toStdString();
        return ::testing::AssertionSuccess();
    }

    // The texts of every sticky, read from a copy of the store the program left.
    QStringList storedTexts()
    {
        QTemporaryDir alone;
        const QString folder = data + QStringLiteral("/dorvane");
        QFile::copy(folder + QStringLiteral("/Dorvane.sqlite"), alone.filePath(QStringLiteral("Dorvane.sqlite")));
        QString error;
        auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, alone.path()}, modelList(),
                                 storeSchemaVersion, &error);
        QStringList texts;
        if (!store)
            return {QStringLiteral("store: ") + error};
        for (const Sticky* sticky : store->mainContext().fetch<Sticky>())
            texts << sticky->plainText();
        return texts;
    }

    QString readLog()
    {
        log += QString::fromUtf8(app.readAll());
        return log;
    }

    QTemporaryDir home;
    QString data;
    QProcessEnvironment environment;
    QProcess app;
    QString log;
};

void runScenario()
{
    QProcess openbox;
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(openbox.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([] { return !output(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty(); }, 20000));

    Scenario scenario;
    // Typed, then SIGTERM: the write that waits for a pause in typing happens as the program quits.
    ASSERT_TRUE(scenario.start());
    QString window = scenario.newStickyWithCaret();
    ASSERT_FALSE(window.isEmpty()) << scenario.readLog().toStdString();
    const QString quitText = QStringLiteral("Keep every letter 12345");
    // xdotool waits its delay after the last key too, so the program has read every key when
    // SIGTERM comes, a few tens of milliseconds later: well within the pause before typing is written.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), quitText});
    ASSERT_TRUE(scenario.terminate());
    QStringList texts = scenario.storedTexts();
    EXPECT_TRUE(texts.contains(quitText)) << texts.join(QStringLiteral(" | ")).toStdString();

    // Typed, then "Hide All Stickies" (Ctrl+Alt+H) at once: written as the window goes.
    ASSERT_TRUE(scenario.start());
    window = scenario.newStickyWithCaret();
    ASSERT_FALSE(window.isEmpty()) << scenario.readLog().toStdString();
    const QString hiddenText = QStringLiteral("Hidden but kept 678");
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), hiddenText});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+h")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stickyWindows().isEmpty(); }, 20000)) << scenario.readLog().toStdString();
    ASSERT_TRUE(scenario.terminate());
    texts = scenario.storedTexts();
    EXPECT_TRUE(texts.contains(hiddenText)) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(quitText)) << texts.join(QStringLiteral(" | ")).toStdString();

    openbox.terminate();
    openbox.waitForFinished(5000);
}

TEST(TextEndToEnd, typingRightBeforeTheProgramOrTheWindowGoesIsKept)
{
    if (qEnvironmentVariableIsSet(kInside)) {
        runScenario();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString dbusRun = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfbRun.isEmpty() || dbusRun.isEmpty()
        || !haveTools({QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "xvfb-run, dbus-run-session, openbox, wmctrl and xdotool are needed";

    QProcess outer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    outer.setProcessEnvironment(environment);
    outer.setProcessChannelMode(QProcess::MergedChannels);
    outer.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -nolisten tcp"),
                          dbusRun, QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=TextEndToEnd.*")});
    ASSERT_TRUE(outer.waitForStarted(10000));
    const bool finished = outer.waitForFinished(170000);
    const std::string log = outer.readAll().toStdString();
    ASSERT_TRUE(finished) << log;
    EXPECT_EQ(outer.exitCode(), 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

} // namespace
