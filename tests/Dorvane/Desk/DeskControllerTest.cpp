/*
 * Runs the desk controller against fake screens and a fake window system, from stored frames and
 * stacking ranks to real Qt windows and back. The model holds the stickies, pads and device state;
 * syncPanels() reads them and creates, moves, shows or removes one window for each loose sticky
 * and each pad to be shown, while saveFrames() and the end of a drag write window positions back.
 * Stored frames have y running up from the bottom of the main screen and Qt's windows have it
 * running down from the top, so many expected values are one system worked out in the other. After
 * changing pad membership, reload the model before the sync.
 */
#include "DeskFixture.h"
#include "Desk/DeskController.h"
#include "Desk/StickyPanel.h"
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "Model/DeskOps.h"
#include "Pads/PadPanel.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/FloatingPanel.h"
#include "UI/PanelUI.h"
#include "UI/Theme.h"
#include "WidgetTestApp.h"

#include <QCloseEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Screen = Screens::Screen;

// Stored coordinates: the main screen is 1440 x 900 with a 25-point bar at its top and a 70-point
// dock at its bottom, so its visible frame runs from y 70 to y 875.
const Screen mainScreen{QStringLiteral("MAIN"), QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805)};
// Stands to the right of the main screen, so its x starts at 1440. It has a bar at the top but no
// dock: the visible frame runs from y 0 to y 775.
const Screen sideScreen{QStringLiteral("SIDE"), QRectF(1440, 0, 1280, 800), QRectF(1440, 0, 1280, 775)};

// With y running up, the upper edge is y plus the height; QRectF::top() would return the lower
// one.
double top(const QRectF& rect)
{
    return rect.y() + rect.height();
}

class DeskControllerTest : public DeskFixture {
protected:
    DeskControllerTest() : DeskFixture({mainScreen, sideScreen}) {}

    // The context takes ownership and the tests keep a plain pointer. No frame is stored here: the
    // sticky gets its place when a frame is first asked for.
    Sticky* addSticky(const QString& text = {}, bool floats = false)
    {
        auto* sticky = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        sticky->setFloat(floats);
        sticky->setPlainText(text);
        model.reload();
        return sticky;
    }
    // Writes straight into the device state, as if the window had been placed there before, so no
    // cascade spot is used up.
    void storeFrame(const QUuid& id, const QRectF& rect, const std::optional<QString>& display = QStringLiteral("MAIN"))
    {
        model.updateDevice([&](DeviceState& device) { device.frames.insert(id, StoredFrame::from(rect, display)); });
    }
    // Compared as sets, because the order of the windows in the map means nothing.
    QSet<QUuid> stickyWindows() const
    {
        const auto keys = desk.stickyPanels().keys();
        return QSet<QUuid>(keys.begin(), keys.end());
    }
    QSet<QUuid> padWindows() const
    {
        const auto keys = desk.padPanels().keys();
        return QSet<QUuid>(keys.begin(), keys.end());
    }
};

TEST_F(DeskControllerTest, newWindowsTakeTheFiveCascadeSpotsInTurn)
{
    QList<QRectF> frames;
    for (int i = 0; i < 6; ++i)
        frames << desk.stickyFrame(*addSticky());
    // Spot i has its left edge at 380 + 34 × i and its top edge at 875 - 90 - 30 × i. Spot 0 has
    // its top at 785, and 160 below that gives y 625; spot 4 starts at x 516 with its top at 665.
    EXPECT_EQ(frames[0], QRectF(380, 875 - 90 - 160, 236, 160));
    EXPECT_EQ(frames[1], QRectF(414, 875 - 120 - 160, 236, 160));
    EXPECT_EQ(frames[4], QRectF(380 + 4 * 34, 875 - 210 - 160, 236, 160));
    EXPECT_EQ(frames[5], frames[0]) << "the sixth starts over";
    // The counter goes on past five; only the spot taken from it starts over, so the sixth window
    // is back at spot 0.
    EXPECT_EQ(model.device().newCount, 6);
    const StoredFrame first = model.device().frames.value(model.stickies().first()->uuid());
    EXPECT_EQ(first, (StoredFrame{380, 625, 236, 160, QStringLiteral("MAIN")}));
    EXPECT_EQ(desk.stickyFrame(*model.stickies().first()), frames[0]) << "placed once, then kept";
    EXPECT_EQ(model.device().newCount, 6);
}

TEST_F(DeskControllerTest, aStickyTakesItsOwnSizeAtItsStoredTopLeftCorner)
{
    Sticky* collapsed = addSticky();
    collapsed->setCollapsed(true);
    const QRectF frame = desk.stickyFrame(*collapsed);
    // The top edge stays at 785 and only the height shrinks, so y rises from 625 to 785 - 26 =
    // 759.
    EXPECT_EQ(frame, QRectF(380, 875 - 90 - 26, 236, 26)) << "26 tall, same top edge";
    EXPECT_EQ(model.device().frames.value(collapsed->uuid()).h, 160) << "the full height is stored";

    Sticky* resized = addSticky();
    resized->setSize(QSizeF(300, 200));
    storeFrame(resized->uuid(), QRectF(100, 400, 236, 160));
    // The stored top edge is 400 + 160 = 560. The sticky's own height of 200 hangs down from
    // there, which gives y 360; keeping the stored y would move the window up.
    EXPECT_EQ(desk.stickyFrame(*resized), QRectF(100, 360, 300, 200));
    EXPECT_EQ(model.device().frames.value(resized->uuid()).rect(), QRectF(100, 400, 236, 160)) << "not rewritten";

    // A frame whose grab point is off every screen is shown on the main one, not stored.
    Sticky* lost = addSticky();
    storeFrame(lost->uuid(), QRectF(5000, 5000, 236, 160), QStringLiteral("GONE"));
    // Pulled in to 8 points from the right and top edges of the visible frame: x 1440 - 236 - 8 =
    // 1196, y 875 - 160 - 8 = 707. The stored x of 5000 stays.
    EXPECT_EQ(desk.stickyFrame(*lost), QRectF(1440 - 236 - 8, 875 - 160 - 8, 236, 160));
    EXPECT_EQ(model.device().frames.value(lost->uuid()).x, 5000);
}

TEST_F(DeskControllerTest, padsTakeTheirLayoutSizeAndKeepTheirTopLeftEdgesOnScreen)
{
    Sticky* a = addSticky();
    Sticky* b = addSticky();
    Pad* pad = addPad("Groceries", {a, b});
    // The sheets have never been placed, so the pad takes the first cascade spot. Its size comes
    // from the layout of its sheets, not from a stored frame.
    const QSizeF size = desk.padLayout(*pad).bounds.size();
    EXPECT_EQ(desk.padFrame(*pad), QRectF(QPointF(380, 875 - 90 - size.height()), size));

    // Wider and taller than the screen: the left and top edges stay 8 points inside.
    a->setSize(QSizeF(2000, 1200));
    // The stored 10 by 10 gives only the position, and both of its edges are off the screen. As
    // the pad can't fit, left and top win and it runs out at the right and bottom.
    storeFrame(pad->uuid(), QRectF(-300, -100, 10, 10));
    const QRectF big = desk.padFrame(*pad);
    EXPECT_EQ(big.x(), 8);
    EXPECT_EQ(top(big), 875 - 8);

    // On the second screen the pad is clamped into that screen.
    a->setSize(QSizeF(236, 160));
    storeFrame(pad->uuid(), QRectF(2600, 100, 236, 200), QStringLiteral("SIDE"));
    const QRectF side = desk.padFrame(*pad);
    // At least 236 wide from x 2600, the pad would pass the screen's right edge at 2720, so it is
    // moved left to end 8 points short of it. The top edge, 100 + 200 = 300, needs no change.
    EXPECT_EQ(side.x(), 1440 + 1280 - side.width() - 8);
    EXPECT_EQ(top(side), 300);
}

TEST_F(DeskControllerTest, syncGivesEachLooseStickyAndEachPadWithSheetsOneWindow)
{
    Sticky* loose = addSticky("Call the plumber");
    Sticky* floating = addSticky("Floats", true);
    Sticky* sheet1 = addSticky();
    Sticky* sheet2 = addSticky();
    Pad* pad = addPad("Groceries", {sheet1, sheet2});
    Pad* empty = addPad("Empty", {});
    Sticky* hiddenSheet = addSticky();
    Pad* hidden = addPad("Hidden", {hiddenSheet});
    hidden->setHidden(true);

    desk.syncPanels(false);
    EXPECT_EQ(stickyWindows(), (QSet<QUuid>{loose->uuid(), floating->uuid()}));
    EXPECT_EQ(padWindows(), QSet<QUuid>{pad->uuid()}) << "none for an empty or a hidden pad";
    EXPECT_FALSE(desk.padPanels().contains(empty->uuid()));

    StickyPanel* window = desk.stickyPanels().value(loose->uuid());
    EXPECT_EQ(window->contentFrame(), desk.toQt(desk.stickyFrame(*loose)));
    // Stored y 625 plus the height 160 puts the top edge at 785, which is 900 - 785 = 115 down
    // from the top of the main screen.
    EXPECT_EQ(window->contentFrame(), QRect(380, 115, 236, 160)) << "Qt's y runs down from the screen's top";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->accessibleName(), "Sticky: Call the plumber");
    EXPECT_EQ(window->level(), FloatingPanel::desktopLevel);
    EXPECT_EQ(desk.stickyPanels().value(floating->uuid())->level(), FloatingPanel::Level::floating);
    EXPECT_EQ(desk.padPanels().value(pad->uuid())->accessibleName(), "Pad: Groceries");
    // A pad's window carries the ID of its first sheet, not of the pad; to get the pad, use the
    // key in padPanels().
    EXPECT_EQ(desk.padPanels().value(pad->uuid())->objectID(), sheet1->uuid());

    // Nothing changed: the same windows stay where they are.
    const auto before = desk.stickyPanels();
    desk.syncPanels(true);
    // The maps hold pointers, so equality means the very same window objects, not just windows for
    // the same stickies.
    EXPECT_EQ(desk.stickyPanels(), before);
    EXPECT_EQ(window->contentFrame(), QRect(380, 115, 236, 160));

    // A sticky stacked into the pad loses its own window in the same sync.
    loose->setPadUUID(pad->uuid());
    loose->setPadOrder(2);
    // Without the reload the sync would still work from the old grouping. The order 2 puts the
    // sticky behind the two sheets already there.
    model.reload();
    desk.syncPanels(false);
    EXPECT_EQ(stickyWindows(), QSet<QUuid>{floating->uuid()});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DeskControllerTest, hidingPresentationAndSetsRemoveAndBringBackWindows)
{
    Sticky* a = addSticky();
    Sticky* b = addSticky();
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    // The set holds a and the pad but not b, so b is the one window that goes while the set is
    // active.
    auto* set = model.context().insert(std::make_unique<DesktopSet>(
        QStringLiteral("Work"), QList<QUuid>{a->uuid(), pad->uuid()}, 0, std::nullopt));
    model.reload();
    desk.syncPanels(false);
    StickyPanel* first = desk.stickyPanels().value(a->uuid());
    ASSERT_TRUE(first);

    const struct {
        const char* name;
        std::function<void(DeviceState&)> change;
        std::optional<QByteArray> members;
        QSet<QUuid> stickies;
        QSet<QUuid> pads;
    } cases[] = {
        {"desk hidden", [](DeviceState& d) { d.hidden = true; }, {}, {}, {}},
        {"presentation", [](DeviceState& d) { d.presentation = true; }, {}, {}, {}},
        {"set active", [&](DeviceState& d) { d.activeSet = set->uuid(); }, set->membersData(), {a->uuid()}, {pad->uuid()}},
        {"set members unreadable", [&](DeviceState& d) { d.activeSet = set->uuid(); }, QByteArray("not json"),
            {a->uuid(), b->uuid()}, {pad->uuid()}},
        {"set gone", [&](DeviceState& d) { d.activeSet = QUuid::createUuid(); }, set->membersData(),
            {a->uuid(), b->uuid()}, {pad->uuid()}},
        {"all back", [](DeviceState&) {}, {}, {a->uuid(), b->uuid()}, {pad->uuid()}},
    };
    // Kept so that the row with unreadable members doesn't spoil the ones after it: a row without
    // members of its own gets these back.
    const std::optional<QByteArray> members = set->membersData();
    for (const auto& row : cases) {
        // All three switches are reset before the row's change, so each row starts from a desk
        // that shows everything.
        DeviceState device = model.device();
        device.hidden = false;
        device.presentation = false;
        device.activeSet.reset();
        row.change(device);
        model.setDevice(device);
        set->setMembersData(row.members ? row.members : members);
        desk.syncPanels(false);
        // When the active set is missing or its members can't be read, nothing is filtered. The
        // desk falls back to showing all windows instead of none.
        EXPECT_EQ(stickyWindows(), row.stickies) << row.name;
        EXPECT_EQ(padWindows(), row.pads) << row.name;
        for (const QUuid& id : row.stickies)
            EXPECT_EQ(desk.isOnDesk(id), true) << row.name;
    }
    EXPECT_NE(desk.stickyPanels().value(a->uuid()), first) << "a window that went is made anew";
    EXPECT_FALSE(first->isVisible());
}

TEST_F(DeskControllerTest, aWindowThatShouldShowAndDoesNotIsShownAgain)
{
    Sticky* sticky = addSticky("Kept");
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    desk.syncPanels(false);
    StickyPanel* stickyWindow = desk.stickyPanels().value(sticky->uuid());
    FloatingPanel* padWindow = desk.padPanels().value(pad->uuid());
    ASSERT_TRUE(stickyWindow && padWindow);

    // The window manager's close is refused: the windows have no close button.
    for (FloatingPanel* window : {static_cast<FloatingPanel*>(stickyWindow), padWindow}) {
        QCloseEvent close;
        // Marks the event as coming from the window system, as a close by the window manager is; a
        // close() from the program is not spontaneous.
        QSpontaneKeyEvent::setSpontaneous(&close);
        // As the window system delivers it (sending would clear the spontaneous flag).
        static_cast<QObject*>(window)->event(&close);
        EXPECT_FALSE(close.isAccepted());
        EXPECT_TRUE(window->isOnScreen());
    }

    // Hidden or minimised behind the desk's back, the next sync brings them back, the same windows.
    stickyWindow->hide();
    padWindow->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(stickyWindow->isOnScreen());
    desk.syncPanels(false);
    // The same pointers as before: a window that is merely hidden or minimised is shown again, not
    // replaced by a new one.
    EXPECT_EQ(desk.stickyPanels().value(sticky->uuid()), stickyWindow);
    EXPECT_EQ(desk.padPanels().value(pad->uuid()), padWindow);
    EXPECT_TRUE(stickyWindow->isOnScreen());
    EXPECT_TRUE(padWindow->isOnScreen());

    // A window minimised by the window manager comes back by itself.
    stickyWindow->setWindowState(Qt::WindowMinimized);
    // No sync is called here: the panel has to notice the change by itself, which takes some turns
    // of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stickyWindow->isOnScreen(); }, 5000));
}

TEST_F(DeskControllerTest, aWindowUnderThePointerKeepsItsFrameButFollowsTheLevel)
{
    Sticky* sticky = addSticky();
    desk.syncPanels(false);
    StickyPanel* window = desk.stickyPanels().value(sticky->uuid());
    const QRect where = window->contentFrame();

    // The stored frame now differs from the window, so a sync would move it. While the sticky is
    // being dragged the window must stay put, or it would jump away from the pointer; the level
    // still changes.
    storeFrame(sticky->uuid(), QRectF(700, 300, 236, 160));
    sticky->setFloat(true);
    desk.setDragging(sticky->uuid());
    desk.syncPanels(false);
    EXPECT_EQ(window->contentFrame(), where);
    EXPECT_EQ(window->level(), FloatingPanel::Level::floating);
    // The level must reach the window system too, not just the panel's own record of it.
    EXPECT_EQ(windows.levels.value(window->windowHandle()), WindowSystem::Level::Floating);

    // A live resize holds the frame in the same way as a drag, tested on its own with the drag
    // ended.
    desk.setDragging(std::nullopt);
    window->setInLiveResize(true);
    desk.syncPanels(false);
    EXPECT_EQ(window->contentFrame(), where);

    window->setInLiveResize(false);
    desk.syncPanels(false);
    // Once neither holds it, the next sync applies the stored frame that was waiting: y 300 plus
    // 160 is 460, so the window's top lies at 900 - 460 = 440 in Qt's system.
    EXPECT_EQ(window->contentFrame(), desk.toQt(QRectF(700, 300, 236, 160)));
    EXPECT_EQ(desk.stickyPanels().value(sticky->uuid()), window);
}

TEST_F(DeskControllerTest, restackOrdersByRankStickiesBeforePadsAtEqualRanks)
{
    Sticky* low = addSticky();
    Sticky* unranked = addSticky();
    Sticky* high = addSticky();
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    // The other sticky and the pad get no rank and tie at the bottom. The counter has to be as
    // high as the highest rank, since the next window brought to the front takes the number after
    // it.
    model.updateDevice([&](DeviceState& d) {
        d.z.insert(low->uuid(), 5);
        d.z.insert(high->uuid(), 12);
        d.zCounter = 12;
    });
    desk.syncPanels(false);

    // The stack as the window server keeps it: each window brought front goes on top.
    QList<QUuid> stack;
    QList<QUuid> fronted;
    // The ID is captured by value because the parameter is gone by the time the signal fires; the
    // two lists are shared by all watchers.
    const auto watch = [&](FloatingPanel* panel, QUuid id) {
        QObject::connect(panel, &FloatingPanel::orderedFront, [&, id] {
            fronted << id;
            stack.removeAll(id);
            stack << id;
        });
    };
    for (auto it = desk.stickyPanels().cbegin(); it != desk.stickyPanels().cend(); ++it)
        watch(it.value(), it.key());
    watch(desk.padPanels().value(pad->uuid()), pad->uuid());
    const QList<QUuid> ranked{unranked->uuid(), pad->uuid(), low->uuid(), high->uuid()};

    // Clicked, a window may have been raised by the window manager: everything is ordered again.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(desk.stickyPanels().value(high->uuid()), &activate);
    // Drops whatever the activation itself brought up, so the list shows the restack alone.
    fronted.clear();
    desk.restack();
    EXPECT_EQ(fronted, ranked);
    EXPECT_EQ(stack, ranked);

    // Brought to the front by the desk itself, only the windows that must go above it move.
    desk.stickyPanels().value(unranked->uuid())->orderFrontRegardless();
    fronted.clear();
    desk.restack();
    // The unranked window, lowest in rank, is now on top. Raising the other three in rank order
    // puts all four right, so it need not be touched itself.
    EXPECT_EQ(fronted, (QList<QUuid>{pad->uuid(), low->uuid(), high->uuid()}));
    EXPECT_EQ(stack, ranked);

    fronted.clear();
    desk.restack();
    EXPECT_TRUE(fronted.isEmpty()) << "windows already in order are left alone";

    // Raising one leaves every other window where it is.
    fronted.clear();
    model.deskOps().bringToFront(low->uuid());
    // The sticky's rank goes from 5 to 13, one past the counter's 12, which puts it above the 12
    // of the former top window. No restack() is called here; the raise comes with bringToFront().
    EXPECT_EQ(fronted, (QList<QUuid>{low->uuid()}));
    EXPECT_EQ(stack, (QList<QUuid>{unranked->uuid(), pad->uuid(), high->uuid(), low->uuid()}));
    EXPECT_EQ(model.device().z.value(low->uuid()), 13);
    EXPECT_TRUE(QFile::exists(DeviceState::filePath(folder.path())));
}

// Raises of desk windows, in order, as QWidget::raise announces them.
class RaiseLog : public QObject {
public:
    // A filter on the application sees the events of all its widgets, so windows that don't exist
    // yet are logged as well.
    RaiseLog() { qApp->installEventFilter(this); }
    ~RaiseLog() override { qApp->removeEventFilter(this); }
    QList<QUuid> raised;

protected:
    // A pad window is logged under the pad's ID, since its object ID names a sheet. Returning
    // false lets the event go on to the window, so logging changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ZOrderChange) {
            if (auto* panel = qobject_cast<FloatingPanel*>(watched))
                raised << (qobject_cast<PadWindow*>(panel) ? static_cast<PadWindow*>(panel)->padID() : *panel->objectID());
        }
        return false;
    }
};

TEST_F(DeskControllerTest, aSyncBringsUpNewWindowsInRankOrderRaisingEachOnce)
{
    // Created in an order unlike their ranks, with the pad's 30 between two stickies, so neither
    // creation order nor stickies before pads would give the expected result.
    Sticky* middle = addSticky();
    Sticky* top = addSticky();
    Sticky* bottom = addSticky();
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    model.updateDevice([&](DeviceState& d) {
        d.z.insert(top->uuid(), 40);
        d.z.insert(middle->uuid(), 20);
        d.z.insert(pad->uuid(), 30);
        d.z.insert(bottom->uuid(), 10);
        d.zCounter = 40;
    });

    // Must exist before the sync, or the raises of the new windows would be missed.
    RaiseLog log;
    desk.syncPanels(false);
    EXPECT_EQ(log.raised, (QList<QUuid>{bottom->uuid(), middle->uuid(), pad->uuid(), top->uuid()}))
        << "each new window comes up once, in stacking order, and the restack leaves them be";

    // A later sync with a new sticky on top raises only that one.
    log.raised.clear();
    Sticky* added = addSticky();
    // Takes the next free rank, 41, above the 40 of the top window, so the others are already in
    // place.
    model.updateDevice([&](DeviceState& d) { d.z.insert(added->uuid(), ++d.zCounter); });
    desk.syncPanels(false);
    EXPECT_EQ(log.raised, QList<QUuid>{added->uuid()});
}

TEST_F(DeskControllerTest, frontFocusAndStateReachThePadOfASheet)
{
    Sticky* loose = addSticky();
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    desk.syncPanels(false);
    FloatingPanel* padWindow = desk.padPanels().value(pad->uuid());

    // A sheet has no window of its own; calls made with its ID must end up at the window of its
    // pad.
    EXPECT_EQ(desk.panelUI(sheet->uuid()), &padWindow->ui());
    desk.bringToFront(sheet->uuid());
    EXPECT_EQ(padWindow->ui().pulse(), 1);
    desk.focus(sheet->uuid());
    EXPECT_EQ(padWindow->ui().focusRequest(), 1);
    // Activation arrives from the window system later, so the test waits for it rather than
    // checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == padWindow; }, 2000));
    EXPECT_EQ(desk.keyWindowStickyID(), sheet->uuid()) << "a pad's window names its top sheet";

    desk.focus(loose->uuid());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == desk.stickyPanels().value(loose->uuid()); }, 2000));
    EXPECT_EQ(desk.keyWindowStickyID(), loose->uuid());

    // An unknown ID must be ignored: it may belong to a sticky that has been deleted.
    desk.bringToFront(QUuid::createUuid()); // nothing to do, nothing fails
    EXPECT_EQ(desk.panelUI(QUuid::createUuid()), nullptr);

    desk.startRenamingPad(pad->uuid());
    EXPECT_FALSE(padWindow->ui().renaming()) << "on the next turn";
    EXPECT_TRUE(QTest::qWaitFor([&] { return padWindow->ui().renaming(); }, 2000));
}

TEST_F(DeskControllerTest, anUnpluggedScreenMovesFramesOntoTheMainOneAndWritesTheFile)
{
    Sticky* onSide = addSticky();
    Sticky* onMain = addSticky();
    // Starts inside the second screen, from x 2000 to 2236. Without that screen it is pulled left
    // to 1440 - 236 - 8 = 1196; y 300 fits the main screen's visible frame and stays.
    storeFrame(onSide->uuid(), QRectF(2000, 300, 236, 160), QStringLiteral("SIDE"));
    storeFrame(onMain->uuid(), QRectF(100, 300, 236, 160));
    desk.syncPanels(false);
    const QString file = DeviceState::filePath(folder.path());

    screens.set({mainScreen}); // announces the change; the desk refits on the next turn
    // The file serves as the sign that the refit has run, so the frames may be read only after
    // this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, 2000));
    const StoredFrame moved = model.device().frames.value(onSide->uuid());
    EXPECT_EQ(moved, (StoredFrame{1440 - 236 - 8, 300, 236, 160, QStringLiteral("MAIN")}));
    EXPECT_EQ(model.device().frames.value(onMain->uuid()), (StoredFrame{100, 300, 236, 160, QStringLiteral("MAIN")}));
    // Read back from disk, so this proves what was written and not just what the model holds.
    EXPECT_EQ(DeviceState::load(folder.path()).frames.value(onSide->uuid()), moved);
    EXPECT_EQ(desk.stickyPanels().value(onSide->uuid())->contentFrame(), desk.toQt(moved.rect()));

    // Removed first, so that finding it again can only come from a new write. Here
    // screensChanged() is called directly and needs no wait.
    QFile::remove(file);
    desk.screensChanged();
    EXPECT_TRUE(QFile::exists(file)) << "written even when nothing moved";
}

TEST_F(DeskControllerTest, savingFramesRecordsWhereTheWindowsAre)
{
    Sticky* moved = addSticky();
    Sticky* collapsed = addSticky();
    collapsed->setCollapsed(true);
    Sticky* sheet = addSticky();
    Pad* pad = addPad("Pad", {sheet});
    desk.syncPanels(false);
    const StoredFrame collapsedFrame = model.device().frames.value(collapsed->uuid());

    // Qt's y 100 with a height of 170 is stored as 900 - 100 - 170 = 630, and x 1500 lies past
    // 1440, so the frame belongs to the second screen.
    desk.stickyPanels().value(moved->uuid())->setContentFrame(QRect(1500, 100, 250, 170), false);
    desk.stickyPanels().value(collapsed->uuid())->setContentFrame(QRect(600, 600, 236, 26), false);
    desk.padPanels().value(pad->uuid())->setContentFrame(QRect(40, 200, 250, 210), false);
    desk.saveFrames();

    EXPECT_EQ(model.device().frames.value(moved->uuid()), (StoredFrame{1500, 630, 250, 170, QStringLiteral("SIDE")}));
    EXPECT_EQ(moved->size(), QSizeF(250, 170)) << "a loose sticky takes the window's size";
    // The whole stored frame is as before, position included, although the window was moved to
    // 600, 600: saveFrames() leaves a collapsed sticky alone.
    EXPECT_EQ(model.device().frames.value(collapsed->uuid()), collapsedFrame) << "its expanded size stays";
    EXPECT_EQ(model.device().frames.value(pad->uuid()).rect(), QRectF(40, 900 - 200 - 210, 250, 210));
    EXPECT_EQ(model.device().frames.value(pad->uuid()).display, QStringLiteral("MAIN"));
}

TEST_F(DeskControllerTest, aMoveByTheBarIsRecordedAndAClickIsNot)
{
    Sticky* sticky = addSticky();
    Sticky* collapsed = addSticky();
    collapsed->setCollapsed(true);
    desk.syncPanels(false);
    const StoredFrame placed = model.device().frames.value(sticky->uuid());

    desk.beginStickyDrag(sticky->uuid());
    StickyPanel* window = desk.stickyPanels().value(sticky->uuid());
    EXPECT_TRUE(window->ui().lifted());
    EXPECT_EQ(desk.dragging(), sticky->uuid());
    // Moves the window itself, as the pointer would; the desk learns of it only when the drag
    // ends.
    window->move(window->pos() + QPoint(50, 20));
    desk.endStickyDrag(sticky->uuid(), false);
    EXPECT_EQ(model.device().frames.value(sticky->uuid()), placed) << "a click records nothing";
    EXPECT_FALSE(window->ui().lifted());
    EXPECT_EQ(desk.dragging(), std::nullopt);

    // The window still stands where the first drag left it, so ending this one as a move records
    // that shift of 50, 20. Down by 20 in Qt is 20 less in stored y.
    desk.beginStickyDrag(sticky->uuid());
    desk.endStickyDrag(sticky->uuid(), true);
    EXPECT_EQ(model.device().frames.value(sticky->uuid()).rect(), placed.rect().translated(50, -20));

    // A collapsed sticky keeps its expanded size in the stored frame.
    StickyPanel* small = desk.stickyPanels().value(collapsed->uuid());
    const StoredFrame before = model.device().frames.value(collapsed->uuid());
    // The window is 26 tall but the stored frame keeps its full height, so the two share only the
    // left and top edges. Those are compared below: 30 to the left, and 10 lower.
    small->move(small->pos() + QPoint(-30, 10));
    desk.beginStickyDrag(collapsed->uuid());
    desk.endStickyDrag(collapsed->uuid(), true);
    const StoredFrame after = model.device().frames.value(collapsed->uuid());
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.x, before.x - 30);
    EXPECT_EQ(top(after.rect()), top(before.rect()) - 10);
}

TEST_F(DeskControllerTest, aStickyWindowLooksLikeItsPaper)
{
    Sticky* sticky = addSticky("Buy oat milk");
    sticky->setColor(PaperColor::sky);
    desk.syncPanels(false);
    StickyPanel* window = desk.stickyPanels().value(sticky->uuid());
    const QImage image = window->grab().toImage();
    saveGrab(QPixmap::fromImage(image), "sticky-window");
    // Content starts at the panel's inset, so the offset is added to it; 100, 80 lies well inside
    // the 236 by 160 paper and below the first line of text.
    const QPoint paper = QPoint(FloatingPanel::inset, FloatingPanel::inset) + QPoint(100, 80);
    // name() leaves out the alpha, so this compares red, green and blue only.
    EXPECT_EQ(image.pixelColor(paper).name(), paperColor(PaperColor::sky).light.name());
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0) << "the margin is transparent";
}

} // namespace
