/*
 * Runs the widget host against a temporary folder, fake notices and a clock the tests set, and
 * checks what it shows, stores and announces. A test writes placements or a snapshot first where
 * it needs them, then starts the host, then acts as the user or the app would: adding from the
 * gallery, clicking, dragging or posting a reload. The results are read from the host's windows,
 * the placements file, the log and the fakes. State outlives a host only through the files in that
 * folder, which is how a restart is tested.
 */
#include "Identifier.h"
#include "FakeWidgetNotice.h"
#include "FakeWindowSystem.h"
#include "LogCapture.h"
#include "PixelCount.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "TodayView.h"
#include "UpNextView.h"
#include "WidgetGallery.h"
#include "WidgetHost.h"
#include "WidgetPlacements.h"
#include "WidgetShared.h"
#include "WidgetWindow.h"
#include "WidgetsCompanion.h"
#include "XdgAutostart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Kind = WidgetSnapshot::UpNext::Kind;

// The services handed to a host point back into this fixture, so a host has to be a local of the
// test body, destroyed before the fixture's members are.
class WidgetHostTest : public ::testing::Test {
protected:
    QDateTime at(int hour, int minute = 0) const { return TestTime::at(calendar, 2026, 3, 11, hour, minute); }
    // The directories above the file do not exist at first. A test that saves placements relies on
    // save() to make them; one that creates the file by other means makes them itself.
    QString placementsPath() const { return folder.filePath(QStringLiteral("config/dorvane/widgets.json")); }
    // This folder is not there until publish() makes it, so a test that publishes nothing runs the
    // host without any shared data.
    std::optional<QString> container() const { return folder.filePath(QStringLiteral("group")); }
    // The ASSERT leaves this helper alone, not the test that called it; a failed write is still
    // reported as a failure, but the test goes on.
    void publish(const WidgetSnapshot& snap)
    {
        QDir().mkpath(*container());
        ASSERT_TRUE(WidgetShared::write(snap, WidgetShared::snapshotFile, container()));
    }
    // The folder, time and calendar are passed as functions that read the fixture at each call, so
    // a test that changes now moves the clock of a host already running. Each call returns a fresh
    // value, which a test can alter, for instance to set a window system, before it makes its
    // host.
    WidgetHost::Services services()
    {
        return WidgetHost::Services{nullptr, &actionPosted, &reload, [this] { return container(); }, [this] { return now; },
                                    [this] { return calendar; }, placementsPath(), [this](const QUrl& url) { opened << url; }, {}};
    }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    QDateTime now = TestTime::worked(calendar);
    FakeWidgetNotice actionPosted{QString(WidgetShared::actionPosted)};
    FakeWidgetNotice reload{QString(WidgetShared::reloadTimelines)};
    QList<QUrl> opened;
};

TEST_F(WidgetHostTest, placementsReadBackAsWritten)
{
    // The second placement has no screen name and a negative x, both of which have to survive the
    // round trip.
    const QList<WidgetPlacement> placements{{QString::fromLatin1(TodayView::kind), WidgetFamily::large, QStringLiteral("HDMI-1"), QPoint(40, 60)},
                                            {QString::fromLatin1(UpNextView::kind), WidgetFamily::small, QString(), QPoint(-20, 5)}};
    ASSERT_TRUE(WidgetPlacements::save(placements, placementsPath()));
    EXPECT_EQ(WidgetPlacements::load(placementsPath()), placements);
    // Unknown widgets and Up Next in large are left out; a file that is not one reads as none.
    EXPECT_EQ(WidgetPlacements::decode(R"({"widgets":[{"kind":"DorvaneUpNext","family":"large","x":1,"y":2},
                                                       {"kind":"Other","family":"small","x":1,"y":2},
                                                       {"kind":"DorvaneToday","family":"tiny","x":1,"y":2},
                                                       {"kind":"DorvaneToday","family":"small","x":"1","y":2}]})"),
              QList<WidgetPlacement>{});
    // An array at the top is not a placements document at all and gives no value. That differs
    // from the case above, where the document is good but each entry is dropped, which gives an
    // empty list.
    EXPECT_FALSE(WidgetPlacements::decode("[]"));
    QFile broken(placementsPath());
    // Truncating replaces the good file saved above, so placements found by the load below could
    // not come from this file.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{");
    // Closed before the load, so that the text is on disk and not still in QFile's buffer.
    broken.close();
    LogCapture log;
    EXPECT_TRUE(WidgetPlacements::load(placementsPath()).isEmpty());
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("does not read")).size(), 1);
}

TEST_F(WidgetHostTest, aNewWidgetCoversNoWidgetStickyOrDeskCard)
{
    // A sticky in the corner and the app's Today card beside it; a normal window of the app and
    // other programs' windows do not count.
    FakeWindowSystem desk;
    const QList<QRect> appWindows{QRect(20, 20, 240, 240), QRect(300, 20, 300, 200)};
    desk.deskFrames.insert(QString::fromLatin1(WidgetHost::appWindowClass), appWindows);
    // This window covers the point where the first widget is expected, (20, 272), so counting it
    // by mistake would push the widget elsewhere.
    desk.deskFrames.insert(QStringLiteral("Other"), {QRect(0, 0, 800, 600)});
    WidgetHost::Services withDesk = services();
    withDesk.windows = &desk;
    WidgetHost host(withDesk);
    host.start();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts with the app's windows and grows by each widget placed, so every new one is checked
    // against all those before it.
    QList<QRect> taken = appWindows;
    for (const auto& [kind, family] : {std::pair{TodayView::kind, WidgetFamily::medium}, {UpNextView::kind, WidgetFamily::medium},
                                       {TodayView::kind, WidgetFamily::small}}) {
        host.add(QString::fromLatin1(kind), family);
        const QRect placed = host.windows().last()->geometry();
        EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y();
        for (const QRect& other : std::as_const(taken))
            EXPECT_FALSE(placed.intersects(other)) << placed.x() << "," << placed.y() << " covers " << other.x() << "," << other.y();
        taken.append(placed);
    }
    // The first goes just below the sticky, 12 px clear of it.
    EXPECT_EQ(host.windows().first()->pos(), QPoint(20, 272));
    // The position chosen for a new widget is stored at once, not only after the user drags it.
    EXPECT_EQ(WidgetPlacements::load(placementsPath()).first().topLeft, QPoint(20, 272));
}

// Reading a placements file that is not a regular file would block (a FIFO) or never end (/dev/zero).
TEST_F(WidgetHostTest, aPlacementsFileThatIsNotARegularFileReadsAsNone)
{
    // mkfifo() does not create missing directories.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(placementsPath()).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(placementsPath()).constData(), 0600), 0);
    const QString zeros = folder.filePath(QStringLiteral("zeros.json"));
    // The path itself is a link, so the check has to look at what the link leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeros));
    for (const QString& path : {placementsPath(), zeros}) {
        LogCapture log;
        // Emptied for each path, so that the count below is for this load alone.
        LogCapture::lines.clear();
        EXPECT_TRUE(WidgetPlacements::load(path).isEmpty());
        EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("not a regular file")).size(), 1) << path.toStdString();
    }
    // No file at all is no widgets, quietly.
    LogCapture log;
    LogCapture::lines.clear();
    EXPECT_TRUE(WidgetPlacements::load(folder.filePath(QStringLiteral("none.json"))).isEmpty());
    EXPECT_TRUE(LogCapture::lines.isEmpty());
}

TEST_F(WidgetHostTest, aBurstOfReloadNoticesMakesOneReload)
{
    ASSERT_TRUE(WidgetPlacements::save({{QString::fromLatin1(TodayView::kind), WidgetFamily::small, QString(), QPoint(0, 0)}},
                                       placementsPath()));
    WidgetHost host(services());
    host.start();
    LogCapture log;
    // Emptied after start(), so that what the host logged while starting is not counted as a
    // reload.
    LogCapture::lines.clear();
    // The posts come one after another without a return to the event loop, which is what lets the
    // host answer them all with a single reload.
    for (int i = 0; i < 200; ++i)
        reload.post();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LogCapture::lines.filter(QStringLiteral("widgets: showing")).isEmpty(); }, 5000));
    // Lets work that is already queued run before the count; a second reload waiting there would
    // otherwise go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(LogCapture::lines.filter(QStringLiteral("widgets: showing")).size(), 1);
}

TEST_F(WidgetHostTest, addedWidgetsAreKeptMovedAndRemoved)
{
    {
        // The block ends this host before the next one starts, so the second can know the widgets
        // only from the file.
        WidgetHost host(services());
        host.start();
        host.add(QString::fromLatin1(TodayView::kind), WidgetFamily::medium);
        host.add(QString::fromLatin1(UpNextView::kind), WidgetFamily::small);
        ASSERT_EQ(host.windows().size(), 2);
        EXPECT_TRUE(host.windows()[0]->isVisible());
        EXPECT_EQ(host.windows()[0]->size(), QSize(364, 170));
        EXPECT_NE(host.windows()[0]->pos(), host.windows()[1]->pos());
        // A drag ends where the window was left.
        host.windows()[1]->move(QPoint(300, 200));
        // Moving the window from code is not a drag, so the signal that ends one is emitted by
        // hand. The host answers it by saving the new position.
        Q_EMIT host.windows()[1]->moved(QPoint(300, 200));
        EXPECT_EQ(WidgetPlacements::load(placementsPath()).size(), 2);
        EXPECT_EQ(WidgetPlacements::load(placementsPath())[1].topLeft, QPoint(300, 200));
    }
    WidgetHost again(services());
    again.start();
    ASSERT_EQ(again.windows().size(), 2);
    EXPECT_EQ(again.windows()[1]->pos(), QPoint(300, 200));
    EXPECT_EQ(again.windows()[0]->windowTitle(), QStringLiteral("Today"));
    // Asking for removal closes the Today widget and also rewrites the file, leaving Up Next as
    // its only entry.
    Q_EMIT again.windows()[0]->removeRequested();
    ASSERT_EQ(again.windows().size(), 1);
    EXPECT_EQ(WidgetPlacements::load(placementsPath()).first().kind, QString::fromLatin1(UpNextView::kind));
}

TEST_F(WidgetHostTest, theWidgetsStartAtLoginWithTheAppWhileOneIsPlaced)
{
    // The app's login switch and the widget program, each keeping the widgets' entry in step.
    const QString autostart = folder.filePath(QStringLiteral("config/autostart"));
    const QString entry = WidgetsCompanion::autostartPath(autostart);
    const QString program = QStringLiteral("/opt/dorvane/dorvane-widgets");
    XdgAutostart app(autostart, QStringLiteral("/opt/dorvane/dorvane"));
    // The app decides by reading the placements file when it registers, so it needs no running
    // widget host to know whether a widget is placed.
    app.followWithWidgets(program, [this] { return WidgetsCompanion::widgetsPlaced(placementsPath()); });
    WidgetHost::Services withLogin = services();
    // The host reports whether a widget is placed, and the entry follows that. The strings
    // captured by reference here are declared before the host and so outlive it.
    withLogin.widgetsChanged = [&](bool placed) {
        QString error;
        EXPECT_TRUE(WidgetsCompanion::keepLoginInStep(autostart, program, placed, &error)) << error.toStdString();
    };
    QString error;
    ASSERT_TRUE(app.registerApp(&error)) << error.toStdString();
    WidgetHost host(withLogin);
    host.start();
    // The login switch is on, but with no widget placed there is nothing to start.
    EXPECT_FALSE(QFile::exists(entry));
    host.add(QString::fromLatin1(TodayView::kind), WidgetFamily::small);
    host.add(QString::fromLatin1(UpNextView::kind), WidgetFamily::small);
    ASSERT_TRUE(QFile::exists(entry));
    // The switch off and on again.
    ASSERT_TRUE(app.unregisterApp(&error));
    // Two widgets are still placed here: turning the switch off is enough to take the entry away.
    EXPECT_FALSE(QFile::exists(entry));
    ASSERT_TRUE(app.registerApp(&error));
    EXPECT_TRUE(QFile::exists(entry));
    // Only the last widget removed takes it away.
    Q_EMIT host.windows().first()->removeRequested();
    EXPECT_TRUE(QFile::exists(entry));
    Q_EMIT host.windows().first()->removeRequested();
    EXPECT_FALSE(QFile::exists(entry));
    // The switch is still on, yet registering again must not bring the entry back, since the file
    // now lists no widgets.
    ASSERT_TRUE(app.registerApp(&error));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(WidgetHostTest, theGalleryOpensWholeOnTheScreenAboveFloatingStickies)
{
    FakeWindowSystem desk;
    WidgetHost::Services withDesk = services();
    withDesk.windows = &desk;
    WidgetHost host(withDesk);
    host.start();
    host.showGallery();
    WidgetGallery* gallery = host.gallery();
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(gallery->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Frame included, with room left for a window manager's title bar.
    EXPECT_TRUE(area.contains(gallery->frameGeometry())) << gallery->x() << "," << gallery->y() << " " << gallery->width() << "x" << gallery->height();
    EXPECT_LE(gallery->height(), area.height() - 48);
    // A window whose level was never set reads as Normal here, so a gallery that skipped the call
    // fails the check.
    EXPECT_EQ(desk.levels.value(gallery->windowHandle(), WindowSystem::Level::Normal), WindowSystem::Level::Floating);
    // A window manager reads the level once, as it takes the window in: it is there before the
    // window is first shown.
    EXPECT_FALSE(desk.levelledWhileShown.contains(gallery->windowHandle()));
    // It fills what it can of a screen too small for it and scrolls the rest; on a large one it
    // takes no more than its widgets need, centred.
    gallery->fitInto(QRect(0, 0, 640, 480));
    // The margins are 16 px in width and 48 px in height, which leaves 624 by 432 of a 640 by 480
    // screen.
    EXPECT_EQ(QRect(gallery->pos(), gallery->size()), QRect(0, 0, 640 - 16, 480 - 48));
    gallery->fitInto(QRect(100, 50, 4000, 3000));
    const QSize natural = gallery->size();
    EXPECT_LT(natural.width(), 2000);
    // The margins come off before centring, and the area's own corner is added. A gallery 1000 px
    // wide would stand at x = 100 + (4000 - 16 - 1000) / 2 = 1592.
    EXPECT_EQ(gallery->pos(), QPoint(100 + (4000 - 16 - natural.width()) / 2, 50 + (3000 - 48 - natural.height()) / 2));
}

TEST_F(WidgetHostTest, escapeClosesTheGalleryWithoutAddingAWidget)
{
    WidgetHost host(services());
    host.start();
    host.showGallery();
    // A guarded pointer, because closing may delete the gallery; it then turns null and the check
    // after the key stays valid.
    QPointer<WidgetGallery> gallery = host.gallery();
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(QTest::qWaitForWindowActive(gallery));
    const qsizetype placed = host.windows().size();
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused widget when that is inside the gallery, as a real key press
    // would, and otherwise to the gallery itself.
    QTest::keyClick(focus && gallery->isAncestorOf(focus) ? focus : gallery.data(), Qt::Key_Escape);
    EXPECT_TRUE(!gallery || !gallery->isVisible());
    EXPECT_EQ(host.windows().size(), placed);
}

// Tab walks the gallery's previews, each ringed while it has the keyboard, and Space or Return adds
// the one that has it, as a click does.
TEST_F(WidgetHostTest, theGalleryWorksFromTheKeyboard)
{
    // Each key gets a new host, but the placements file is kept between rounds, so the second host
    // starts with the widget the first one added. That is why the count below is compared with the
    // one before the key and not with 1.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        WidgetHost host(services());
        host.start();
        host.showGallery();
        QPointer<WidgetGallery> gallery = host.gallery();
        ASSERT_TRUE(gallery);
        ASSERT_TRUE(QTest::qWaitForWindowActive(gallery));
        // The keyboard focus is on the tile around a preview, not on the view, so the view is
        // looked up among the tile's children. Null means the focus is somewhere else.
        const auto focusedView = [&]() -> WidgetView* {
            QWidget* focus = QApplication::focusWidget();
            return focus && gallery->isAncestorOf(focus) ? focus->findChild<WidgetView*>() : nullptr;
        };
        // Counts the pixels of a tile close to its highlight colour, which is the colour expected
        // of the ring.
        const auto ringPixels = [](QWidget* tile) {
            return pixelsNear(tile->grab().toImage(), tile->rect(), tile->palette().color(QPalette::Highlight), 30);
        };
        // Name and size together identify a preview, since one kind of widget is offered in more
        // than one size.
        QSet<QPair<QString, int>> seen;
        QWidget* before = nullptr;
        int ringed = 0;
        for (int i = 0; i < 5; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && gallery->isAncestorOf(focus) ? focus : gallery.data(), Qt::Key_Tab);
            WidgetView* view = focusedView();
            ASSERT_NE(view, nullptr) << "Tab " << i + 1 << " lands on a preview";
            seen.insert({view->accessibleName(), int(view->family())});
            QWidget* tile = QApplication::focusWidget();
            if (before) {
                // The check is for a clear drop and not for zero, as a preview may hold some
                // pixels near that colour itself. With 400 counted while ringed, fewer than 100
                // may remain.
                EXPECT_LT(ringPixels(before), ringed / 4) << "the ring leaves the preview the keyboard left";
            }
            ringed = ringPixels(tile);
            EXPECT_GE(ringed, 60) << "the preview with the keyboard is ringed";
            before = tile;
        }
        // Five Tabs that reach five different previews mean that none was visited twice.
        EXPECT_EQ(seen.size(), 5) << "every preview is a stop";
        saveGrab(gallery->grab(), QStringLiteral("widget-gallery-focus"));

        WidgetView* chosen = focusedView();
        ASSERT_NE(chosen, nullptr);
        // Name and family are copied before the key press, because adding the widget closes the
        // gallery and may take the chosen view with it.
        const QString name = chosen->accessibleName();
        const WidgetFamily family = chosen->family();
        const qsizetype placed = host.windows().size();
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(host.windows().size(), placed + 1);
        EXPECT_EQ(host.windows().last()->view()->accessibleName(), name);
        EXPECT_EQ(host.windows().last()->view()->family(), family);
        EXPECT_TRUE(!gallery || !gallery->isVisible());
    }
}

TEST_F(WidgetHostTest, aTickShowsAtOnceAndIsLeftForTheApp)
{
    WidgetSnapshot snap;
    snap.generated = now;
    snap.today = {{newIdentifier(), QStringLiteral("Draft launch post"), false}};
    publish(snap);
    // Saved before the host is made, since start() is what reads the placements and opens their
    // windows.
    ASSERT_TRUE(WidgetPlacements::save({{QString::fromLatin1(TodayView::kind), WidgetFamily::small, QString(), QPoint(0, 0)}},
                                       placementsPath()));
    WidgetHost host(services());
    host.start();
    WidgetView* view = host.windows().first()->view();
    view->grab(); // lays the rows out
    LogCapture log;
    view->click(view->rows().first().center());
    EXPECT_TRUE(view->snapshot().today.first().done);
    // The program logs under its own name.
    EXPECT_TRUE(LogCapture::lines.contains(QStringLiteral("%1 com.brenvik.dorvane.widgets widgets: showing 1 today (1 done), 0 up next").arg(QtInfoMsg)));
    // The tick is stored as one pending action and announced once; the widget shows it without
    // waiting for the app.
    EXPECT_EQ(WidgetShared::pending(container()).size(), 1);
    EXPECT_EQ(actionPosted.posts, 1);
    // The background opens the app's menu.
    view->click(QPointF(20, 20));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("dorvane://menubar"))});
}

TEST_F(WidgetHostTest, followsTheTimelineAndReloadsWhenTheAppSaysSo)
{
    ASSERT_TRUE(WidgetPlacements::save({{QString::fromLatin1(UpNextView::kind), WidgetFamily::medium, QString(), QPoint(0, 0)}},
                                       placementsPath()));
    WidgetSnapshot snap;
    snap.generated = now;
    const QUuid sticky = newIdentifier();
    // A second ahead, so the entry comes quickly.
    snap.upNext = {{sticky, QStringLiteral("Soon"), now.addSecs(1), Kind::reminder, sticky}};
    publish(snap);
    WidgetHost host(services());
    host.start();
    auto* view = qobject_cast<UpNextView*>(host.windows().first()->view());
    // The entries are now, the item's time a second later, and midnight.
    ASSERT_EQ(host.timeline().entries.size(), 3);
    EXPECT_EQ(view->items().size(), 1);
    // The host's clock is this variable, so it is set to the entry's time by hand; waiting alone
    // would not move it.
    now = now.addSecs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.shownDate() == now; }, 5000));
    // Once its time has come, the item no longer counts as up next.
    EXPECT_TRUE(view->items().isEmpty());

    snap.upNext = {{sticky, QStringLiteral("Later"), at(18), Kind::reminder, sticky}};
    publish(snap);
    // Posted after the new snapshot is written, so the reload it causes finds the new item.
    reload.post();
    // The notice does not reload on the spot, so the view is polled until the item is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->items().size() == 1; }, 5000));
    EXPECT_EQ(view->items().first().title, QStringLiteral("Later"));
}

} // namespace
