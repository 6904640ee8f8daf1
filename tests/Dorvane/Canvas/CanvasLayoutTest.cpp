#include "CanvasHarness.h"

#include "Canvas/CanvasLayout.h"

namespace {

struct SlotCase {
    const char* name;
    // A stored place per note and per sticky, in the order they are made.
    QList<std::optional<QPointF>> notes;
    QList<std::optional<QPointF>> stickies;
    QList<QPointF> expected;
};

const std::optional<QPointF> unplaced;

const SlotCase slotCases[] = {
    {"noStoredPlaces", {unplaced, unplaced, unplaced, unplaced, unplaced}, {unplaced, unplaced, unplaced},
     {{40, 40}, {290, 40}, {540, 40}, {790, 40}, {40, 190}, {290, 190}, {540, 190}, {790, 190}}},
    // A note stored at (300, 50) covers 300...490 × 50...170, so the slot at (290, 40) is taken.
    {"storedNoteSkipsTheSlotItMeets", {QPointF(300, 50), unplaced, unplaced, unplaced, unplaced},
     {unplaced, unplaced, unplaced},
     {{300, 50}, {40, 40}, {540, 40}, {790, 40}, {40, 190}, {290, 190}, {540, 190}, {790, 190}}},
    // A stored sticky keeps slots free for the notes before it too.
    {"storedStickyCountsForTheNotes", {unplaced, unplaced}, {QPointF(40, 40), unplaced},
     {{290, 40}, {540, 40}, {40, 40}, {790, 40}}},
};

class CanvasSlots : public CanvasHarness, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(CanvasSlots, notesThenStickiesTakeTheFreeSlotsInOrder)
{
    const SlotCase& c = GetParam();
    QList<QUuid> made;
    for (const auto& place : c.notes)
        made << addNote(QStringLiteral("Note %1").arg(made.size()), place)->uuid();
    for (const auto& place : c.stickies)
        made << addSticky(StickyKind::text, place)->uuid();

    const QList<CanvasCard> cards = CanvasLayout::cards(model);
    ASSERT_EQ(cards.size(), c.expected.size());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].id, made[i]) << i;
        EXPECT_EQ(cards[i].origin, c.expected[i]) << i;
        EXPECT_EQ(cards[i].isNote, i < c.notes.size()) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasSlots, ::testing::ValuesIn(slotCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasHarness, cardsShowTheirTextsAndLeaveOutSketchesHiddenAndArchived)
{
    Note* untitled = addNote(QString());
    Note* locked = addNote(QStringLiteral("Diary"));
    locked->setLocked(true);
    addNote(QStringLiteral("Hidden"))->setCanvasHidden(true);
    addNote(QStringLiteral("Old"))->setArchived(true);
    Sticky* sticky = addSticky(StickyKind::text);
    sticky->setCanvasX(12);
    addSticky(StickyKind::draw);
    addSticky(StickyKind::text)->setCanvasHidden(true);
    model.reload();

    const QList<CanvasCard> cards = CanvasLayout::cards(model);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].id, untitled->uuid());
    EXPECT_EQ(cards[0].title, "Untitled");
    EXPECT_FALSE(cards[0].color);
    EXPECT_EQ(cards[1].title, "Diary");
    EXPECT_EQ(cards[1].snippet, "Locked");
    // A stored x without a y sits on y 0.
    EXPECT_EQ(cards[2].id, sticky->uuid());
    EXPECT_EQ(cards[2].origin, QPointF(12, 0));
    EXPECT_EQ(cards[2].color, PaperColor::lemon);
    EXPECT_EQ(cards[2].title, model.displayTitle(*sticky));

    harness.lock.unlocked.insert(locked->uuid());
    EXPECT_EQ(CanvasLayout::cards(model)[1].snippet, locked->snippet());
}

// Snippets kept from one derivation to the next follow each note's blocks and lock.
TEST_F(CanvasHarness, keptSnippetsFollowTheBlocksAndTheLock)
{
    Note* note = addNote(QStringLiteral("Trip"));
    note->setBlocks({BlockData::make(BlockKind::paragraph, QStringLiteral("Pack the **bags**"))});
    Note* other = addNote(QStringLiteral("Other"));
    other->setBlocks({BlockData::make(BlockKind::paragraph, QStringLiteral("Unchanged"))});
    model.reload();
    CanvasLayout::Snippets kept;
    const auto snippets = [&] {
        QStringList texts;
        for (const CanvasCard& card : CanvasLayout::cards(model, &kept))
            texts << card.snippet;
        return texts;
    };
    EXPECT_EQ(snippets(), (QStringList{"Pack the bags", "Unchanged"}));
    note->setBlocks({BlockData::make(BlockKind::paragraph, QStringLiteral("Book the tram"))});
    EXPECT_EQ(snippets(), (QStringList{"Book the tram", "Unchanged"}));
    note->setLocked(true);
    EXPECT_EQ(snippets(), (QStringList{"Locked", "Unchanged"}));
    note->setLocked(false);
    EXPECT_EQ(snippets(), (QStringList{"Book the tram", "Unchanged"}));
    EXPECT_EQ(snippets(), (QStringList{note->snippet(), other->snippet()}));
}

} // namespace
