// The real app and the real widget program side by side on a private X server and a private
// session bus: a Today row clicked in the widget ticks the item in the app and shows ticked at
// once; a tick made while the app is closed is applied at its next start; a reminder set in the
// app shows in Up Next and drops at its time; a dragged widget keeps its new place and one removed
// from its menu is gone. The test runs itself again inside Xvfb and
// dbus-run-session; it skips where they or the window tools are missing.
#include "WidgetTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"
#include "Store/TodayItem.h"
#include "TodayView.h"
#include "UpNextView.h"
#include "WidgetPlacements.h"
#include "WidgetShared.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const kInside = "DORVANE_WIDGETS_END_TO_END_INSIDE";

// A POSIX zone in which `utc` falls in the noon hour (POSIX counts hours west of UTC), so that a
// reminder "in 1 minute" is due today whenever the test runs: Up Next shows only today's.
QString noonZone(const QDateTime& utc)
{
    const int hoursEast = (12 - utc.time().hour() + 24) % 24;
    const int east = hoursEast > 12 ? hoursEast - 24 : hoursEast;
    return QStringLiteral("NOON%1").arg(-east);
}

const QPoint todayCorner(20, 20);
const QPoint upNextCorner(20, 220);

QList<std::pair<QString, bool>> storedToday(const QString& folder)
{
    QList<std::pair<QString, bool>> items;
    std::unique_ptr<Store> store = makeContainer(false, folder);
    if (!store)
        return items;
    QList<TodayItem*> found = store->mainContext().fetch<TodayItem>();
    std::sort(found.begin(), found.end(), [](const TodayItem* a, const TodayItem* b) { return a->order() < b->order(); });
    for (const TodayItem* item : found)
        items.append({item->text(), item->done()});
    return items;
}

QPoint windowCorner(const QString& window)
{
    const QString info = RealDesk::output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    static const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    static const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return QPoint(x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt());
}

// Where row `index` of a medium Today widget showing `snapshot` is, on the screen: the widget
// program lays its rows out as this copy of the view does.
QPoint todayRow(const QString& window, const WidgetSnapshot& snapshot, int index)
{
    TodayView view(WidgetFamily::medium);
    view.setEntry(snapshot, snapshot.generated);
    view.grab();
    return windowCorner(window) + view.rows().at(index).center().toPoint();
}

void click(const QPoint& point)
{
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    RealDesk::xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Lines the widget program logged after `from` (a length of its log).
bool showsAfter(RealDesk::App& widgets, qsizetype from, const QString& line)
{
    return widgets.read().mid(from).contains(line);
}

void runScenario()
{
    if (const QString missing = RealDesk::missingTools({QStringLiteral("openbox"), QStringLiteral("xdotool"),
                                                        QStringLiteral("xwininfo"), QStringLiteral("wmctrl")});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    home.environment.insert(QStringLiteral("TZ"), noonZone(QDateTime::currentDateTimeUtc()));
    const QString store = home.store();
    const std::optional<QString> container = home.data() + QStringLiteral("/dorvane/group");
    QDir().mkpath(store);
    {
        std::unique_ptr<Store> seeded = makeContainer(false, store);
        ASSERT_TRUE(seeded);
        // A sticky of the user's own, so the app adds no samples.
        seeded->mainContext().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon))->setPlainText(QStringLiteral("Groceries"));
        seeded->mainContext().insert(std::make_unique<TodayItem>(QStringLiteral("Water the plants"), false, 1));
        seeded->mainContext().insert(std::make_unique<TodayItem>(QStringLiteral("Draft launch post"), false, 2));
        QString error;
        ASSERT_TRUE(seeded->mainContext().save(&error)) << error.toStdString();
    }
    ASSERT_TRUE(WidgetPlacements::save({{QString::fromLatin1(TodayView::kind), WidgetFamily::medium, QString(), todayCorner},
                                        {QString::fromLatin1(UpNextView::kind), WidgetFamily::medium, QString(), upNextCorner}},
                                       home.config() + QStringLiteral("/dorvane/widgets.json")));

    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    const auto appLog = [&] { return app.text(); };
    // Started as at login: a user's launch opens the notes window, which would lie over the widgets.
    const QStringList atLogin{QStringLiteral("--autostart")};
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment, atLogin));
    ASSERT_TRUE(app.waitForLaunch()) << appLog();
    ASSERT_TRUE(app.waitFor(QStringLiteral("widgets: snapshot 2 today, 0 up next"), 30000)) << appLog();

    RealDesk::App widgets;
    const auto widgetLog = [&] { return widgets.text(); };
    ASSERT_TRUE(widgets.start(QStringLiteral(DORVANE_WIDGETS_EXECUTABLE), home.environment));
    ASSERT_TRUE(widgets.waitFor(QStringLiteral("widgets: showing 2 today (0 done), 0 up next"), 30000)) << widgetLog();
    qulonglong today = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (today = RealDesk::windowNamed(QStringLiteral("^Today$"))) != 0
                                           && RealDesk::viewable(QString::number(today)); }, 20000))
        << widgetLog();
    const std::optional<WidgetSnapshot> first = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
    ASSERT_TRUE(first);

    // A tick in the widget: shown at once, and in the app's published list within a second.
    qsizetype mark = widgets.read().size();
    click(todayRow(QString::number(today), *first, 0));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsAfter(widgets, mark, QStringLiteral("showing 2 today (1 done)")); }, 10000))
        << widgetLog();
    const qint64 shown = clock.elapsed();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto snap = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
        return snap && snap->today[0].done && WidgetShared::pending(container).isEmpty();
    }, 10000)) << appLog();
    const qint64 applied = clock.elapsed();
    std::printf("tick shown after %lld ms, applied by the app after %lld ms\n", qint64(shown), qint64(applied));
    EXPECT_LT(applied, 3000) << "the app should apply a tick within about a second";

    // A reminder set in the app: in Up Next as soon as the app publishes it, gone at its time.
    mark = widgets.read().size();
    RealDesk::App link;
    ASSERT_TRUE(link.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment,
                           {QStringLiteral("dorvane://new?text=Renew%20passport%20in%201%20minute")}));
    ASSERT_TRUE(link.process.waitForFinished(30000)) << link.text();
    ASSERT_TRUE(app.waitFor(QStringLiteral("widgets: snapshot 2 today, 1 up next"), 30000)) << appLog();
    clock.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsAfter(widgets, mark, QStringLiteral("(1 done), 1 up next")); }, 10000))
        << widgetLog();
    std::printf("reminder shown %lld ms after the app published it\n", qint64(clock.elapsed()));
    const std::optional<WidgetSnapshot> withReminder = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
    ASSERT_TRUE(withReminder && withReminder->upNext.size() == 1);
    const QDateTime due = withReminder->upNext.first().at;
    EXPECT_EQ(withReminder->upNext.first().kind, WidgetSnapshot::UpNext::Kind::reminder);
    mark = widgets.read().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsAfter(widgets, mark, QStringLiteral("(1 done), 0 up next")); },
                                int(QDateTime::currentDateTimeUtc().msecsTo(due)) + 30000))
        << widgetLog();
    const QDateTime dropped = QDateTime::currentDateTimeUtc();
    EXPECT_GE(dropped, due);
    EXPECT_LT(due.msecsTo(dropped), 5000);

    // Quit the app; the tick it applied is in its store.
    ASSERT_TRUE(app.quit()) << appLog();
    EXPECT_EQ(storedToday(store), (QList<std::pair<QString, bool>>{{QStringLiteral("Water the plants"), true},
                                                                    {QStringLiteral("Draft launch post"), false}}));

    // A tick while the app is closed shows at once and waits in the mailbox for the app.
    mark = widgets.read().size();
    click(todayRow(QString::number(today), *first, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsAfter(widgets, mark, QStringLiteral("showing 2 today (2 done)")); }, 10000))
        << widgetLog();
    EXPECT_EQ(WidgetShared::pending(container).size(), 1);

    RealDesk::App again;
    const auto againLog = [&] { return again.text(); };
    ASSERT_TRUE(again.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment, atLogin));
    ASSERT_TRUE(again.waitForLaunch()) << againLog();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto snap = WidgetShared::read<WidgetSnapshot>(WidgetShared::snapshotFile, container);
        return snap && snap->doneCount() == 2 && WidgetShared::pending(container).isEmpty();
    }, 20000)) << againLog();
    ASSERT_TRUE(again.quit()) << againLog();
    EXPECT_EQ(storedToday(store), (QList<std::pair<QString, bool>>{{QStringLiteral("Water the plants"), true},
                                                                    {QStringLiteral("Draft launch post"), true}}));
    // Dragged, a widget stays where it was left; removed from its menu, it is gone for good.
    const QString placesFile = home.config() + QStringLiteral("/dorvane/widgets.json");
    const qulonglong upNext = RealDesk::windowNamed(QStringLiteral("^Up Next$"));
    ASSERT_NE(upNext, 0u) << widgetLog();
    const QPoint grip = windowCorner(QString::number(upNext)) + QPoint(100, 10);
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
    RealDesk::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 5; ++step)
        RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(grip.x() + 10 * step), QString::number(grip.y() + 10 * step)});
    RealDesk::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<WidgetPlacement> places = WidgetPlacements::load(placesFile);
        return places.size() == 2 && places[1].topLeft == upNextCorner + QPoint(50, 50);
    }, 10000)) << WidgetPlacements::encode(WidgetPlacements::load(placesFile)).toStdString() << widgetLog();

    const QPoint header = windowCorner(QString::number(today)) + QPoint(20, 20);
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(header.x()), QString::number(header.y())});
    RealDesk::xdotool({QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        RealDesk::key(QStringLiteral("Down"));
        RealDesk::key(QStringLiteral("Return"));
        return WidgetPlacements::load(placesFile).size() == 1;
    }, 10000)) << widgetLog();
    EXPECT_EQ(WidgetPlacements::load(placesFile).first().kind, QString::fromLatin1(UpNextView::kind));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !RealDesk::viewable(QString::number(today)); }, 10000));

    widgets.process.terminate();
    EXPECT_TRUE(widgets.process.waitForFinished(20000)) << widgetLog();
}

TEST(WidgetsEndToEnd, ticksRemindersAndTheClosedAppMeetInTheSharedContainer)
{
    RealDesk::endToEnd(kInside, runScenario, QStringLiteral("WidgetsEndToEnd.*"), 220000,
                       RealDesk::Outer{{QStringLiteral("openbox"), QStringLiteral("xdotool"), QStringLiteral("xwininfo"),
                                        QStringLiteral("wmctrl")},
                                       false, false});
}

} // namespace
