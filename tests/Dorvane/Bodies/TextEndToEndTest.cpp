// Typing into a text sticky of the real program on a private X server, then ending the program at
// once: by SIGTERM, and by "Hide All Stickies" before a SIGTERM. Every typed character is in the
// store when it is opened again. The test runs itself again on a private X server (Xvfb) inside dbus-run-session;
// it skips where they or the window tools are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kInside = "DORVANE_TEXT_END_TO_END_INSIDE";

// The app's sticky windows as the window manager lists them.
QStringList stickyWindows()
{
    QStringList windows = RealDesk::windows({QStringLiteral("Sticky: ")}).keys();
    windows.sort();
    return windows;
}

class Scenario {
public:
    // Starts the program and waits until its desk shows.
    ::testing::AssertionResult start()
    {
        if (!app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment))
            return ::testing::AssertionFailure() << "did not start";
        if (!app.waitForLaunch())
            return ::testing::AssertionFailure() << app.text();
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
        link.setProcessEnvironment(home.environment);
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
        if (!RealDesk::activate(window))
            return {};
        // A click into the body below the bar (the window has a 36-pixel margin) puts the caret there.
        RealDesk::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("120"),
                 QStringLiteral("120"), QStringLiteral("click"), QStringLiteral("1")});
        return window;
    }

    ::testing::AssertionResult terminate() { return app.quit(); }

    // The texts of every sticky, read from a copy of the store the program left.
    QStringList storedTexts()
    {
        QTemporaryDir alone;
        const QString folder = home.store();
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

    QString readLog() { return app.read(); }

    RealDesk::Home home;
    RealDesk::App app;
};

void runScenario()
{
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();

    Scenario scenario;
    // Typed, then SIGTERM: the write that waits for a pause in typing happens as the program quits.
    ASSERT_TRUE(scenario.start());
    QString window = scenario.newStickyWithCaret();
    ASSERT_FALSE(window.isEmpty()) << scenario.readLog().toStdString();
    const QString quitText = QStringLiteral("Keep every letter 12345");
    // xdotool waits its delay after the last key too, so the program has read every key when
    // SIGTERM comes, a few tens of milliseconds later: well within the pause before typing is written.
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), quitText});
    ASSERT_TRUE(scenario.terminate());
    QStringList texts = scenario.storedTexts();
    EXPECT_TRUE(texts.contains(quitText)) << texts.join(QStringLiteral(" | ")).toStdString();

    // Typed, then "Hide All Stickies" (Ctrl+Alt+H) at once: written as the window goes.
    ASSERT_TRUE(scenario.start());
    window = scenario.newStickyWithCaret();
    ASSERT_FALSE(window.isEmpty()) << scenario.readLog().toStdString();
    const QString hiddenText = QStringLiteral("Hidden but kept 678");
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), hiddenText});
    RealDesk::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+h")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return stickyWindows().isEmpty(); }, 20000)) << scenario.readLog().toStdString();
    ASSERT_TRUE(scenario.terminate());
    texts = scenario.storedTexts();
    EXPECT_TRUE(texts.contains(hiddenText)) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(quitText)) << texts.join(QStringLiteral(" | ")).toStdString();
}

TEST(TextEndToEnd, typingRightBeforeTheProgramOrTheWindowGoesIsKept)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("TextEndToEnd.*"), 170000, {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}});
}

} // namespace
