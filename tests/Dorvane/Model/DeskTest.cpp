/*
 * Checks how the desk operations change the per-device state, the members of the active desktop
 * set and the undo history. Tests insert stickies, pads and sets through the model context, reload
 * the model so it sees them, and call a desk operation. They then compare the live model, the
 * state read back from the folder and the calls the fake services recorded. Those recordings
 * accumulate, so a check for silence clears them first.
 */
#include "FakeStickyServices.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/DeskOps.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are built top to bottom and destroyed in reverse. The folder therefore exists before the
// harness takes its path and outlives it, the clock is pinned before the model is created, and the
// two references bind to a finished harness.
class DeskTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    UndoManager& undo = *model.undoManager();

    Sticky* sticky()
    {
        auto* made = model.context().insert(std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon));
        model.reload();
        return made;
    }
    // The set is inserted and loaded before its uuid becomes the active one, so the lookup by id
    // can find it.
    DesktopSet* activate(std::optional<QList<QUuid>> members)
    {
        auto* set = model.context().insert(
            std::make_unique<DesktopSet>(QStringLiteral("Work"), std::move(members), 0, std::nullopt));
        model.reload();
        model.updateDevice([&](DeviceState& d) { d.activeSet = set->uuid(); });
        return set;
    }
    // Loading afresh from the folder bypasses the model's memory, so a change still waiting for a
    // delayed save would be missing here.
    DeviceState onDisk() const { return DeviceState::load(folder.path()); }
};

TEST_F(DeskTest, hidingAndPresentingWriteTheDeskFileAtOnceAndToast)
{
    model.deskOps().toggleHidden();
    EXPECT_TRUE(onDisk().hidden);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Stickies hidden — desk clear"));
    EXPECT_FALSE(model.toast()->hasButton());
    model.deskOps().toggleHidden();
    EXPECT_FALSE(onDisk().hidden);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Stickies back"));
    EXPECT_EQ(harness.chrome.calls, (QStringList{"widgets", "widgets"}));
    EXPECT_EQ(harness.desk.calls, (QStringList{"sync:0", "sync:0"}));

    harness.chrome.calls.clear();
    // The second argument tells a switch by the watcher from one by hand. A switch by hand also
    // clears the watcher's flag, recorded as "clearAuto", and shows a toast.
    model.deskOps().setPresentation(true, false);
    EXPECT_TRUE(onDisk().presentation);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Presentation Mode — stickies hidden"));
    EXPECT_EQ(harness.chrome.calls, (QStringList{"widgets", "presenting", "clearAuto"}));

    // Already on: nothing at all.
    harness.chrome.calls.clear();
    harness.toasts.shown.clear();
    model.deskOps().setPresentation(true, false);
    EXPECT_TRUE(harness.chrome.calls.isEmpty());
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    // The watcher's own switch: no toast and its flag left alone.
    model.deskOps().setPresentation(false, true);
    EXPECT_FALSE(onDisk().presentation);
    EXPECT_EQ(harness.chrome.calls, (QStringList{"widgets", "presenting"}));
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    model.deskOps().setPresentation(true, true);
    model.deskOps().setPresentation(false, false);
    EXPECT_EQ(model.toast()->text, QStringLiteral("Presentation Mode off — stickies back"));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(DeskTest, whatTheDeskShowsFollowsTheFlagsPadsAndActiveSet)
{
    Sticky* a = sticky();
    Sticky* b = sticky();
    Sticky* c = sticky();
    Pad* hiddenPad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Hidden")));
    hiddenPad->setHidden(true);
    model.reload();

    EXPECT_TRUE(model.deskOps().isShownOnDesk(c->uuid())); // no active set
    EXPECT_FALSE(model.deskOps().activeSet());
    EXPECT_FALSE(model.deskOps().isShownOnDesk(hiddenPad->uuid()));

    // The hidden pad is a member here, so its absence from the desk below comes from its own flag
    // and not from the set.
    DesktopSet* set = activate(QList<QUuid>{a->uuid(), b->uuid(), hiddenPad->uuid()});
    EXPECT_EQ(model.deskOps().activeSet(), set);
    EXPECT_TRUE(model.deskOps().isShownOnDesk(a->uuid()));
    EXPECT_FALSE(model.deskOps().isShownOnDesk(c->uuid()));
    EXPECT_FALSE(model.deskOps().isShownOnDesk(hiddenPad->uuid()));

    model.deskOps().addToActiveSet(c->uuid());
    EXPECT_TRUE(model.deskOps().isShownOnDesk(c->uuid()));
    EXPECT_EQ(set->members(), (QList<QUuid>{a->uuid(), b->uuid(), hiddenPad->uuid(), c->uuid()}));

    // A rewritten list is read afresh, not from what was read before.
    model.withoutUndo([&] { set->setMembers(QList<QUuid>{a->uuid()}); });
    EXPECT_FALSE(model.deskOps().isShownOnDesk(b->uuid()));

    // The sticky is still a member, so these checks show that either device flag alone outranks
    // membership.
    model.updateDevice([](DeviceState& d) { d.hidden = true; });
    EXPECT_FALSE(model.deskOps().isShownOnDesk(a->uuid()));
    model.updateDevice([](DeviceState& d) {
        d.hidden = false;
        d.presentation = true;
    });
    EXPECT_FALSE(model.deskOps().isShownOnDesk(a->uuid()));
    model.updateDevice([](DeviceState& d) { d.presentation = false; });

    // A set whose list cannot be read shows everything, and keeps its bytes.
    model.withoutUndo([&] { set->setMembersData(QByteArray("not json")); });
    // The last readable list held just the first sticky, so seeing the third one proves the
    // fallback to the whole desk rather than a leftover of the old list.
    EXPECT_TRUE(model.deskOps().isShownOnDesk(c->uuid()));
    model.deskOps().addToActiveSet(c->uuid());
    EXPECT_EQ(set->membersData(), QByteArray("not json"));

    // An active set that no longer exists counts as none.
    model.updateDevice([](DeviceState& d) { d.activeSet = QUuid::createUuid(); });
    EXPECT_FALSE(model.deskOps().activeSet());
    EXPECT_TRUE(model.deskOps().isShownOnDesk(c->uuid()));
}

TEST_F(DeskTest, joiningTheActiveSetIsNeverUndoneAndAddsNoDuplicate)
{
    Sticky* a = sticky();
    DesktopSet* set = activate(QList<QUuid>{a->uuid()});
    // Saving gives a clean starting point; otherwise the inserts above could make hasChanges()
    // true whatever the call did.
    model.context().save();
    undo.removeAllActions();
    const auto bytes = set->membersData();

    model.deskOps().addToActiveSet(a->uuid());
    EXPECT_EQ(set->membersData(), bytes);
    EXPECT_FALSE(model.context().hasChanges());

    const QUuid other = QUuid::createUuid();
    model.deskOps().addToActiveSet(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(set->members(), (QList<QUuid>{a->uuid(), other}));
    EXPECT_FALSE(undo.canUndo());
    // A plain JSON array of upper-case UUID strings.
    const QByteArray first = a->uuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    EXPECT_TRUE(set->membersData()->startsWith(QByteArray("[\"").append(first))) << set->membersData()->constData();
}

TEST_F(DeskTest, bringingToFrontRaisesTheCounterRestacksAndWritesAtOnce)
{
    const QUuid id = QUuid::createUuid();
    model.deskOps().bringToFront(id);
    model.deskOps().bringToFront(id);
    // Two raises end at 12, so with steps of one the counter of a fresh device starts at 10. The
    // id takes the new counter value as its own z, which puts it above those raised earlier.
    EXPECT_EQ(model.device().zCounter, 12);
    EXPECT_EQ(model.device().z.value(id), 12);
    EXPECT_EQ(onDisk().z.value(id), 12);
    EXPECT_EQ(harness.desk.calls, (QStringList{"restack", "restack"}));
}

TEST_F(DeskTest, recordingAFrameRewritesTheSizeOnlyForRealResizesOfLooseExpandedStickies)
{
    Sticky* loose = sticky();
    Sticky* folded = sticky();
    folded->setCollapsed(true);
    Sticky* sheet = sticky();
    sheet->setPadUUID(QUuid::createUuid());
    model.saveNow();
    undo.removeAllActions();

    struct Case {
        Sticky* sticky;
        QSizeF window;
        QSizeF stored;
    };
    // The rows run in order and share state. From a stored 236 x 160, the first window differs by
    // 0.3 both ways and is ignored. The second is 1 wider and is stored. The third is compared
    // with that 237 x 160, is 1.1 shorter and is stored too. The folded sticky and the sheet in a
    // pad keep their size although their windows differ far more.
    const Case cases[] = {
        {loose, QSizeF(236.3, 159.7), QSizeF(236, 160)},
        {loose, QSizeF(237, 160), QSizeF(237, 160)},
        {loose, QSizeF(237, 158.9), QSizeF(237, 158.9)},
        {folded, QSizeF(236, 26), QSizeF(236, 160)},
        {sheet, QSizeF(300, 300), QSizeF(236, 160)},
    };
    for (const Case& c : cases) {
        const QRectF rect(QPointF(40, 50), c.window);
        model.deskOps().recordFrame(c.sticky->uuid(), QStringLiteral("DISPLAY-1"), rect);
        EXPECT_EQ(c.sticky->size(), c.stored) << c.window.width() << "x" << c.window.height();
        // The frame is recorded for each row, even where the size is left alone.
        EXPECT_EQ(model.device().frames.value(c.sticky->uuid()), StoredFrame::from(rect, QStringLiteral("DISPLAY-1")));
    }
    const QUuid padID = QUuid::createUuid();
    model.deskOps().recordFrame(padID, std::nullopt, QRectF(1, 2, 3, 4));
    EXPECT_EQ(model.device().frames.value(padID), (StoredFrame{1, 2, 3, 4, std::nullopt}));
    // Frames are left to a pending save, unlike the stacking order from bringToFront, which
    // reaches the file at once.
    EXPECT_TRUE(model.savePending());
    QCoreApplication::processEvents();
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(DeskTest, foldingSpreadPadsClosesEveryOneWithoutAnUndoStep)
{
    Pad* spread = model.context().insert(std::make_unique<Pad>(QStringLiteral("A")));
    spread->setSpread(true);
    Pad* closed = model.context().insert(std::make_unique<Pad>(QStringLiteral("B")));
    model.reload();
    undo.removeAllActions();
    model.deskOps().foldSpreadPads();
    QCoreApplication::processEvents();
    EXPECT_FALSE(spread->spread());
    EXPECT_FALSE(closed->spread());
    EXPECT_FALSE(undo.canUndo());
}

} // namespace
