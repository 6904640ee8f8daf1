/*
 * Follows captured text to what it becomes: a sticky on the desk, a note in the drawer, an opened
 * note or a pasted checklist. Capture splits the text into a result, CaptureOps stores that
 * result, and the tests read the sticky or note, the toast and the undo history. Pasted stickies
 * start from the raw text instead. The clock is fixed, so words like tomorrow give known times.
 * After a change, the model is reloaded before a sticky or pad is looked up through it.
 */
#include "FakeStickyServices.h"
#include "Model/CaptureOps.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Capture.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CaptureResultsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    // Parses the line with the names of the pads the model knows right now and with the fixed
    // time. A pad made in a test therefore has to be in model.pads() before a line can name it.
    Sticky* capture(const QString& line)
    {
        QStringList padNames;
        for (const Pad* pad : model.pads())
            padNames << pad->name();
        return model.captureOps().addCapturedSticky(Capture::parse(line, padNames, Clock::now(), model.calendar()));
    }

    // The stored y grows upwards and names the lower edge, so the upper edge is y plus height, and
    // taking that from 875 measures downwards. A sticky 178 high stored at y 577 comes out at 875
    // - 755 = 120.
    QPointF placeOf(const Sticky& sticky) const
    {
        const StoredFrame frame = model.device().frames.value(sticky.uuid());
        return QPointF(frame.x, 875 - (frame.y + frame.h));
    }
};

TEST_F(CaptureResultsTest, aPlainLineBecomesATextStickyNearTheTopRight)
{
    Sticky* sticky = capture(QStringLiteral("buy milk"));
    ASSERT_TRUE(sticky);
    EXPECT_EQ(sticky->kind(), StickyKind::text);
    EXPECT_EQ(sticky->plainText(), "buy milk");
    EXPECT_EQ(sticky->size(), QSizeF(236, 120));
    const QPointF at = placeOf(*sticky);
    // The place is checked as a range: x from 1440 - 560 = 880 to 940, and y from 40 to 120.
    EXPECT_GE(at.x(), 1440 - 560);
    EXPECT_LE(at.x(), 1440 - 500);
    EXPECT_GE(at.y(), 40);
    EXPECT_LE(at.y(), 120);
    EXPECT_EQ(model.toast()->text, "Stuck");
    EXPECT_EQ(model.toast()->actionTitle, QStringLiteral("Undo"));
}

TEST_F(CaptureResultsTest, shorthandSetsTheReminderAndTheToastSaysSo)
{
    Sticky* sticky = capture(QStringLiteral("buy milk tomorrow 9am ~25m #work"));
    ASSERT_TRUE(sticky);
    // Each piece of shorthand leaves the text and sets something of its own: the day and time set
    // the reminder, ~25m starts a timer and #work becomes the tag.
    EXPECT_EQ(sticky->plainText(), "buy milk");
    EXPECT_EQ(sticky->due(), model.calendar().make(2026, 3, 12, 9, 0));
    EXPECT_EQ(sticky->level(), AlertLevel::banner);
    EXPECT_EQ(sticky->tag(), QStringLiteral("work"));
    EXPECT_EQ(sticky->color(), PaperColor::sky);
    EXPECT_EQ(model.toast()->text, "Stuck · 🔔 Tomorrow 9:00 AM · ⏱ 25:00 running");
    // The first captured reminder asks for notification permission.
    EXPECT_EQ(harness.alerts.authorizationChecks, 1);

    // A line that is only shorthand keeps what was typed.
    Sticky* bare = capture(QStringLiteral("tomorrow 9am"));
    // Taking the shorthand out of this line would leave no text at all.
    EXPECT_EQ(bare->plainText(), "tomorrow 9am");

    // Without a date nothing asks.
    capture(QStringLiteral("tea ~5m"));
    // The second check came from the line before, which has a date. A timer alone adds none.
    EXPECT_EQ(harness.alerts.authorizationChecks, 2);
}

TEST_F(CaptureResultsTest, listsBecomeChecklistsSizedByTheirRows)
{
    struct Case {
        QString line;
        QString title;
        qreal height;
    };
    // Two rows give 152 and three give 178, so a row adds 26. At that rate thirteen rows would
    // need 438, but the height stops at 420. The title is the text before a colon, or Checklist
    // without one.
    const Case cases[] = {
        {QStringLiteral("a, b, c"), QStringLiteral("Checklist"), 178},
        {QStringLiteral("Trip: socks, passport"), QStringLiteral("Trip"), 152},
        {QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13"), QStringLiteral("Checklist"), 420},
    };
    for (const Case& c : cases) {
        Sticky* sticky = capture(c.line);
        ASSERT_TRUE(sticky);
        EXPECT_EQ(sticky->kind(), StickyKind::list);
        EXPECT_EQ(sticky->listTitle(), c.title);
        EXPECT_EQ(sticky->size().height(), c.height) << c.line.toStdString();
    }
}

TEST_F(CaptureResultsTest, theToastsUndoRemovesTheStickyAsItsOwnStep)
{
    Sticky* sticky = capture(QStringLiteral("call mum"));
    const QUuid id = sticky->uuid();
    // The action deletes the sticky as a new step instead of undoing the capture, so one undo
    // afterwards brings the sticky back.
    model.toast()->action();
    model.reload();
    EXPECT_EQ(model.sticky(id), nullptr);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Sticky");
    model.undo();
    model.reload();
    EXPECT_NE(model.sticky(id), nullptr);
}

TEST_F(CaptureResultsTest, aPadWordPutsTheStickyOntoThatPad)
{
    Sticky* first = capture(QStringLiteral("passport"));
    Pad* pad = model.padOps().makePad({first}, QStringLiteral("Lisbon trip"), std::nullopt);
    ASSERT_TRUE(pad);
    // Without this reload capture might not see the new pad's name, and @lisbon would have nothing
    // to match.
    model.reload();
    Sticky* sticky = capture(QStringLiteral("pack socks @lisbon"));
    ASSERT_TRUE(sticky);
    // One word of the pad's name is enough, and its case does not matter.
    EXPECT_EQ(sticky->padUUID(), pad->uuid());
    EXPECT_EQ(model.toast()->text, "Stuck onto “Lisbon trip”");
}

TEST_F(CaptureResultsTest, padIndexOutsideThePadsGivesNone)
{
    EXPECT_EQ(model.captureOps().padAtIndex(std::nullopt), nullptr);
    EXPECT_EQ(model.captureOps().padAtIndex(-1), nullptr);
    // No pad has been made, so even 0 lies past the end.
    EXPECT_EQ(model.captureOps().padAtIndex(0), nullptr);
}

TEST_F(CaptureResultsTest, theToastsUndoDoesNothingOnceTheStickyIsGone)
{
    Sticky* sticky = capture(QStringLiteral("call mum"));
    const QUuid id = sticky->uuid();
    // The action is copied out of the toast because it is called later, when the model may already
    // show another one.
    const std::function<void()> undoCapture = model.toast()->action;
    // The sticky goes another way first: the capture's own "New Sticky" step is undone.
    model.undo();
    model.reload();
    ASSERT_EQ(model.sticky(id), nullptr);
    // The undone capture now waits in the redo list. An action that still registered a change
    // would disturb that list, so the name is compared afterwards.
    const QString newest = model.undoManager()->redoActionName();
    undoCapture();
    model.reload();
    EXPECT_EQ(model.sticky(id), nullptr);
    EXPECT_EQ(model.undoManager()->redoActionName(), newest);
    EXPECT_FALSE(model.undoManager()->canUndo() && model.undoManager()->undoActionName() == "Delete Sticky");

    // Deleted before the undo list moved on, too.
    Sticky* second = capture(QStringLiteral("call dad"));
    const QUuid secondID = second->uuid();
    const std::function<void()> undoSecond = model.toast()->action;
    model.stickyOps().deleteSticky(*second, false);
    model.reload();
    undoSecond();
    model.reload();
    EXPECT_EQ(model.sticky(secondID), nullptr);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Sticky");
    // A single undo is enough to bring the sticky back, so the late action added no second delete
    // on top of the first.
    model.undo();
    model.reload();
    EXPECT_NE(model.sticky(secondID), nullptr);
}

TEST_F(CaptureResultsTest, theDrawerKeepsTheLineAndOpenShowsIt)
{
    const QDateTime now = Clock::now();
    model.captureOps().saveCaptureToDrawer(Capture::parse(QStringLiteral("read about tides tomorrow #ideas"), {}, now, model.calendar()));
    QList<Note*> notes = model.context().fetch<Note>();
    ASSERT_EQ(notes.size(), 1);
    // The title loses the shorthand, but the block below keeps the whole line as typed, so nothing
    // the user wrote is lost.
    EXPECT_EQ(notes.first()->title(), "read about tides");
    EXPECT_EQ(notes.first()->space(), "Inbox");
    ASSERT_EQ(notes.first()->blocks().size(), 1);
    EXPECT_EQ(notes.first()->blocks().first().kind, BlockKind::paragraph);
    EXPECT_EQ(notes.first()->blocks().first().text, "read about tides tomorrow #ideas");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Save to Drawer");
    EXPECT_EQ(model.toast()->text, "Saved to Drawer");
    EXPECT_EQ(model.toast()->actionTitle, QStringLiteral("Open"));
    model.toast()->action();
    EXPECT_EQ(model.selectedNote(), notes.first()->uuid());

    // A titled list: its items as to-dos; a list with only a parent: one paragraph.
    const std::optional<CaptureResult> pasted = Capture::pasted(QStringLiteral("Groceries:\n- milk\n- eggs"));
    ASSERT_TRUE(pasted);
    model.captureOps().saveCaptureToDrawer(*pasted);
    model.captureOps().saveCaptureToDrawer(Capture::parse(QStringLiteral("Trip: socks, passport"), {}, now, model.calendar()));
    notes = model.context().fetch<Note>();
    ASSERT_EQ(notes.size(), 3);
    // Looks a note up by title so that the order of the fetch does not matter. The result is
    // dereferenced without a check, so the title has to exist.
    const auto byTitle = [&](const QString& title) {
        return *std::find_if(notes.begin(), notes.end(), [&](const Note* n) { return n->title() == title; });
    };
    const QList<BlockData> list = byTitle(QStringLiteral("Groceries"))->blocks();
    // The heading line became the title and gets no block of its own, which is why the items sit
    // at level 0.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(1).kind, BlockKind::todo);
    EXPECT_EQ(list.at(1).text, "eggs");
    EXPECT_EQ(list.at(1).indent, 0);
    const QList<BlockData> parent = byTitle(QStringLiteral("Trip: socks, passport"))->blocks();
    ASSERT_EQ(parent.size(), 1);
    EXPECT_EQ(parent.first().kind, BlockKind::paragraph);
}

TEST_F(CaptureResultsTest, aNoteOfAListNestsItsItemsUnderTheParent)
{
    const QDateTime now = Clock::now();
    // The drawer keeps this line as one paragraph; opened as a note it is split into a parent and
    // its items.
    model.captureOps().openCaptureAsNote(Capture::parse(QStringLiteral("Trip: socks, passport"), {}, now, model.calendar()));
    model.captureOps().openCaptureAsNote(Capture::parse(QStringLiteral("tomorrow 9am"), {}, now, model.calendar()));
    const QList<Note*> notes = model.context().fetch<Note>();
    ASSERT_EQ(notes.size(), 2);
    const QList<BlockData> blocks = notes.first()->blocks();
    EXPECT_EQ(notes.first()->title(), "Trip");
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks.at(0).text, "Trip");
    EXPECT_EQ(blocks.at(0).indent, 0);
    EXPECT_EQ(blocks.at(1).indent, 1);
    EXPECT_EQ(blocks.at(2).text, "passport");
    // Nothing is left of this line once the shorthand is taken out, so the note gets a stand-by
    // title.
    EXPECT_EQ(notes.last()->title(), "Untitled");
    // Opening a note selects it, so the later of the two is selected.
    EXPECT_EQ(model.selectedNote(), notes.last()->uuid());
}

TEST_F(CaptureResultsTest, pastedTextBecomesAChecklistOrACapturedLine)
{
    // The line break at the end adds no fourth item.
    model.captureOps().addPastedSticky(QStringLiteral("- milk\n- eggs\n- bread\n"));
    QList<Sticky*> stickies = model.context().fetch<Sticky>();
    ASSERT_EQ(stickies.size(), 1);
    Sticky* list = stickies.first();
    EXPECT_EQ(list->kind(), StickyKind::list);
    EXPECT_EQ(list->color(), PaperColor::mint);
    // The height is the same as for a captured list of three.
    EXPECT_EQ(list->size(), QSizeF(236, 178));
    // 118 is half of the width 236, so the sticky is centred on 720 and starts at x 602.
    EXPECT_EQ(placeOf(*list), QPointF(1440 * 0.5 - 118, 120));
    EXPECT_EQ(model.toast()->text, "Pasted 3 items as a checklist");
    EXPECT_FALSE(list->due());

    // One line is captured as typed, its list marker gone first.
    model.captureOps().addPastedSticky(QStringLiteral("\n  - tea ~5m\n\n"));
    stickies = model.context().fetch<Sticky>();
    ASSERT_EQ(stickies.size(), 2);
    // The line went through the same shorthand as a typed capture: ~5m left the text and started
    // the timer.
    EXPECT_EQ(stickies.last()->plainText(), "tea");
    EXPECT_TRUE(stickies.last()->timerEnd());

    // Nothing but blanks does nothing.
    model.captureOps().addPastedSticky(QStringLiteral(" \n\t\n"));
    EXPECT_EQ(model.context().fetch<Sticky>().size(), 2);
}

} // namespace
