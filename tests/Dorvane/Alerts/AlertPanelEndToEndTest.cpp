// The real program on a private X server with a window manager: two stickies ring, the "alerts"
// hot key gives the alert panel the keyboard, Escape hands it back, Return finishes one reminder
// and "1" snoozes the other, and Ctrl+Z in a sticky takes each change back. The stickies are read
// from a copy of the running app's store.
// The test runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kPanelInside = "DORVANE_ALERT_PANEL_END_TO_END_INSIDE";
const char* const kGrabTo = "DORVANE_ALERT_PANEL_END_TO_END_GRAB";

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

void runPanelScenario()
{
    if (const QString missing = RealDesk::missingTools({QStringLiteral("openbox"), QStringLiteral("xdotool"),
                                                        QStringLiteral("xwininfo"), QStringLiteral("wmctrl")});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.config();
    const QString folder = home.store();
    QDir().mkpath(folder);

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

    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();

    RealDesk::App app;
    const auto read = [&] { return app.read(); };
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    const QString ring = QStringLiteral("alert due(") + bravo.toString(QUuid::WithoutBraces).toUpper() + u')';
    ASSERT_TRUE(QTest::qWaitFor([&] { return read().contains(ring); }, 60000)) << read().toStdString();

    // A sticky has the keyboard, as when the user works in it.
    qulonglong sticky = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sticky = RealDesk::windowNamed(QStringLiteral("^Sticky: "))) != 0; }, 20000))
        << read().toStdString();
    ASSERT_TRUE(RealDesk::activate(QString::number(sticky))) << read().toStdString();
    const qulonglong panel = RealDesk::windowNamed(QStringLiteral("^Alerts$"));
    ASSERT_NE(panel, 0u) << read().toStdString();
    EXPECT_TRUE(RealDesk::viewable(QString::number(panel)));
    EXPECT_EQ(RealDesk::activeWindow(), sticky) << "cards arriving never take the keyboard";
    // A picture of the screen with the cards, for a look.
    const auto grab = [](const QString& name) {
        RealDesk::grabScreen(kGrabTo, QStringLiteral("AlertPanelEndToEndGrab.*"), QStringLiteral("grabs/") + name);
    };
    grab(QStringLiteral("alert-panel-screen.png"));

    // The hot key gives the panel the keyboard; Escape gives it back and leaves the cards up.
    RealDesk::key(QStringLiteral("ctrl+alt+j"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == panel; }, 10000)) << read().toStdString();
    RealDesk::key(QStringLiteral("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == sticky; }, 10000)) << read().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::viewable(QString::number(panel)); }, 10000));

    // Return finishes the newest (Bravo); "1" snoozes the next (Alpha) by ten minutes. With no card
    // left the panel goes and the keyboard is back in the sticky.
    RealDesk::key(QStringLiteral("ctrl+alt+j"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == panel; }, 10000)) << read().toStdString();
    grab(QStringLiteral("alert-panel-keyboard.png"));
    RealDesk::key(QStringLiteral("Return"));
    RealDesk::key(QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !RealDesk::viewable(QString::number(panel)); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == sticky; }, 10000)) << read().toStdString();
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
    RealDesk::key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            saved = savedDue(folder, alpha, bravo);
            return saved.first.due && saved.first.due->secsTo(alphaDue) == 0 && !saved.second.due;
        },
        10000))
        << "alpha " << saved.first.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString();
    RealDesk::key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            saved = savedDue(folder, alpha, bravo);
            return saved.second.due && saved.second.due->secsTo(bravoDue) == 0;
        },
        10000))
        << "bravo " << saved.second.due.value_or(QDateTime()).toString(Qt::ISODate).toStdString();

    EXPECT_TRUE(app.quit());
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(AlertPanelEndToEndGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

TEST(AlertPanelEndToEnd, cardsAreDrivenFromTheHotKeyAndTheirChangesUndo)
{
    RealDesk::endToEnd(kPanelInside, runPanelScenario, QStringLiteral("AlertPanelEndToEnd.*:-AlertPanelEndToEndGrab.*"), 220000, {{}, true});
}

} // namespace
