/*
 * Checks, through an AppModel built on a temporary folder, how a pad's sheets are ordered,
 * renumbered and removed, which title a sticky shows in lists, and when collapsing a pad raises a
 * toast. The fixture inserts straight into the context, so the tests call model.reload() before
 * they ask the model for its lists. Its clock stands still except for one second per sticky, which
 * makes creation order definite.
 */
#include "FakeStickyServices.h"
#include "Model/PadOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SheetsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Members are built in declaration order and destroyed in reverse, so the fixed time is in
    // force before the harness creates the model and outlasts it.
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    Sticky* sticky(StickyKind kind, const std::optional<QUuid>& pad = std::nullopt, qint64 order = 0)
    {
        auto* made = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
        made->setPadUUID(pad);
        made->setPadOrder(order);
        clock.set(Clock::now().addSecs(1)); // list order is creation order
        return made;
    }
};

TEST_F(SheetsTest, sheetsComeByOrderWithTiesInListOrderAndSkipDeletedOnes)
{
    Pad* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
    Sticky* loose = sticky(StickyKind::text);
    Sticky* tiedFirst = sticky(StickyKind::text, pad->uuid(), 1);
    Sticky* top = sticky(StickyKind::text, pad->uuid(), 0);
    Sticky* tiedSecond = sticky(StickyKind::text, pad->uuid(), 1);
    Sticky* gone = sticky(StickyKind::text, pad->uuid(), 0);
    model.reload();
    model.context().remove(gone); // deleted, not yet refetched

    // The two sheets with order 1 fall back to creation order. The removed sheet has order 0 and
    // was loaded by the reload, yet it must be left out.
    EXPECT_EQ(model.sheets(*pad), (QList<Sticky*>{top, tiedFirst, tiedSecond}));
    EXPECT_EQ(model.looseStickies(), QList<Sticky*>{loose});

    // Settling renumbers the live sheets from 0 in sheet order: 0, 1, 1 becomes 0, 1, 2.
    model.settlePad(*pad);
    EXPECT_EQ(tiedSecond->padOrder(), 2);
    EXPECT_FALSE(pad->isDeleted());
}

TEST_F(SheetsTest, settlingAnEmptiedPadDeletesItInTheSameStep)
{
    Pad* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
    Sticky* only = sticky(StickyKind::text, pad->uuid());
    model.reload();
    // Drops the steps left by the inserts, so the undo checks below speak only of the group.
    model.undoManager()->removeAllActions();

    model.withUndoGroup(QStringLiteral("Delete Sticky"), [&] {
        model.context().remove(only);
        model.settlePad(*pad);
    });
    EXPECT_TRUE(pad->isDeleted());
    model.undo();
    EXPECT_FALSE(pad->isDeleted());
    EXPECT_FALSE(only->isDeleted());
    // One undo emptied the stack, so removing the sheet and removing its pad were a single step.
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(SheetsTest, displayTitlesFallBackByKind)
{
    auto* note = model.context().insert(std::make_unique<Note>(QStringLiteral("Roadmap"), QString(), QList<BlockData>{}));
    auto* untitledNote = model.context().insert(std::make_unique<Note>(QString(), QString(), QList<BlockData>{}));
    Sticky* linked = sticky(StickyKind::linked);
    linked->setNoteUUID(note->uuid());
    // The linked note's own title wins over this stored one.
    linked->setListTitle(QStringLiteral("stale title"));
    Sticky* untitledLink = sticky(StickyKind::linked);
    untitledLink->setNoteUUID(untitledNote->uuid());
    Sticky* orphan = sticky(StickyKind::linked);
    // A fresh id matches no note, which gives "Linked note"; a note that exists but has no title
    // gives an empty string instead.
    orphan->setNoteUUID(QUuid::createUuid());
    Sticky* text = sticky(StickyKind::text);
    // The blank first line is skipped and the next one is trimmed.
    text->setPlainText(QStringLiteral("\n  \t Call mum\t \nSunday"));
    Sticky* blank = sticky(StickyKind::text);
    Sticky* sketch = sticky(StickyKind::draw);
    Sticky* list = sticky(StickyKind::list);
    Sticky* titled = sticky(StickyKind::list);
    titled->setListTitle(QStringLiteral("Shop"));
    model.reload();

    const std::pair<Sticky*, QString> cases[] = {
        {linked, "Roadmap"},
        {untitledLink, ""},
        {orphan, "Linked note"},
        {text, "Call mum"},
        {blank, "Sticky"},
        {sketch, "Sketch"},
        {list, "Sticky"},
        {titled, "Shop"},
    };
    for (const auto& [s, title] : cases)
        EXPECT_EQ(model.displayTitle(*s), title) << s->kindRaw().toStdString();
}

TEST_F(SheetsTest, expandingAPadShowsNoToast)
{
    Pad* pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Pad")));
    model.reload();
    model.padOps().setPadCollapsed(*pad, true);
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Collapse Pad"));
    EXPECT_EQ(harness.toasts.shown.size(), 1);
    model.padOps().setPadCollapsed(*pad, false);
    EXPECT_FALSE(pad->collapsed());
    EXPECT_EQ(model.undoManager()->undoActionName(), QStringLiteral("Expand Pad"));
    // Still the one toast from collapsing.
    EXPECT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_TRUE(model.savePending());
}

} // namespace
