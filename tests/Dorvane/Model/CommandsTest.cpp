/*
 * Runs the model's creation, reminder and appearance commands and checks what they leave behind.
 * The commands go through the harness's model, which stores stickies and frames, while the harness
 * records desk calls as strings such as "focus:" plus an id and keeps the toasts shown. A test
 * calls a command, then reads back the newest sticky, its place, the undo name and those
 * recordings. Order matters within a test: recordings pile up until cleared, and undo takes steps
 * back newest first.
 */
#include "FakeStickyServices.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOps.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "UI/Theme.h"
#include "UI/ThemeAppearance.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CommandsTest : public ::testing::Test {
protected:
    // Declared first because the harness is built from its path; members are destroyed in reverse
    // order, so the folder outlives the model that uses it.
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    // Bound to the harness's own model, so it has to stay declared after the harness.
    AppModel& model = harness.model;

    // The palette belongs to the whole application, not to the fixture. Without this reset, a dark
    // palette set by one test would still be there for the next.
    ~CommandsTest() override { QApplication::setPalette(QPalette()); }

    // Relies on the model listing the latest sticky last; null when there is none, so callers that
    // aren't sure assert first.
    Sticky* newest() const { return model.stickies().isEmpty() ? nullptr : model.stickies().last(); }
    // Turns a stored frame, whose y grows upward from the bottom, into a top-left point with y
    // growing downward. With height 160 and stored y 655, the top is 875 - (655 + 160) = 60.
    QPointF placeOf(const Sticky& sticky) const
    {
        const StoredFrame frame = model.device().frames.value(sticky.uuid());
        return QPointF(frame.x, 875 - (frame.y + frame.h));
    }
};

TEST_F(CommandsTest, creationCommandsArePresetsThatShowNoToast)
{
    struct Case {
        std::function<void()> run;
        StickyKind kind;
        PaperColor color;
        QString title;
        qsizetype rows;
        QSizeF size;
        bool focused;
    };
    // Peach differs from the mint and lilac below, so the table shows that the text sticky follows
    // this preference while the checklist and the sketch keep their own colours.
    model.prefs().setValue(QStringLiteral("defaultColor"), QStringLiteral("peach"));
    const QPointF at(50, 60);
    const Case cases[] = {
        {[&] { model.stickyOps().createNewSticky(at); }, StickyKind::text, PaperColor::peach, "", 0, {236, 160}, true},
        {[&] { model.stickyOps().createNewChecklist(at); }, StickyKind::list, PaperColor::mint, "Checklist", 1, {236, 170},
            true},
        {[&] { model.stickyOps().createNewSketch(at); }, StickyKind::draw, PaperColor::lilac, "", 0, {220, 190}, false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the last call read below can only come from this command.
        harness.desk.calls.clear();
        c.run();
        Sticky* made = newest();
        ASSERT_TRUE(made);
        SCOPED_TRACE(made->kindRaw().toStdString());
        EXPECT_EQ(made->kind(), c.kind);
        EXPECT_EQ(made->color(), c.color);
        EXPECT_EQ(made->listTitle(), c.title);
        EXPECT_EQ(made->items().size(), c.rows);
        EXPECT_EQ(made->size(), c.size);
        // The first lands where asked; the others would cover it and go beside it.
        if (&c == cases)
            EXPECT_EQ(placeOf(*made), at);
        else
            EXPECT_NE(placeOf(*made), at);
        // Compares two booleans, so it fails both when an expected focus is missing and when the
        // sketch, which expects none, ends with one.
        EXPECT_EQ(harness.desk.calls.last() == "focus:" + made->uuid().toString(), c.focused);
        EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("New Sticky"));
    }
    EXPECT_EQ(newest()->kind(), StickyKind::draw);
    // The checklist is the second sticky made. Its starter row must equal a row built from the id
    // alone, so any preset text, tick or time would fail.
    const CheckItem row = model.stickies().at(1)->items().first();
    EXPECT_EQ(row, (CheckItem{row.id}));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
}

TEST_F(CommandsTest, twoNewStickiesLeaveTheSecondFocusedAndCascade)
{
    model.stickyOps().createNewSticky();
    model.stickyOps().createNewSticky();
    ASSERT_EQ(model.stickies().size(), 2);
    EXPECT_EQ(harness.desk.calls.filter("focus:").last(), "focus:" + newest()->uuid().toString());
    // The second cascade step would lie on the first: it goes just below it.
    EXPECT_EQ(placeOf(*newest()), QPointF(414, 90 + 160 + 8));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    // Without a desk the sticky is still made.
    model.setDesk(nullptr);
    model.stickyOps().createNewChecklist();
    EXPECT_EQ(model.stickies().size(), 3);
}

TEST_F(CommandsTest, aNewPadIsASheetThenAPadEachItsOwnStep)
{
    model.stickyOps().createNewPad(QPointF(100, 200));
    ASSERT_EQ(model.pads().size(), 1);
    Pad* pad = model.pads().first();
    ASSERT_EQ(model.sheets(*pad).size(), 1);
    Sticky* sheet = model.sheets(*pad).first();
    EXPECT_EQ(pad->name(), QStringLiteral("Untitled pad"));
    EXPECT_EQ(sheet->size(), QSizeF(236, 140));
    // The sheet lies 34 below the requested y of 200, which leaves room for the name tab; the
    // pad's own top is the one that lands on 200.
    EXPECT_EQ(placeOf(*sheet), QPointF(100, 234));
    // The pad takes the sheet's frame and adds its name tab on top.
    const StoredFrame padFrame = model.device().frames.value(pad->uuid());
    EXPECT_EQ(875 - (padFrame.y + padFrame.h), 200);
    EXPECT_EQ(model.toast()->text, QStringLiteral("New pad — give it a name"));
    EXPECT_TRUE(harness.desk.calls.contains("rename:" + pad->uuid().toString()));

    UndoManager& undo = *model.undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Pad"));
    // The first undo takes back only the pad: the sheet stays alive and loses its pad id. The
    // second removes the sheet and empties the history.
    model.undo();
    model.deskChanged();
    EXPECT_TRUE(pad->isDeleted());
    EXPECT_FALSE(sheet->isDeleted());
    EXPECT_FALSE(sheet->padUUID());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Sticky"));
    model.undo();
    EXPECT_TRUE(sheet->isDeleted());
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(CommandsTest, addReminderOpensTheKeyStickysMenuOrThePinnedNotesOne)
{
    auto* note = model.context().insert(std::make_unique<Note>(QStringLiteral("Plan"), QString(), QList<BlockData>{}));
    auto* unpinned = model.context().insert(std::make_unique<Note>(QStringLiteral("Loose"), QString(), QList<BlockData>{}));
    // A linked sticky carrying the note's id is what makes that note pinned. The second note has
    // no such sticky.
    auto* pinned = model.context().insert(std::make_unique<Sticky>(StickyKind::linked, PaperColor::sky));
    pinned->setNoteUUID(note->uuid());
    auto* key = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
    // The objects went straight into the context, so the model has to reload before the command
    // can look them up.
    model.reload();

    // Neither a key sticky nor a selected note: nothing at all.
    model.reminderOps().addReminder();
    EXPECT_TRUE(harness.desk.calls.isEmpty());
    EXPECT_FALSE(model.toast());

    // Both a key sticky and a selected note are set here, which shows that the key sticky wins.
    harness.desk.keySticky = key->uuid();
    model.setSelectedNote(note->uuid());
    model.reminderOps().addReminder();
    EXPECT_EQ(harness.desk.calls, QStringList{"reminderMenu:" + key->uuid().toString()});

    // A key window whose sticky is gone falls through to the selected note.
    harness.desk.calls.clear();
    harness.desk.keySticky = QUuid::createUuid();
    model.reminderOps().addReminder();
    EXPECT_EQ(harness.desk.calls, QStringList{"reminderMenu:" + pinned->uuid().toString()});

    harness.desk.calls.clear();
    model.setSelectedNote(unpinned->uuid());
    model.reminderOps().addReminder();
    EXPECT_TRUE(harness.desk.calls.isEmpty());
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, QStringLiteral("Pin the note to your desktop (Ctrl+P) to give it a reminder"));
    EXPECT_FALSE(model.toast()->hasButton());
}

TEST_F(CommandsTest, toggleAppearanceLeavesTheSystemForTheOtherLook)
{
    ThemeAppearance appearance(model.prefs());
    model.setAppearance(&appearance);
    // Nothing has been stored yet, so the current look is read from this palette: dark now means
    // the toggle picks light.
    QApplication::setPalette(Theme::palette(true)); // the desktop looks dark
    model.toggleAppearance();
    EXPECT_EQ(model.prefs().stringValue(QStringLiteral("appearance")), QStringLiteral("light"));
    EXPECT_EQ(model.toast()->text, QStringLiteral("Appearance: Light"));
    EXPECT_FALSE(Theme::isDarkPalette(QApplication::palette()));

    model.toggleAppearance();
    EXPECT_EQ(model.prefs().stringValue(QStringLiteral("appearance")), QStringLiteral("dark"));
    EXPECT_EQ(model.toast()->text, QStringLiteral("Appearance: Dark"));
    EXPECT_TRUE(Theme::isDarkPalette(QApplication::palette()));

    // Any other stored value counts as the system's: light desktop, so dark.
    model.prefs().setValue(QStringLiteral("appearance"), QStringLiteral("sepia"));
    // The last toggle left a dark palette. It is made light again so that the expected "dark" can
    // only follow from the desktop's look.
    QApplication::setPalette(Theme::palette(false));
    model.toggleAppearance();
    EXPECT_EQ(model.prefs().stringValue(QStringLiteral("appearance")), QStringLiteral("dark"));
    // The appearance is a local object and the model outlives it, so the pointer is dropped before
    // the function returns.
    model.setAppearance(nullptr);
}

} // namespace
