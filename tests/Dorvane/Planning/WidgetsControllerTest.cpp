// The desktop cards' panels offscreen, on fake screens: stacking, growth, dragging, hiding and the
// stored corners.
#include "Model/TodayOps.h"
#include "MouseDrag.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "WidgetTestApp.h"

#include "Planning/WidgetChrome.h"
#include "Planning/WidgetsController.h"
#include "Store/Prefs.h"
#include "Store/TodayItem.h"
#include "UI/FloatingPanel.h"
#include "UI/HoverContainer.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the controller against fake screens and a model in a temporary folder. `widgets` comes last
// because makeController() uses the harness and the model, and so that it is destroyed before
// them.
class WidgetsControllerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    std::unique_ptr<WidgetsController> widgets = makeController();

    // Shows nothing yet: the cards appear when a test calls refresh(). Assigning a second
    // controller to `widgets` stands for a restart, since the stored corners live in the model's
    // prefs and outlast the first one. The new controller is made before the old one is destroyed,
    // so for a moment both exist.
    std::unique_ptr<WidgetsController> makeController()
    {
        auto made = std::make_unique<WidgetsController>(
            WidgetsController::Services{&harness.screens, [] { return QRectF(0, 0, 1440, 900); }, {}});
        made->setModel(&model);
        return made;
    }

    // The heights the cards report arrive on the next turns of the event loop.
    static void settle()
    {
        // More than one turn, because handling a reported height can queue further events.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    // Null if the panel holds something other than a WidgetChrome.
    static WidgetChrome* chrome(FloatingPanel* panel)
    {
        return qobject_cast<WidgetChrome*>(panel->container()->content());
    }

    // The raw stored text, whose y counts from the bottom of the screen, unlike contentFrame().
    QString stored(const QString& id) const { return model.prefs().stringValue(WidgetsController::positionKey(id)); }
};

// Where each card stood when it was first shown.
class FirstShownAt : public QObject {
public:
    // Keyed by the panel, keeping the first place alone: a later show of the same panel does not
    // overwrite it.
    QHash<QObject*, QPoint> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object in it, so the
        // cast picks out the panels.
        if (event->type() == QEvent::Show && !at.contains(watched))
            if (auto* panel = qobject_cast<FloatingPanel*>(watched))
                at.insert(watched, panel->contentFrame().topLeft());
        // False lets the event go on to its receiver; true would swallow it and keep the panel
        // from handling its own show.
        return false;
    }
};

TEST_F(WidgetsControllerTest, firstRunStacksTodayThenResurfacedAtTheTopLeft)
{
    model.todayOps().addTodayItem(QStringLiteral("Water plants"));
    FirstShownAt shown;
    // In place just for the refresh, so the places noted are those before the cards report their
    // heights.
    qApp->installEventFilter(&shown);
    widgets->refresh();
    qApp->removeEventFilter(&shown);
    settle();
    FloatingPanel* today = widgets->today();
    FloatingPanel* resurface = widgets->resurface();
    ASSERT_TRUE(today && resurface);
    EXPECT_TRUE(today->isVisible() && resurface->isVisible());
    EXPECT_EQ(today->level(), FloatingPanel::desktopLevel);
    EXPECT_EQ(today->accessibleName(), "Today widget");
    EXPECT_EQ(resurface->accessibleName(), "Resurfaced widget");

    // 46 below the top of the screen's frame, 20 in from its visible frame's left edge.
    const QRect todayCard = today->contentFrame();
    EXPECT_EQ(todayCard.topLeft(), QPoint(20, 46));
    EXPECT_EQ(todayCard.width(), 262);
    EXPECT_EQ(todayCard.height(), chrome(today)->naturalHeight());
    // Shows that the reported height has replaced the provisional one.
    EXPECT_NE(todayCard.height(), WidgetsController::firstHeight);
    const QRect resurfaceCard = resurface->contentFrame();
    // Resurfaced starts 12 below Today's lower edge. Adding y and height avoids QRect::bottom(),
    // which is one less than that edge.
    EXPECT_EQ(resurfaceCard.topLeft(), QPoint(20, todayCard.y() + todayCard.height() + 12));
    EXPECT_EQ(resurfaceCard.height(), chrome(resurface)->naturalHeight());
    EXPECT_EQ(today->geometry(), FloatingPanel::windowFrame(todayCard));
    // Shown at their places, not moved there afterwards.
    EXPECT_EQ(shown.at.value(today), todayCard.topLeft());
    // Only x is compared, because this card's y depends on Today's height, which may still change
    // after the first show.
    EXPECT_EQ(shown.at.value(resurface).x(), 20);
}

TEST_F(WidgetsControllerTest, aTallerTodayCardGrowsDownAndPushesTheResurfacedCard)
{
    model.todayOps().addTodayItem(QStringLiteral("One"));
    widgets->refresh();
    settle();
    const QRect before = widgets->today()->contentFrame();
    const QRect below = widgets->resurface()->contentFrame();

    model.todayOps().addTodayItem(QStringLiteral("Two"));
    settle();
    const QRect after = widgets->today()->contentFrame();
    const int grown = after.height() - before.height();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(after.topLeft(), before.topLeft());
    // The lower card keeps its size and moves by exactly the height gained, so the gap stays the
    // same.
    EXPECT_EQ(widgets->resurface()->contentFrame(), below.translated(0, grown));

    // Taking a line away runs the same path backwards: both frames return to exactly what they
    // were.
    model.todayOps().removeTodayItem(*model.today().first());
    settle();
    EXPECT_EQ(widgets->today()->contentFrame(), before);
    EXPECT_EQ(widgets->resurface()->contentFrame(), below);
}

TEST_F(WidgetsControllerTest, onlyADragOfMoreThanThreePointsStoresTheCorner)
{
    widgets->refresh();
    settle();
    FloatingPanel* today = widgets->today();
    const QRect start = today->contentFrame();
    WidgetChrome* card = chrome(today);

    // A move of 2 across and 2 down is about 2.8 points long, under the limit of 3, so it counts
    // as no drag: nothing moves and nothing is stored.
    MouseDrag::drag(card, {QPointF(100, 5), QPointF(102, 7)});
    EXPECT_FALSE(model.prefs().isStored(WidgetsController::positionKey(WidgetsController::todayID)));
    EXPECT_EQ(today->contentFrame(), start);

    MouseDrag::drag(card, {QPointF(100, 5), QPointF(140, 35)});
    // The card goes from (20, 46) to (60, 76). Counted from the bottom of a 900-point screen that
    // is 900 - 76 = 824, so the stored text is "{60, 824}".
    EXPECT_EQ(today->contentFrame(), start.translated(40, 30));
    // Stored coordinates grow upward from the bottom of the 900-point screen.
    EXPECT_EQ(stored(WidgetsController::todayID), QStringLiteral("{60, %1}").arg(900 - 76));
    // Having no stored corner is what keeps a card in the stack; storing one for both would pin
    // this card too.
    EXPECT_FALSE(model.prefs().isStored(WidgetsController::positionKey(WidgetsController::resurfaceID)));

    // The next stacking leaves the dragged card and puts the other one below it, at the left edge.
    widgets->refresh();
    settle();
    EXPECT_EQ(today->contentFrame(), start.translated(40, 30));
    const QRect moved = today->contentFrame();
    EXPECT_EQ(widgets->resurface()->contentFrame().topLeft(), QPoint(20, moved.y() + moved.height() + 12));

    // A restart puts it back at its corner.
    widgets = makeController();
    widgets->refresh();
    settle();
    // The new controller has just the stored text to go by, so this checks the conversion in both
    // directions.
    EXPECT_EQ(widgets->today()->contentFrame().topLeft(), moved.topLeft());
}

TEST_F(WidgetsControllerTest, theDeskSwitchesHideBothCardsAndBringThemBackWhereTheyWere)
{
    const struct {
        const char* what;
        // Toggles its switch, so the same call hides the cards and, made again, brings them back.
        std::function<void()> flip;
    } switches[] = {
        {"setting", [&] { model.prefs().setValue(QStringLiteral("showWidgets"), !model.prefs().boolValue(QStringLiteral("showWidgets"))); }},
        {"hidden", [&] { model.updateDevice([](DeviceState& device) { device.hidden = !device.hidden; }); }},
        {"presentation", [&] { model.updateDevice([](DeviceState& device) { device.presentation = !device.presentation; }); }},
    };
    widgets->refresh();
    settle();
    FloatingPanel* today = widgets->today();
    FloatingPanel* resurface = widgets->resurface();
    // Moves this card by hand so that the loop covers both kinds of place: Today's stacked one and
    // this stored one.
    MouseDrag::drag(chrome(resurface), {QPointF(100, 5), QPointF(300, 205)});
    const QRect todayFrame = today->contentFrame();
    const QRect resurfaceFrame = resurface->contentFrame();
    for (const auto& flip : switches) {
        flip.flip();
        // Hiding is checked without settle(), so it has to take effect within refresh() itself.
        widgets->refresh();
        EXPECT_FALSE(today->isVisible()) << flip.what;
        EXPECT_FALSE(resurface->isVisible()) << flip.what;
        flip.flip();
        widgets->refresh();
        settle();
        EXPECT_EQ(widgets->today(), today) << "kept, never made again";
        EXPECT_TRUE(today->isVisible() && resurface->isVisible()) << flip.what;
        EXPECT_EQ(today->contentFrame(), todayFrame) << flip.what;
        EXPECT_EQ(resurface->contentFrame(), resurfaceFrame) << flip.what;
    }
}

TEST_F(WidgetsControllerTest, aStoredCornerIsReadLeniently)
{
    // The value as stored, and where the card's top left lands (Qt coordinates); none: stacked.
    const struct {
        // A QVariant, since the value may be text, a list or a number. The list case is a pair
        // split at its comma, which is put together again before reading.
        QVariant value;
        // y is turned over: 900 - 700 = 200. Corners off the screen are pulled in to 8 points from
        // the edges: 1440 - 262 - 8 = 1170 across, 25 + 8 = 33 at the top, 900 - 8 - 200 = 692 at
        // the bottom. 1e308 is still a finite number and is pulled in the same way, while 1e999
        // overflows a double and is refused like nan and inf.
        std::optional<QPoint> topLeft;
    } cases[] = {
        {QStringLiteral("{300, 700}"), QPoint(300, 200)},
        {QStringLiteral("{300.4,700}"), QPoint(300, 200)},
        {QStringList{QStringLiteral("{300"), QStringLiteral(" 700}")}, QPoint(300, 200)},
        {QStringLiteral("{5000, 5000}"), QPoint(1440 - 262 - 8, 25 + 8)},
        {QStringLiteral("{1e308, -1e308}"), QPoint(1440 - 262 - 8, 900 - 8 - 200)},
        {QStringLiteral("{1e999, 5}"), std::nullopt},
        {QStringLiteral("{nan, inf}"), std::nullopt},
        {QStringLiteral("{300}"), std::nullopt},
        {QStringLiteral("garbage"), std::nullopt},
        {QString(), std::nullopt},
        {QVariant(42), std::nullopt},
    };
    for (const auto& c : cases) {
        const QString key = WidgetsController::positionKey(WidgetsController::todayID);
        model.prefs().setValue(key, c.value);
        // A new controller for each case, so no panel carries its place over from the case before.
        widgets = makeController();
        widgets->refresh();
        settle();
        const QRect card = widgets->today()->contentFrame();
        const std::string what = c.value.toString().toStdString();
        if (c.topLeft) {
            // A corner moved onto the screen keeps the 200-point first height for the check.
            EXPECT_EQ(card.topLeft(), *c.topLeft) << what;
        } else {
            // A value that cannot be read counts as no value: the card takes its first place in
            // the stack.
            EXPECT_EQ(card.topLeft(), QPoint(20, 46)) << what;
        }
    }
}

TEST_F(WidgetsControllerTest, aCardOnAScreenThatWentAwayComesBack)
{
    // The second screen adjoins the first on the right, so x from 1440 onwards lies on it.
    harness.screens.set({harness.screens.list.first(),
        Screens::Screen{QStringLiteral("SIDE"), QRectF(1440, 0, 1280, 800), QRectF(1440, 0, 1280, 800)}});
    const QString key = WidgetsController::positionKey(WidgetsController::todayID);
    model.prefs().setValue(key, QStringLiteral("{2000, 600}"));
    widgets->refresh();
    settle();
    // 900 - 600 = 300: y is turned over by the first screen's height of 900, even though the card
    // lies on the 800-high second screen.
    EXPECT_EQ(widgets->today()->contentFrame().topLeft(), QPoint(2000, 300));

    harness.screens.set({harness.screens.list.first()});
    widgets->keepOnScreen();
    const QRect card = widgets->today()->contentFrame();
    // The rectangle is the remaining screen without its top 25 points; the whole card has to fit
    // in it, not just its corner.
    EXPECT_TRUE(QRect(0, 25, 1440, 875).contains(card)) << card.x() << "," << card.y();
    // keepOnScreen() moves the panel alone, so the corner the user chose is still there to be read
    // later.
    EXPECT_EQ(model.prefs().stringValue(key), "{2000, 600}") << "the stored corner is not rewritten";
}

} // namespace
