/*
 * Runs the sticky operations against a whole model with a fake desk, toasts and alerts, and checks
 * what each leaves behind: the stored fields, the frame on the desk, the toast and the undo stack.
 * The tests cover placing, creating, copying, deleting, ticking, layering, collapsing and
 * resizing. They share one pattern: build the desk, clear the undo stack where the set-up must not
 * count, run an operation, then undo or press the toast and compare. Undo, redo and toast actions
 * go through fixture helpers that also refresh the desk, as the running app does.
 */
#include "FakeStickyServices.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/DeskOps.h"
#include "Model/StickyOps.h"
#include "Model/StickyText.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StickiesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    UndoManager& undo = *model.undoManager();

    // The stored frame's top-left corner from the top-left of the visible frame (875 high), y downward.
    QPointF placeOf(const Sticky& sticky) const
    {
        // Stored frames measure y upward from the bottom of the screen to the frame's lower edge.
        // A frame with y 645 and height 180 reaches 825, so its top lies 875 - 825 = 50 below the
        // screen's top.
        const StoredFrame frame = model.device().frames.value(sticky.uuid());
        return QPointF(frame.x, 875 - (frame.y + frame.h));
    }

    // Adds a sticky without its toast, so that the toasts a test looks at come from the operation
    // under test. The creation is still an undo step; tests that must not count it clear the stack
    // afterwards.
    Sticky* add(StickyOps::NewSticky request)
    {
        request.quiet = true;
        return model.stickyOps().addSticky(request);
    }

    // The texts of the shown toasts, oldest first.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const ToastMessage& toast : harness.toasts.shown)
            texts << toast.text;
        return texts;
    }

    // The model learns of undo and redo from the app delegate, which refreshes the desk.
    void undoNow()
    {
        model.undo();
        model.deskChanged();
    }
    void redoNow()
    {
        model.redo();
        model.deskChanged();
    }
    void pressToast()
    {
        // A failed ASSERT leaves only this helper, not the test that called it; it does keep the
        // lines below from calling a missing action.
        ASSERT_TRUE(model.toast() && model.toast()->action);
        model.toast()->action();
        model.deskChanged();
    }

    // Makes a pad whose sheets have orders 0 to sheetCount - 1, each created a second after the
    // last. It saves, reloads and then empties the whole undo stack, so call it before the steps a
    // test wants to keep.
    Pad* makePad(const QString& name, int sheetCount)
    {
        Pad* pad = model.context().insert(std::make_unique<Pad>(name));
        for (int i = 0; i < sheetCount; ++i) {
            auto* sheet = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
            sheet->setPadUUID(pad->uuid());
            sheet->setPadOrder(i);
            clock.set(Clock::now().addSecs(1));
        }
        model.context().save();
        model.reload();
        undo.removeAllActions();
        return pad;
    }
};

// The cascade gives the place a new sticky is wanted at; it goes to the nearest place there that
// covers no other sticky, so the cascade's overlapping steps spread out.
TEST_F(StickiesTest, newStickiesCascadeToTheNearestPlaceThatCoversNoOtherSticky)
{
    QList<Sticky*> made;
    for (int i = 0; i < 6; ++i) {
        made << add({});
        EXPECT_EQ(model.device().frames.value(made.last()->uuid()).display, QStringLiteral("DISPLAY-1"));
    }
    // The counter goes up once for each sticky added.
    EXPECT_EQ(model.device().newCount, 6);
    EXPECT_EQ(placeOf(*made[0]), QPointF(380, 90));
    // The second step lies on the first: just below it, 8 apart.
    EXPECT_EQ(placeOf(*made[1]), QPointF(414, 90 + 160 + 8));
    for (qsizetype i = 0; i < made.size(); ++i) {
        // placeOf() measures downward from the top left, so the rectangle can be compared directly
        // with a screen of 1440 by 875.
        const QRectF frame(placeOf(*made[i]), made[i]->size());
        EXPECT_TRUE(QRectF(0, 0, 1440, 875).contains(frame)) << i;
        // Looks only at earlier stickies, which is enough to compare each pair once.
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(frame.intersects(QRectF(placeOf(*made[j]), made[j]->size()))) << i << " covers " << j;
    }

    // A given place still counts towards the cascade, and a place off the screen is brought back.
    Sticky* placed = add({.at = QPointF(5000, 40)});
    // The x of 5000 is pulled back so that the sticky, 236 wide, ends 8 short of the right edge at
    // 1440. The y of 40 is on the screen and stays.
    EXPECT_EQ(placeOf(*placed), QPointF(1440 - 236 - 8, 40));
    EXPECT_EQ(model.device().newCount, 7);
}

// Two pins in a row, or any two new stickies wanted at one spot, land at two places; a copy
// keeps its place over its source.
TEST_F(StickiesTest, twoNewStickiesWantedAtOneSpotLandApartUnlessTheScreenIsFull)
{
    Sticky* first = add({.size = QSizeF(248, 236), .at = QPointF(880, 60)});
    Sticky* second = add({.size = QSizeF(248, 236), .at = QPointF(880, 60)});
    EXPECT_EQ(placeOf(*first), QPointF(880, 60));
    // The first one keeps the wanted spot; the second gives way.
    EXPECT_FALSE(QRectF(placeOf(*second), second->size()).intersects(QRectF(placeOf(*first), first->size())));

    // What the user works in stays clear too.
    model.deskOps().setKeepClearAreas([] { return QList<QRectF>{QRectF(0, 875 - 120, 1440, 120)}; });
    Sticky* under = add({.at = QPointF(100, 20)});
    EXPECT_EQ(placeOf(*under), QPointF(100, 128));
    // Takes the area away again, so the next placements are not affected by it.
    model.deskOps().setKeepClearAreas({});

    // A card and the working window are covered only where the screen has no other free place,
    // and the window's bars never are.
    const QRectF bars(0, 875 - 120, 1440, 40);
    model.deskOps().setKeepClearAreas([&] { return QList<QRectF>{bars}; });
    // The left 1000 points are to be covered last. There is still room to the right of them, so
    // the sticky wanted at x 100 goes to 1000 + 8.
    model.deskOps().setCoverLastAreas([] { return QList<QRectF>{QRectF(0, 0, 1000, 875)}; });
    Sticky* beside = add({.at = QPointF(100, 300)});
    EXPECT_EQ(placeOf(*beside).x(), 1000 + 8);
    // Now the whole screen is to be covered last, so avoiding it is impossible and the sticky may
    // lie on it. The bars still hold: the wanted y of 100 falls among them and becomes 120 + 8.
    model.deskOps().setCoverLastAreas([] { return QList<QRectF>{QRectF(0, 0, 1440, 875)}; });
    Sticky* over = add({.at = QPointF(600, 100)});
    EXPECT_EQ(placeOf(*over), QPointF(600, 128));
    model.deskOps().setCoverLastAreas({});
    model.deskOps().setKeepClearAreas({});

    // A screen full of stickies: the wanted spot, but never exactly on another one.
    for (int row = 0; row * 160 < 875; ++row) {
        for (int column = 0; column * 236 < 1440; ++column)
            add({.at = QPointF(column * 236, row * 160)});
    }
    Sticky* onFull = add({.at = QPointF(0, 0)});
    Sticky* again = add({.at = QPointF(0, 0)});
    // Both wanted the same corner and both may overlap others, but they must not hide each other
    // completely.
    EXPECT_NE(placeOf(*onFull), placeOf(*again));
}

TEST_F(StickiesTest, aRequestFillsTheStickyByItsKind)
{
    model.prefs().setValue(QStringLiteral("defaultColor"), QStringLiteral("plum"));
    // Used when the request does not say whether the sticky floats; the list further down sets
    // isFloat itself and wins over it.
    model.prefs().setValue(QStringLiteral("defaultFloat"), false);
    const QList<CheckItem> rows{CheckItem{QUuid::createUuid(), QStringLiteral("milk")}};

    // A text sticky keeps the text and drops the rows, so itemsData() stays empty.
    Sticky* text = add({.text = QStringLiteral("Groceries\nmilk"), .items = rows});
    EXPECT_EQ(text->color(), PaperColor::lemon); // an unknown default colour
    EXPECT_EQ(text->colorRaw(), QStringLiteral("lemon"));
    EXPECT_FALSE(text->isFloat());
    EXPECT_EQ(text->size(), QSizeF(236, 160));
    EXPECT_EQ(text->plainText(), QStringLiteral("Groceries\nmilk"));
    // The plain text is turned into rich text by stickyRichText(), which makes the first run bold.
    EXPECT_EQ(text->attributedText(), stickyRichText(QStringLiteral("Groceries\nmilk")));
    EXPECT_TRUE(text->attributedText().runs.first().bold);
    EXPECT_FALSE(text->itemsData());

    // The reverse case: a list drops the text and keeps its title. As no rows are given, it starts
    // with one blank row, so that there is something to type in.
    Sticky* list = add({.kind = StickyKind::list, .color = PaperColor::sky, .text = QStringLiteral("ignored"),
        .title = QStringLiteral("Shop"), .size = QSizeF(300, 200), .isFloat = true});
    EXPECT_EQ(list->colorRaw(), QStringLiteral("sky"));
    EXPECT_TRUE(list->isFloat());
    EXPECT_EQ(list->size(), QSizeF(300, 200));
    EXPECT_EQ(list->listTitle(), QStringLiteral("Shop"));
    EXPECT_TRUE(list->plainText().isEmpty());
    EXPECT_FALSE(list->richText());
    ASSERT_EQ(list->items().size(), 1);
    EXPECT_FALSE(list->items().first().id.isNull());
    // The expected row is built from the id alone, so every other field must have its default
    // value.
    EXPECT_EQ(list->items().first(), (CheckItem{list->items().first().id}));

    // Rows that are given are kept as they are, ids included.
    EXPECT_EQ(add({.kind = StickyKind::list, .items = rows})->items(), rows);
}

// One request and the code it should store. A level that is given decides the code, with or
// without a due date; a due date alone gives 1, and neither gives no code.
struct LevelCase {
    bool due;
    std::optional<AlertLevel> level;
    std::optional<qint64> code;
};

TEST_F(StickiesTest, levelCodesFollowTheLevelOrTheDueDate)
{
    const QDateTime due = Clock::now().addSecs(3600);
    const LevelCase cases[] = {
        {true, std::nullopt, 1},
        {false, std::nullopt, std::nullopt},
        {true, AlertLevel::alarm, 3},
        {false, AlertLevel::stays, 2},
    };
    for (const LevelCase& c : cases) {
        StickyOps::NewSticky request;
        if (c.due)
            request.due = due;
        request.level = c.level;
        Sticky* sticky = add(request);
        EXPECT_EQ(sticky->levelRaw(), c.code) << c.due;
        // The level alone must not invent a due date.
        EXPECT_EQ(sticky->due(), c.due ? std::optional(due) : std::nullopt);
    }
}

TEST_F(StickiesTest, aTimerAndTheReminderFieldsAreCopied)
{
    const Repeat rule(Repeat::Unit::week, 2, 1, std::nullopt, QStringLiteral("every 2 weeks"));
    Sticky* sticky = add({.repeatRule = rule,
        .early = 10,
        .timerMinutes = 25,
        .tag = QStringLiteral("work"),
        .meet = QStringLiteral("Standup"),
        .meetURL = QStringLiteral("https://example.com/m"),
        .planDay = Clock::now()});
    EXPECT_EQ(sticky->timerTotal(), 1500.0);
    // 25 minutes are 1500 seconds, counted from now. The clock stands still, so the end can be
    // compared exactly.
    EXPECT_EQ(sticky->timerEnd(), Clock::now().addSecs(1500));
    EXPECT_EQ(sticky->repeatRule(), rule);
    EXPECT_EQ(sticky->early(), 10);
    EXPECT_EQ(sticky->tag(), QStringLiteral("work"));
    EXPECT_EQ(sticky->meet(), QStringLiteral("Standup"));
    EXPECT_EQ(sticky->meetURL(), QStringLiteral("https://example.com/m"));
    EXPECT_EQ(sticky->planDay(), Clock::now());
}

TEST_F(StickiesTest, aQuietStickyIsRaisedAnimatedAndJoinsTheActiveSetWithoutAToast)
{
    auto* set = model.context().insert(std::make_unique<DesktopSet>(
        QStringLiteral("Work"), QList<QUuid>{}, 0, std::nullopt));
    model.reload();
    // The active set is part of the device state and is named by its id. It has to be in place
    // before the sticky is added, because joining happens during the creation.
    model.updateDevice([&](DeviceState& d) { d.activeSet = set->uuid(); });
    undo.removeAllActions();

    Sticky* sticky = add({});
    EXPECT_FALSE(model.toast());
    EXPECT_EQ(model.device().zCounter, 11);
    // Raising moves the counter on and gives the sticky its new value.
    EXPECT_EQ(model.device().z.value(sticky->uuid()), 11);
    EXPECT_TRUE(harness.desk.calls.contains("animateIn:" + sticky->uuid().toString()));
    EXPECT_EQ(set->members(), QList<QUuid>{sticky->uuid()});
    EXPECT_EQ(model.stickies(), QList<Sticky*>{sticky});
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Sticky"));

    // Joining the set is bookkeeping: undoing the creation leaves the membership.
    undoNow();
    EXPECT_TRUE(model.stickies().isEmpty());
    // The membership that is left is not waiting on the stack as a step of its own.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(set->members(), QList<QUuid>{sticky->uuid()});
}

TEST_F(StickiesTest, aStickyForAPadBecomesItsTopSheetAndThePadJoinsTheSet)
{
    Pad* pad = makePad(QStringLiteral("Trip"), 2);
    const QList<Sticky*> before = model.sheets(*pad);
    auto* set = model.context().insert(std::make_unique<DesktopSet>(
        QStringLiteral("Work"), QList<QUuid>{}, 0, std::nullopt));
    model.reload();
    model.updateDevice([&](DeviceState& d) { d.activeSet = set->uuid(); });

    // The new sheet takes order 0 and the old ones move from 0 and 1 to 1 and 2.
    Sticky* top = add({.pad = pad});
    EXPECT_EQ(model.sheets(*pad), (QList<Sticky*>{top, before[0], before[1]}));
    EXPECT_EQ(top->padOrder(), 0);
    EXPECT_EQ(before[1]->padOrder(), 2);
    // The set holds the pad's id, not the sheet's.
    EXPECT_EQ(set->members(), QList<QUuid>{pad->uuid()});

    undoNow();
    // The renumbering belongs to the same step as the creation, so one undo restores both.
    EXPECT_EQ(model.sheets(*pad), before);
    EXPECT_EQ(before[0]->padOrder(), 0);
}

TEST_F(StickiesTest, theToastUndoDeletesTheNewStickyAsAStepOfItsOwn)
{
    Sticky* sticky = model.stickyOps().addSticky({});
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, QStringLiteral("Stuck to desktop"));
    EXPECT_EQ(model.toast()->actionTitle, QStringLiteral("Undo"));

    // The button does not undo the creation. It deletes the sticky in a new step, which is why an
    // undo afterwards brings the sticky back.
    pressToast();
    EXPECT_TRUE(sticky->isDeleted());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete Sticky"));
    EXPECT_EQ(model.toast()->text, QStringLiteral("Stuck to desktop")); // no toast of its own
    undoNow();
    EXPECT_EQ(model.stickies(), QList<Sticky*>{sticky});

    // Once the sticky is gone by other means, the button does nothing.
    model.stickyOps().addSticky({});
    // Takes the second sticky away but leaves its toast showing, with an action for a sticky that
    // no longer exists.
    undoNow();
    const QStringList before = deskSnapshot(model.context());
    const quint64 serial = undo.undoSerial();
    pressToast();
    EXPECT_EQ(deskSnapshot(model.context()), before);
    // The snapshot shows that the desk did not change; the serial shows that no empty step was
    // registered either.
    EXPECT_EQ(undo.undoSerial(), serial);
}

TEST_F(StickiesTest, stickiesMadeWithoutUndoCannotBeUndoneAndKeepTheNewestStepName)
{
    Sticky* first = add({});
    model.stickyOps().setColor(*first, PaperColor::mint);
    Sticky* quiet = model.stickyOps().addStickyWithoutUndo({.quiet = true});
    // Lets queued work run first, so that a step registered late would show up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Color"));
    // Registration must be back on afterwards, or later operations could not be undone.
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    // The two undos take back the colour and then the creation of the first sticky, passing over
    // the quiet one in between.
    undoNow();
    EXPECT_EQ(first->color(), PaperColor::lemon);
    undoNow();
    EXPECT_TRUE(first->isDeleted());
    EXPECT_FALSE(quiet->isDeleted());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(StickiesTest, aCopyLandsBelowRightWithItsBodyAndIsOneStep)
{
    Sticky* source = add({.kind = StickyKind::list,
        .color = PaperColor::peach,
        .title = QStringLiteral("Pack"),
        .items = {CheckItem{QUuid::createUuid(), QStringLiteral("tent"), true, 0},
            CheckItem{QUuid::createUuid(), QStringLiteral("pegs"), false, 1, Clock::now(), 15, true}},
        .size = QSizeF(250, 180),
        .due = Clock::now().addSecs(600),
        .tag = QStringLiteral("trip")});
    // Puts the source at (100, 50) from the top left. The copy is expected 24 further right and 24
    // further down, at (124, 74), although it overlaps the source there.
    model.deskOps().recordFrame(source->uuid(), QStringLiteral("DISPLAY-1"), QRectF(100, 875 - 50 - 180, 250, 180));
    undo.removeAllActions();

    model.stickyOps().duplicate(*source);
    ASSERT_EQ(model.stickies().size(), 2);
    Sticky* copy = model.stickies().last();
    EXPECT_EQ(placeOf(*copy), QPointF(124, 74));
    EXPECT_EQ(copy->kind(), StickyKind::list);
    EXPECT_EQ(copy->color(), PaperColor::peach);
    EXPECT_EQ(copy->listTitle(), QStringLiteral("Pack"));
    EXPECT_EQ(copy->size(), QSizeF(250, 180));
    // The copy takes over the body and the look, but not the due date, level or tag.
    EXPECT_FALSE(copy->due());
    EXPECT_FALSE(copy->levelRaw());
    EXPECT_FALSE(copy->tag());
    const QList<CheckItem> rows = copy->items();
    ASSERT_EQ(rows.size(), 2);
    const QList<CheckItem> originals = source->items();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CheckItem& original = originals.at(i);
        // Each copied row needs an id of its own, as both lists live on the desk together.
        EXPECT_NE(rows[i].id, original.id);
        // Only text, done and indent are carried over. The second row also has a time and further
        // fields set, and these must be back at their defaults in the copy.
        EXPECT_EQ(rows[i], (CheckItem{rows[i].id, original.text, original.done, original.indent}));
    }
    EXPECT_EQ(model.toast()->text, QStringLiteral("Duplicated"));

    pressToast();
    EXPECT_TRUE(copy->isDeleted());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Delete Sticky"));
}

TEST_F(StickiesTest, aCopyOfTextOrInkCarriesItsBodyInsideItsOwnStep)
{
    Sticky* text = add({.text = QStringLiteral("Plan\nthe week")});
    // Replaces the whole body, so the plain text shrinks to "Plan" as well.
    model.stickyOps().storeRichText(*text, RichText{{RichTextRun{QStringLiteral("Plan"), {}, 20.0, false, true}}});
    Sticky* sketch = add({.kind = StickyKind::draw});
    const QList<Stroke> strokes{Stroke{0xFF0000, {QPointF(1, 2), QPointF(3, 4)}, 2.0}};
    // Sets the strokes and ink directly without leaving steps behind.
    model.withoutUndo([&] {
        sketch->setStrokes(strokes);
        sketch->setInkRaw(0x123456);
    });
    undo.removeAllActions();

    model.stickyOps().duplicate(*text);
    Sticky* textCopy = model.stickies().last();
    EXPECT_EQ(textCopy->richText(), text->richText());
    EXPECT_EQ(textCopy->plainText(), QStringLiteral("Plan"));
    // Had the body been written as a separate step, its name would be on top here.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Sticky"));

    model.stickyOps().duplicate(*sketch);
    Sticky* sketchCopy = model.stickies().last();
    EXPECT_EQ(sketchCopy->strokes(), strokes);
    EXPECT_EQ(sketchCopy->inkRaw(), 0x123456u);

    // Without a stored frame the copies cascade; each copy goes with one undo, body and all.
    undoNow();
    undoNow();
    EXPECT_TRUE(textCopy->isDeleted());
    EXPECT_TRUE(sketchCopy->isDeleted());
    // Two undos for two copies leave nothing over, so neither body was a step of its own.
    EXPECT_FALSE(undo.canUndo());
    // Redo brings back the first copy, together with its body.
    redoNow();
    EXPECT_EQ(textCopy->richText(), text->richText());
}

TEST_F(StickiesTest, everyStickyOperationIsOneNamedStepThatUndoesAndRedoes)
{
    struct Case {
        const char* name;
        std::function<void(Sticky&)> run;
    };
    // The operations get a loose list sticky with two unticked rows. The two pad cases ignore it
    // and take the only sheet of the only pad.
    const Case cases[] = {
        {"New Sticky", [&](Sticky&) { add({}); }},
        {"New Sticky", [&](Sticky& s) { model.stickyOps().duplicate(s); }},
        {"Delete Sticky", [&](Sticky& s) { model.stickyOps().deleteSticky(s, true); }},
        {"Peel Off", [&](Sticky& s) { model.stickyOps().peelOff(s); }},
        {"Rows", [&](Sticky& s) { model.stickyOps().setItems(s, {CheckItem{QUuid::createUuid(), "a"}}, "Rows"); }},
        {"Tick", [&](Sticky& s) { model.stickyOps().toggleItem(s, 0); }},
        {"Change Color", [&](Sticky& s) { model.stickyOps().setColor(s, PaperColor::graphite); }},
        {"Stay on Desktop", [&](Sticky& s) { model.stickyOps().toggleFloat(s); }},
        {"Collapse", [&](Sticky& s) { model.stickyOps().toggleCollapsed(s); }},
        {"Collapse Pad",
            [&](Sticky&) { model.stickyOps().toggleCollapsed(*model.sheets(*model.pads().first()).first()); }},
        {"Delete Sticky",
            [&](Sticky&) { model.stickyOps().deleteSticky(*model.sheets(*model.pads().first()).first(), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh desk with exactly one pad, since pads().first() has to be this
        // one. The clean-up at the end of the loop sees to that.
        makePad(QStringLiteral("Pad"), 1);
        Sticky* sticky = add({.kind = StickyKind::list,
            .items = {CheckItem{QUuid::createUuid(), QStringLiteral("x")}, CheckItem{QUuid::createUuid(), QStringLiteral("y")}}});
        // From here on the stack holds nothing but the case's own step.
        undo.removeAllActions();
        const QStringList before = deskSnapshot(model.context());
        c.run(*sticky);
        const QStringList after = deskSnapshot(model.context());
        // An operation that changed nothing would pass the comparisons below without proving
        // anything.
        ASSERT_NE(after, before);
        EXPECT_EQ(undo.undoActionName(), QString::fromUtf8(c.name));
        // The second round shows that redo leaves a step which can be undone again with the same
        // result.
        for (int round = 0; round < 2; ++round) {
            undoNow();
            EXPECT_EQ(deskSnapshot(model.context()), before);
            EXPECT_FALSE(undo.canUndo());
            redoNow();
            EXPECT_EQ(deskSnapshot(model.context()), after);
        }
        // Goes back to the state before the operation, so that whatever it deleted is there again
        // and is removed below with the rest.
        undoNow();
        for (Sticky* s : model.stickies())
            model.withoutUndo([&] { model.context().remove(s); });
        for (Pad* p : model.pads())
            model.withoutUndo([&] { model.context().remove(p); });
        model.deskChanged();
    }
}

TEST_F(StickiesTest, deletingSettlesThePadOrDeletesItWithItsLastSheet)
{
    Pad* three = makePad(QStringLiteral("Three"), 3);
    const QList<Sticky*> sheets = model.sheets(*three);
    // With the middle sheet gone, the last one moves from order 2 to 1. Passing false keeps the
    // toast away.
    model.stickyOps().deleteSticky(*sheets[1], false);
    EXPECT_EQ(model.sheets(*three), (QList<Sticky*>{sheets[0], sheets[2]}));
    EXPECT_EQ(sheets[2]->padOrder(), 1);
    EXPECT_FALSE(model.toast());

    Pad* single = makePad(QStringLiteral("Single"), 1);
    Sticky* last = model.sheets(*single).first();
    // Peeling off the only sheet takes its pad along, and the single undo below restores both.
    model.stickyOps().peelOff(*last);
    EXPECT_TRUE(single->isDeleted());
    EXPECT_EQ(model.pads(), QList<Pad*>{three});
    undoNow();
    EXPECT_FALSE(single->isDeleted());
    EXPECT_EQ(model.sheets(*single), QList<Sticky*>{last});
}

TEST_F(StickiesTest, theDeleteToastNamesTheStickyAndUndoesOnlyItsOwnStep)
{
    Sticky* note = add({.text = QStringLiteral("  Call mum \nabout Sunday")});
    Sticky* other = add({});

    model.stickyOps().deleteSticky(*note, true);
    // The toast names the sticky by its first line, trimmed.
    EXPECT_EQ(model.toast()->text, QStringLiteral("Deleted “Call mum”"));
    pressToast();
    EXPECT_FALSE(note->isDeleted());

    model.stickyOps().peelOff(*note);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Peeled off “Call mum”"));
    // Keeps this toast's action at hand until a later step has been made.
    const ToastMessage peeled = *model.toast();
    model.stickyOps().setColor(*other, PaperColor::mint);
    peeled.action(); // a newer step is on top: nothing happens
    EXPECT_TRUE(note->isDeleted());
    EXPECT_EQ(other->color(), PaperColor::mint);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Color"));
}

TEST_F(StickiesTest, tickingToastsTheFinishedParentThenOffersToPeelOff)
{
    Sticky* list = add({.kind = StickyKind::list,
        .items = {CheckItem{QUuid::createUuid(), QStringLiteral("Trip")},
            CheckItem{QUuid::createUuid(), QStringLiteral("tickets"), true, 1},
            CheckItem{QUuid::createUuid(), QStringLiteral("hotel"), false, 1}}});
    undo.removeAllActions();

    // Valid rows are 0 to 2, so neither call may leave a step or a toast.
    model.stickyOps().toggleItem(*list, 3); // out of range
    model.stickyOps().toggleItem(*list, -1);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(toastTexts().isEmpty());

    // "hotel" is the last open row under "Trip". Ticking it finishes the parent too, and with that
    // the whole list, so two toasts appear and the offer to peel off comes last.
    model.stickyOps().toggleItem(*list, 2);
    EXPECT_EQ(toastTexts(), (QStringList{"“Trip” done — all subtasks finished", "All done — peel it off?"}));
    EXPECT_EQ(model.toast()->actionTitle, QStringLiteral("Peel off"));
    // The parent's tick belongs to the same step as the row's.
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Tick"));
    EXPECT_EQ(harness.alerts.reschedules, 1); // only the creation's refresh

    pressToast();
    EXPECT_TRUE(harness.desk.calls.contains("peelOff:" + list->uuid().toString()));
    EXPECT_TRUE(list->isDeleted());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Peel Off"));

    // A finished text sticky offers nothing; a day plan's tick reschedules its alerts.
    Sticky* plan = add({.kind = StickyKind::list, .planDay = Clock::now()});
    harness.toasts.shown.clear();
    const int reschedules = harness.alerts.reschedules;
    model.stickyOps().toggleItem(*plan, 0);
    EXPECT_EQ(harness.alerts.reschedules, reschedules + 1);
    Sticky* text = add({});
    // Gives the text sticky a row to tick, so that its kind alone accounts for the missing toast.
    model.stickyOps().setItems(*text, {CheckItem{QUuid::createUuid(), QStringLiteral("a")}}, QStringLiteral("Edit"));
    // Clears whatever was shown so far; only toasts from the tick may count.
    harness.toasts.shown.clear();
    model.stickyOps().toggleItem(*text, 0);
    EXPECT_TRUE(toastTexts().isEmpty());
}

TEST_F(StickiesTest, theLayerToggleIsNamedByTheStateBeforeAndToastsTheStateAfter)
{
    Sticky* sticky = add({.isFloat = true});
    model.stickyOps().toggleFloat(*sticky);
    EXPECT_FALSE(sticky->isFloat());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Stay on Desktop"));
    EXPECT_EQ(model.toast()->text, QStringLiteral("On the desktop layer — behind your windows"));
    model.stickyOps().toggleFloat(*sticky);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Float Above Windows"));
    EXPECT_EQ(model.toast()->text, QStringLiteral("Floating above windows"));
    EXPECT_EQ(harness.desk.calls.filter("sync:0").size(), 3); // creation's refresh, then each toggle
}

TEST_F(StickiesTest, collapsingASheetCollapsesItsPad)
{
    Pad* pad = makePad(QStringLiteral("Ideas"), 2);
    // Takes the lower sheet to show that it need not be the top one.
    Sticky* sheet = model.sheets(*pad).last();
    model.stickyOps().toggleCollapsed(*sheet);
    EXPECT_TRUE(pad->collapsed());
    // The collapsed state is kept on the pad; the sheet's own flag stays untouched.
    EXPECT_FALSE(sheet->collapsed());
    EXPECT_EQ(model.toast()->text, QStringLiteral("“Ideas” collapsed — click ⌄ to open it again"));
    EXPECT_FALSE(model.toast()->hasButton());
    EXPECT_EQ(harness.desk.calls.last(), QStringLiteral("sync:1"));

    harness.toasts.shown.clear();
    model.stickyOps().toggleCollapsed(*sheet);
    EXPECT_FALSE(pad->collapsed());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Expand Pad"));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    Sticky* loose = add({});
    model.stickyOps().toggleCollapsed(*loose);
    model.stickyOps().toggleCollapsed(*loose);
    EXPECT_FALSE(loose->collapsed());
    // A loose sticky uses one step name both ways, unlike a pad, which has "Collapse Pad" and
    // "Expand Pad".
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Collapse"));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(StickiesTest, sizeAndTypedTextAreBookkeeping)
{
    Sticky* sticky = add({});
    undo.removeAllActions();
    // Starts with nothing left to save, so the checks below see only what resizing does.
    model.saveNow();

    // This is the size the sticky already has, so nothing may be written.
    model.stickyOps().resizeSticky(*sticky, 236, 160);
    EXPECT_FALSE(model.savePending());
    EXPECT_FALSE(model.context().hasChanges());

    model.stickyOps().resizeSticky(*sticky, 300, 200.5);
    EXPECT_EQ(sticky->size(), QSizeF(300, 200.5));
    EXPECT_TRUE(model.savePending());
    // Storing typed text also updates the plain text, which is read back below.
    model.stickyOps().storeRichText(*sticky, RichText::plain(QStringLiteral("typed")));
    EXPECT_EQ(sticky->plainText(), QStringLiteral("typed"));
    QCoreApplication::processEvents();
    // Neither the new size nor the text left a step, even after queued work has run.
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
