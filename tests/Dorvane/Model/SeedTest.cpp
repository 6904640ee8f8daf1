/*
 * Checks how the sample desk is created, replaced, saved and reopened through SampleOps. A test
 * starts from an empty model on a temporary folder, calls seedIfNeeded or restoreSampleNotes with
 * fake screens, then compares the store's contents with the device state that holds frames,
 * stacking order and flags. Seeding hangs on two things, the stored seeded flag and whether the
 * store already holds a sticky, so the tests vary both. The last two tests cover the pure helpers
 * that supply sample dates and the sketch's strokes.
 */
#include "FakeModelServices.h"
#include "FakeScreens.h"
#include "FakeWarningAlerts.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/SampleOps.h"
#include "Model/Seed.h"
#include "Model/StickyText.h"
#include "Store/Clock.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "Store/UndoManager.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString display = QStringLiteral("5F0C1A2B-0000-5000-8000-00000000D15B");

// A 1440 × 875 visible frame that does not start at the origin, so every offset shows.
Screens::Screen screenOf(double visibleHeight)
{
    // y grows upwards here: the visible frame's top edge is y + height, 915 for a height of 875,
    // and a sticky's own y is its bottom edge.
    const QRectF visible(100, 40, 1440, visibleHeight);
    // The full frame reaches 40 further down and 25 further up than the visible one, so 875 gives
    // a frame from 0 to 940. Code that placed stickies by the full frame would miss the expected
    // positions by 25.
    return Screens::Screen{display, visible.adjusted(0, -40, 0, 25), visible};
}

// One comparison covers six kinds of object at once. The fields share a type, so a changed order
// would still compile; countsOf and the constants below must list their values in this same order.
struct Counts {
    qsizetype stickies, pads, notes, databases, sets, today;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(ModelContext& ctx)
{
    return {ctx.count<Sticky>(), ctx.count<Pad>(), ctx.count<Note>(), ctx.count<Database>(), ctx.count<DesktopSet>(),
        ctx.count<TodayItem>()};
}

// The 11 stickies are 5 loose ones on the desk plus 3 sheets in each of the 2 pads.
const Counts wholeSample{11, 2, 8, 2, 3, 4};
// What seeding makes when there is no screen to place stickies on: the same 8 notes and 2
// databases, and nothing that belongs to the desk.
const Counts notesOnly{0, 0, 8, 2, 0, 0};

// Gives the stickies that sit in no pad, in the order fetch returns them. The tests pick them by
// index (0 dentist, 1 Saturday, 2 linked note, 3 sketch, 4 tea), so a change in the order of
// creation or fetching breaks them.
QList<Sticky*> deskStickies(AppModel& model)
{
    QList<Sticky*> desk;
    for (Sticky* sticky : model.context().fetch<Sticky>())
        if (!sticky->padUUID())
            desk << sticky;
    return desk;
}

// Gives the sheets of one pad sorted by padOrder, so index 0 is the sheet with the lowest order
// whatever order the store returns.
QList<Sticky*> sheetsOf(AppModel& model, const Pad& pad)
{
    return model.context().fetch<Sticky>([&](const Sticky& s) { return s.padUUID() == pad.uuid(); },
        [](const Sticky& a, const Sticky& b) { return a.padOrder() < b.padOrder(); });
}

// Gives each test its own folder and empty model. Members are built in the order written: harness
// needs folder and calendar, and model is a reference into harness, so those must stay above it.
// The clock and now are built from the same instant, which is what lets tests compare exact times
// such as now plus 100 seconds.
class SeedTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    QDateTime now = TestTime::worked(calendar);
    ModelHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeScreens screens{{screenOf(875)}};
    FakeWarningAlerts alerts;

    // restoreSampleNotes asks for confirmation through this object; with none set it does nothing,
    // as anUnansweredRestoreChangesNothing shows.
    void SetUp() override { model.sampleOps().setWarningAlerts(&alerts); }
    bool deviceFileExists() const { return QFile::exists(DeviceState::filePath(folder.path())); }
};

TEST_F(SeedTest, firstRunSeedsTheSampleWithItsRanksAndFrames)
{
    model.sampleOps().seedIfNeeded(screens);

    ModelContext& ctx = model.context();
    EXPECT_EQ(countsOf(ctx), wholeSample);
    // Seeding must finish its own save and leave nothing to undo, or the user's first Undo would
    // take the sample away.
    EXPECT_FALSE(ctx.hasChanges());
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.device().seeded);
    // The device state on disk must already match the one in memory, without a call to saveNow.
    EXPECT_EQ(DeviceState::load(folder.path()), model.device());
    EXPECT_EQ(model.stickies().size(), 11);

    // Visible frame (100, 40) 1440 × 875: its top edge is at 915.
    struct Placed {
        QRectF frame;
        qint64 z;
    };
    const QList<Sticky*> desk = deskStickies(model);
    const QList<Pad*> pads = ctx.fetch<Pad>();
    // Stops the test here on a wrong count, since the table below indexes both lists.
    ASSERT_EQ(desk.size(), 5);
    ASSERT_EQ(pads.size(), 2);
    // Traced for the sketch: y 315 + height 190 = 505, which is 410 below the top edge at 915. A
    // pad's frame is 34 taller than its sheets: 150 gives 184, and 110 gives 144.
    const QList<std::pair<QUuid, Placed>> expected = {
        {desk[0]->uuid(), {QRectF(1278, 751, 236, 150), 11}},
        {desk[1]->uuid(), {QRectF(1278, 513, 236, 226), 12}},
        {desk[2]->uuid(), {QRectF(1268, 263, 248, 236), 13}},
        {desk[3]->uuid(), {QRectF(130, 315, 220, 190), 14}},
        {desk[4]->uuid(), {QRectF(420, 105, 220, 112), 15}},
        {pads[0]->uuid(), {QRectF(1016, 49, 236, 184), 16}},
        {pads[1]->uuid(), {QRectF(1278, 103, 236, 144), 17}},
    };
    const DeviceState& device = model.device();
    // Five loose stickies and two pads have a frame; the six sheets have none. The counter starts
    // at 10 and goes up by one for each placed item, giving 11 to 17.
    EXPECT_EQ(device.frames.size(), 7);
    EXPECT_EQ(device.z.size(), 7);
    EXPECT_EQ(device.zCounter, 17);
    for (const auto& [id, placed] : expected) {
        // value() returns a default frame for an unknown id, so a missing entry fails the
        // comparison too. The z value is printed to tell which item failed.
        EXPECT_EQ(device.frames.value(id), StoredFrame::from(placed.frame, display)) << placed.z;
        EXPECT_EQ(device.z.value(id), placed.z);
    }
}

TEST_F(SeedTest, deskStickiesCarryTheirContent)
{
    model.sampleOps().seedIfNeeded(screens);
    const QList<Sticky*> desk = deskStickies(model);
    ASSERT_EQ(desk.size(), 5);

    struct Look {
        StickyKind kind;
        PaperColor color;
        QSizeF size;
        QString title;
    };
    const Look looks[] = {
        {StickyKind::text, PaperColor::lemon, {236, 150}, QStringLiteral("Call dentist")},
        {StickyKind::list, PaperColor::mint, {236, 226}, QStringLiteral("Saturday")},
        {StickyKind::linked, PaperColor::sky, {248, 236}, QString()},
        {StickyKind::draw, PaperColor::lilac, {220, 190}, QStringLiteral("Onboarding idea")},
        {StickyKind::text, PaperColor::peach, {220, 112}, QStringLiteral("Tea")},
    };
    // The linked sticky has an empty title of its own; the title it stands for is read from its
    // note further down.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(desk[i]->kindRaw(), rawValue(looks[i].kind)) << i;
        EXPECT_EQ(desk[i]->colorRaw(), rawValue(looks[i].color)) << i;
        EXPECT_EQ(desk[i]->size(), looks[i].size) << i;
        EXPECT_EQ(desk[i]->displayTitle(), looks[i].title) << i;
    }

    const Sticky& dentist = *desk[0];
    EXPECT_EQ(dentist.plainText(), QStringLiteral("Call dentist\nreschedule cleaning → anything after 3pm"));
    EXPECT_EQ(dentist.due(), now.addSecs(100));
    EXPECT_EQ(dentist.levelRaw(), 2);
    EXPECT_EQ(dentist.attributedText().normalized(), stickyRichText(dentist.plainText()).normalized());

    // Turns each item into one line so that indent, state and text are compared together: two
    // spaces per indent level, then "x " if done or "- " if not. Oat milk, at indent 1 and done,
    // becomes "  x Oat milk".
    QStringList rows;
    for (const CheckItem& item : desk[1]->items())
        rows << QString(item.indent * 2, QLatin1Char(' ')) + (item.done ? "x " : "- ") + item.text;
    EXPECT_EQ(rows, (QStringList{"- Groceries", "  x Oat milk", "  - Lemons", "  x Basil", "- Call landlord",
                        "- Bike to repair shop"}));

    const Note* plan = model.note(desk[2]->noteUUID());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->title(), QStringLiteral("Q4 launch plan"));

    EXPECT_EQ(desk[3]->strokes(), sampleSketchStrokes());

    const Sticky& tea = *desk[4];
    EXPECT_EQ(tea.plainText(), QStringLiteral("Tea\nthen reply to Sam"));
    // The timer is already running: 170 of 180 seconds are left, so it started 10 seconds before
    // now. A running timer has an end time and no stored remainder, hence the empty timerLeft.
    EXPECT_EQ(tea.timerTotal(), 180.0);
    EXPECT_EQ(tea.timerEnd(), now.addSecs(170));
    EXPECT_FALSE(tea.timerLeft());
}

TEST_F(SeedTest, padsSetsAndTodayItems)
{
    model.sampleOps().seedIfNeeded(screens);
    ModelContext& ctx = model.context();

    const QList<Pad*> pads = ctx.fetch<Pad>();
    ASSERT_EQ(pads.size(), 2);
    EXPECT_EQ(pads[0]->name(), QStringLiteral("Lisbon trip"));
    EXPECT_FALSE(pads[0]->collapsed());
    EXPECT_EQ(pads[1]->name(), QStringLiteral("Studio"));
    EXPECT_TRUE(pads[1]->collapsed());

    const QList<Sticky*> lisbon = sheetsOf(model, *pads[0]);
    const QList<Sticky*> studio = sheetsOf(model, *pads[1]);
    ASSERT_EQ(lisbon.size(), 3);
    ASSERT_EQ(studio.size(), 3);
    EXPECT_EQ(lisbon[0]->kind(), StickyKind::list);
    EXPECT_EQ(lisbon[0]->listTitle(), QStringLiteral("Packing"));
    EXPECT_EQ(lisbon[0]->items().size(), 3);
    EXPECT_EQ(lisbon[1]->plainText(), QStringLiteral("Flights\nTAP 1347 · Dec 12 · 08:40\nSeat 14A, bag drop T1"));
    EXPECT_EQ(lisbon[2]->color(), PaperColor::mint);
    EXPECT_EQ(studio[0]->plainText(), QStringLiteral("Wi-Fi\nBluebird_5G · mint-heron-57"));
    EXPECT_EQ(studio[2]->plainText(), QStringLiteral("Printer\nHP-2F · tray 2 has the A4"));
    for (const Sticky* sheet : lisbon + studio) {
        EXPECT_EQ(sheet->height(), sheet->padUUID() == pads[0]->uuid() ? 150 : 110);
        // A sheet is placed through its pad, so it must have no frame of its own.
        EXPECT_FALSE(model.device().frames.contains(sheet->uuid()));
    }

    const QList<Sticky*> desk = deskStickies(model);
    const QList<DesktopSet*> sets = model.sets();
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0]->name(), QStringLiteral("Everything"));
    // Everything has no member list at all, rather than a list naming all items. Work and Life do
    // name theirs, and the comparison includes the order.
    EXPECT_EQ(sets[0]->members(), std::nullopt);
    EXPECT_EQ(sets[0]->focusName(), std::nullopt);
    EXPECT_EQ(sets[1]->name(), QStringLiteral("Work"));
    // Tea, desk[4], is the one item that belongs to both Work and Life.
    EXPECT_EQ(sets[1]->members(), (QList<QUuid>{desk[2]->uuid(), desk[3]->uuid(), desk[4]->uuid(), pads[1]->uuid()}));
    EXPECT_TRUE(sets[1]->focusName());
    EXPECT_EQ(sets[2]->name(), QStringLiteral("Life"));
    EXPECT_EQ(sets[2]->members(), (QList<QUuid>{desk[0]->uuid(), desk[1]->uuid(), desk[4]->uuid(), pads[0]->uuid()}));
    EXPECT_EQ(sets[2]->focusName(), QStringLiteral("Personal Focus"));
    EXPECT_EQ(model.device().activeSet, sets[0]->uuid());

    // Each line reads order, done as 1 or 0, then text: "0 1 Send launch invites" is the first
    // item, already done.
    QStringList today;
    for (const TodayItem* item : model.today())
        today << QStringLiteral("%1 %2 %3").arg(item->order()).arg(item->done()).arg(item->text());
    EXPECT_EQ(today, (QStringList{"0 1 Send launch invites", "1 0 Review pricing page copy", "2 0 Book Lisbon flights",
                         "3 0 30 min deep work: onboarding"}));
}

TEST_F(SeedTest, notesDatabasesAndTheirDates)
{
    model.sampleOps().seedIfNeeded(screens);
    const QList<Note*> notes = model.context().fetch<Note>();
    ASSERT_EQ(notes.size(), 8);

    // One row per note, in fetch order. The title is matched as a prefix, so an empty one matches
    // anything and the separate isEmpty check makes sure a title exists. No updatedDaysAgo means
    // updated at now.
    struct Expect {
        const char* title; // empty: left open
        const char* space;
        int blocks;
        bool pinned;
        std::optional<int> updatedDaysAgo;
        bool openedWithUpdated;
    };
    const Expect expected[] = {
        {"Q4 launch plan", "Work", 17, true, std::nullopt, false},
        {"Pricing experiments", "Work", 6, false, 1, false},
        {"", "Personal", 3, false, 3, false},
        {"Lisbon trip", "Lisbon Trip", 7, true, 4, false},
        {"", "Personal", 1, false, 8, false},
        {"Call notes — design review", "Inbox", 2, false, 10, false},
        {"Gift ideas for ", "Personal", 1, false, 35, true},
        {"Weekly review template", "Work", 1, false, 21, true},
    };
    for (int i = 0; i < 8; ++i) {
        const Note& note = *notes[i];
        const Expect& e = expected[i];
        EXPECT_TRUE(note.title().startsWith(QString::fromUtf8(e.title))) << i;
        EXPECT_FALSE(note.title().isEmpty()) << i;
        EXPECT_EQ(note.space(), QString::fromUtf8(e.space)) << i;
        EXPECT_EQ(note.blocks().size(), e.blocks) << i;
        EXPECT_EQ(note.pinned(), e.pinned) << i;
        // Days are counted as exactly 86400 seconds, not as calendar days, so a clock change in
        // between does not shift the expected time. One day ago is now minus 86400 seconds.
        EXPECT_EQ(note.updated(), now.addSecs(-86400LL * e.updatedDaysAgo.value_or(0))) << i;
        // Two notes were last opened when they were last updated, 35 and 21 days ago; the other
        // six were opened now.
        EXPECT_EQ(note.opened(), e.openedWithUpdated ? note.updated() : now) << i;
    }

    // Note 1's outline, and the two database blocks showing the two databases.
    const QList<BlockData> plan = notes[0]->blocks();
    // Block 9 is folded and block 10 is indented one level beneath it, so the sample includes an
    // outline with hidden content.
    EXPECT_EQ(plan[9].text, QStringLiteral("Press kit + screenshots"));
    EXPECT_TRUE(plan[9].folded);
    EXPECT_EQ(plan[10].indent, 1);
    EXPECT_TRUE(plan[10].done);
    // The id is copied from the block under test because it can't be known beforehand. The
    // comparison then shows that the remaining fields have their defaults: an empty closing
    // paragraph. The tracker row below uses the same approach.
    EXPECT_EQ(plan[16], (BlockData{plan[16].id, BlockKind::paragraph}));

    const QList<Database*> databases = model.context().fetch<Database>();
    ASSERT_EQ(databases.size(), 2);
    EXPECT_EQ(plan[14].kind, BlockKind::database);
    // The block refers to its database by id, so seeding must give it the id of the database it
    // really created.
    EXPECT_EQ(plan[14].databaseID, databases[0]->uuid());
    EXPECT_EQ(plan[14].databaseView, QStringLiteral("board"));
    const BlockData books = notes[2]->blocks()[1];
    EXPECT_EQ(books.databaseID, databases[1]->uuid());
    EXPECT_EQ(books.databaseView, QStringLiteral("table"));
    EXPECT_EQ(databases[1]->name(), QStringLiteral("Books"));

    const QList<DBRow> tracker = databases[0]->rows();
    ASSERT_EQ(tracker.size(), 5);
    EXPECT_EQ(tracker[1], (DBRow{tracker[1].id, QStringLiteral("App Store listing"), 1, QStringLiteral("ME"),
                              TestTime::at(calendar, 2026, 11, 20), 2, 5}));
    EXPECT_EQ(tracker[4].due, TestTime::at(calendar, 2026, 12, 2));
    for (const DBRow& row : databases[1]->rows()) {
        EXPECT_EQ(row.owner, QStringLiteral("ME"));
        EXPECT_EQ(row.subTotal, 0);
    }
}

// One screen height with the offsets expected on it. Sketch, tea and Studio move up on a short
// screen, while Lisbon moves down on a tall one. The figures fit min(410, height − 300), min(698,
// height − 150), max(682, height − 242) and min(668, height − 70).
struct ScreenCase {
    double visibleHeight;
    double sketchY, teaY, lisbonY, studioY; // offsets below the visible frame's top edge
};

TEST_F(SeedTest, offsetsFollowTheVisibleFrameHeight)
{
    // The Lisbon pad keeps the larger offset even where it runs below a short screen.
    const ScreenCase cases[] = {
        {875, 410, 698, 682, 668},
        {700, 400, 550, 682, 630},
        {1200, 410, 698, 958, 668},
    };
    for (const ScreenCase& c : cases) {
        // Each height needs a new folder and model, because a seeded model ignores further calls
        // to seedIfNeeded.
        QTemporaryDir dir;
        ModelHarness fresh(dir.path(), calendar);
        FakeScreens one{{screenOf(c.visibleHeight)}};
        fresh.model.sampleOps().seedIfNeeded(one);
        const double top = 40 + c.visibleHeight;
        const auto topOffset = [&](const QUuid& id) {
            const StoredFrame frame = fresh.model.device().frames.value(id);
            // Turns a stored bottom edge back into a distance from the top. For Lisbon at height
            // 700: top is 740 and the offset 682, so with its height of 184 the pad's y is −126,
            // below the visible frame's bottom at 40.
            return top - frame.y - frame.h;
        };
        const QList<Sticky*> desk = deskStickies(fresh.model);
        const QList<Pad*> pads = fresh.model.context().fetch<Pad>();
        ASSERT_EQ(desk.size(), 5);
        EXPECT_EQ(topOffset(desk[3]->uuid()), c.sketchY) << c.visibleHeight;
        EXPECT_EQ(topOffset(desk[4]->uuid()), c.teaY) << c.visibleHeight;
        EXPECT_EQ(topOffset(pads[0]->uuid()), c.lisbonY) << c.visibleHeight;
        EXPECT_EQ(topOffset(pads[1]->uuid()), c.studioY) << c.visibleHeight;
    }
}

TEST_F(SeedTest, seededFlagAndExistingStickiesDecide)
{
    // Already seeded: nothing is counted, created or written.
    model.updateDevice([](DeviceState& d) { d.seeded = true; });
    model.sampleOps().seedIfNeeded(screens);
    EXPECT_EQ(countsOf(model.context()), (Counts{0, 0, 0, 0, 0, 0}));
    // Also shows that updateDevice above changed the state in memory without writing the file at
    // once.
    EXPECT_FALSE(deviceFileExists());

    // Not seeded, but an archived sticky exists: nothing is created, the flag is stored.
    QTemporaryDir dir;
    ModelHarness other(dir.path(), calendar);
    // An archived sticky isn't on the desk but still counts as existing data, so seeding must not
    // add a sample beside it.
    other.model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon))->setArchived(true);
    other.model.sampleOps().seedIfNeeded(screens);
    EXPECT_EQ(countsOf(other.model.context()), (Counts{1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(other.model.device().seeded);
    EXPECT_TRUE(DeviceState::load(dir.path()).seeded);
    // The counter still has its starting value, so nothing was placed.
    EXPECT_EQ(other.model.device().zCounter, 10);
}

TEST_F(SeedTest, withoutAMainScreenOnlyNotesAndDatabasesAreMade)
{
    FakeScreens none;
    model.sampleOps().seedIfNeeded(none);
    EXPECT_EQ(countsOf(model.context()), notesOnly);
    EXPECT_TRUE(model.device().frames.isEmpty());
    EXPECT_EQ(model.device().activeSet, std::nullopt);
    EXPECT_EQ(model.device().zCounter, 10);
    // The flag is set even though no stickies were made, so a later call with a screen will not
    // add them.
    EXPECT_TRUE(model.device().seeded);
    EXPECT_FALSE(model.context().hasChanges()); // the closing save stored the notes
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_EQ(model.notes().size(), 8);
}

TEST_F(SeedTest, restoringTwiceLeavesOneFreshCopyAndNoUndo)
{
    model.sampleOps().seedIfNeeded(screens);
    const QUuid firstDentist = deskStickies(model)[0]->uuid();
    // Gives the restore something to clear: a twelfth sticky with an undo step, then device values
    // that differ from a fresh desk. Without these, the checks for an empty undo stack and reset
    // state would prove little.
    model.withUndoGroup(QStringLiteral("New Sticky"), [&] {
        model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::sky));
    });
    model.updateDevice([](DeviceState& d) {
        d.hidden = true;
        d.newCount = 4;
        d.widgets.insert(QStringLiteral("widget.today"), StoredFrame{1, 2, 3, 4, {}});
    });
    ASSERT_TRUE(model.undoManager()->canUndo());

    // The second run has to delete what the first one made; leftovers would show up as doubled
    // counts.
    model.sampleOps().restoreSampleNotes(screens);
    model.sampleOps().restoreSampleNotes(screens);

    EXPECT_EQ(countsOf(model.context()), wholeSample);
    EXPECT_EQ(model.stickies().size(), 11);
    EXPECT_EQ(model.notes().size(), 8);
    // A restore creates new objects with new ids instead of reusing the old ones.
    EXPECT_EQ(model.sticky(firstDentist), nullptr);
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_FALSE(model.undoManager()->canRedo());

    const DeviceState& device = model.device();
    EXPECT_TRUE(device.seeded);
    EXPECT_FALSE(device.hidden);
    EXPECT_EQ(device.newCount, 0);
    EXPECT_TRUE(device.widgets.isEmpty());
    EXPECT_EQ(device.zCounter, 17);
    EXPECT_EQ(device.frames.size(), 7);
    EXPECT_EQ(device.activeSet, model.sets().first()->uuid());

    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown[0],
        (WarningAlert{QStringLiteral("Restore the sample stickies and notes?"),
            QStringLiteral("This deletes everything you’ve created in Dorvane on this computer."),
            {QStringLiteral("Restore"), QStringLiteral("Cancel")}}));
    ASSERT_EQ(harness.toasts.shown.size(), 2);
    EXPECT_EQ(harness.toasts.shown[1].text, QStringLiteral("Sample notes restored"));
    EXPECT_FALSE(harness.toasts.shown[1].hasButton());
    EXPECT_EQ(model.deskRevision(), 2);
    EXPECT_TRUE(harness.desk.calls.contains(QStringLiteral("sync:0")));
    // Unlike first-run seeding, a restore returns with a save still pending.
    EXPECT_TRUE(model.savePending());

    // Undo after a restore brings nothing back.
    model.undo();
    EXPECT_EQ(countsOf(model.context()), wholeSample);
}

TEST_F(SeedTest, anUnansweredRestoreChangesNothing)
{
    model.sampleOps().seedIfNeeded(screens);
    const DeviceState before = model.device();
    const QList<Sticky*> stickies = model.stickies();

    // The answer is the index of the chosen button: 1 is Cancel, and an empty value means no
    // button was chosen. Neither may delete anything.
    for (std::optional<qsizetype> answer : {std::optional<qsizetype>(1), std::optional<qsizetype>()}) {
        alerts.answer = answer;
        model.sampleOps().restoreSampleNotes(screens);
    }
    model.sampleOps().setWarningAlerts(nullptr);
    model.sampleOps().restoreSampleNotes(screens);

    // Two questions for three calls: the last call had nothing to ask with, and counts as a
    // refusal.
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(model.device(), before);
    // Compares pointers, so deleting the stickies and creating equal ones would fail as well.
    EXPECT_EQ(model.context().fetch<Sticky>(), stickies);
    EXPECT_FALSE(model.context().hasChanges());
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(SeedTest, aSeededDeskSurvivesSavingAndReopening)
{
    QTemporaryDir dir;
    // Uses plain AppModel objects instead of the harness, because the model must be destroyed and
    // built again on the same folder.
    const AppModel::Config config{false, dir.path(), dir.path(), calendar, dir.path() + QStringLiteral("/prefs.ini")};
    DeviceState seeded;
    {
        // The inner scopes end one model before the next opens the same files, so what is compared
        // has really been read from disk.
        AppModel first(config);
        first.sampleOps().seedIfNeeded(screens);
        first.saveNow();
        seeded = first.device();
    }
    {
        AppModel reopened(config);
        EXPECT_EQ(reopened.device(), seeded);
        EXPECT_EQ(countsOf(reopened.context()), wholeSample);
        const QList<Sticky*> desk = deskStickies(reopened);
        ASSERT_EQ(desk.size(), 5);
        for (Sticky* sticky : desk)
            EXPECT_TRUE(seeded.frames.contains(sticky->uuid()));
        EXPECT_TRUE(desk[0]->attributedText().runs.first().bold);
        EXPECT_EQ(desk[3]->strokes().size(), 6);
        EXPECT_EQ(reopened.note(desk[2]->noteUUID())->blocks().size(), 17);

        // The reloaded flag alone must be enough to prevent a second sample.
        reopened.sampleOps().seedIfNeeded(screens);
        EXPECT_EQ(countsOf(reopened.context()), wholeSample);
    }

    // A lost desk state checks again and finds the stickies.
    ASSERT_TRUE(QFile::remove(DeviceState::filePath(dir.path())));
    AppModel again(config);
    again.sampleOps().seedIfNeeded(screens);
    // With the file gone the flag is unset, but the stickies in the store still prevent a second
    // copy. The flag is set again; the lost frames are not rebuilt.
    EXPECT_EQ(countsOf(again.context()), wholeSample);
    EXPECT_TRUE(again.device().seeded);
    EXPECT_TRUE(again.device().frames.isEmpty());
}

// The year comes from the local date in the calendar's zone, not from UTC. 20:00 UTC on 31
// December 2026 is already 09:00 on 1 January 2027 in Auckland, so 2 December falls in 2027. The
// result is midnight in that same zone.
TEST(SampleDate, midnightOfTheDayInTheCalendarsYear)
{
    struct Case {
        const char* zone;
        QDateTime now;
        int month, day;
        QDate date;
    };
    const Case cases[] = {
        {"Europe/London", QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC), 11, 12, QDate(2026, 11, 12)},
        // Already next year where the user is.
        {"Pacific/Auckland", QDateTime(QDate(2026, 12, 31), QTime(20, 0), Qt::UTC), 12, 2, QDate(2027, 12, 2)},
        // A day the month lacks becomes its last day.
        {"Europe/London", QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC), 2, 30, QDate(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        const Calendar cal = TestTime::calendar(c.zone);
        const QDateTime date = sampleDate(c.month, c.day, cal, c.now);
        EXPECT_EQ(cal.dateOf(date), c.date) << c.zone;
        EXPECT_EQ(cal.timeOf(date), QTime(0, 0)) << c.zone;
    }
}

TEST(SampleSketch, threeBoxesTwoConnectorsAndARing)
{
    const QList<Stroke> strokes = sampleSketchStrokes();
    ASSERT_EQ(strokes.size(), 6);
    // A box is an open line of five points that returns to its first corner. This one spans y 70
    // to 112, so its middle is 91, where the connector below leaves its right edge at x 128.
    EXPECT_EQ(strokes[1].points, (QList<QPointF>{{78, 70}, {128, 70}, {128, 112}, {78, 112}, {78, 70}}));
    EXPECT_EQ(strokes[4].points, (QList<QPointF>{{128, 91}, {142, 91}}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(strokes[i].color, 0x2E2050u);

    const Stroke& ring = strokes[5];
    EXPECT_EQ(ring.color, 0xFF3B30u);
    // The ring is an ellipse around (168, 91) with radii 32 and 26, drawn in 24 steps of 15
    // degrees. Point 6 is a quarter turn, 91 + 26 = 117, and point 24 closes the ring on point 0.
    // Computed points are compared with a tolerance because sine and cosine round.
    ASSERT_EQ(ring.points.size(), 25);
    EXPECT_EQ(ring.points[0], QPointF(200, 91));
    EXPECT_NEAR(ring.points[6].x(), 168, 1e-9);
    EXPECT_NEAR(ring.points[6].y(), 117, 1e-9);
    EXPECT_NEAR(ring.points[24].x(), 200, 1e-9);
    EXPECT_NEAR(ring.points[24].y(), 91, 1e-9);
    for (const Stroke& stroke : strokes)
        EXPECT_FALSE(stroke.width || stroke.highlight);
}

} // namespace
