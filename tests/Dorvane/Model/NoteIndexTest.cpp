/*
 * Checks how notes are joined through [[links]] and #tags: the key a link is compared by, the
 * cached index of linkers, tag counts and database blocks, then backlinks, outgoing links and link
 * following. The index tests add notes under a fixed clock, announce changes with deskChanged()
 * and then read noteIndex(). The announcement matters because the index is cached per desk
 * revision, so an unannounced edit stays invisible. The clock matters because list order follows
 * the time of change.
 */
#include "FakeIndexServices.h"
#include "Model/NoteOps.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Store/Clock.h"
#include "Store/Note.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NoteIndexTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    // Members initialise in declaration order: the folder must exist before its path is passed
    // here, and the harness before model binds to it.
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;

    // The notes list is newest first: each change comes a minute after the last.
    void tick() { clock.set(Clock::now().addSecs(60)); }
    Note* add(const QString& title, const QStringList& paragraphs = {})
    {
        // Ticking first gives the new note a later time than the one before it, so the note added
        // last comes first in the list.
        tick();
        return harness.addNote(title, paragraphs);
    }
};

// QString::trimmed() would also strip the newline and the no-break space, so these cases pin a
// narrower rule. Text made of spaces alone gives the empty key.
TEST(LinkKey, trimsOnlySpacesAndTabsAndLowerCases)
{
    EXPECT_EQ(linkKey(u" Trip Plan "), "trip plan");
    EXPECT_EQ(linkKey(u"\t Trip\t"), "trip");
    EXPECT_EQ(linkKey(u"Trip\n"), "trip\n");
    EXPECT_EQ(linkKey(u"\u00A0Trip"), QStringLiteral("\u00A0trip"));
    EXPECT_EQ(linkKey(u"   "), "");
}

TEST_F(NoteIndexTest, collectsLinksFromEveryNoteAndTagsOnlyFromNotesWithoutTheLockFlag)
{
    // Tags count per occurrence and without regard to case: two from this note and one from B make
    // the 3 expected below. The empty and unbalanced brackets must not disturb the link beside
    // them.
    Note* a = add(QStringLiteral("A"), {QStringLiteral("See [[ Trip Plan ]] and [[]] and [[[[]]"), QStringLiteral("#Trip #trip")});
    Note* b = add(QStringLiteral("B"), {QStringLiteral("[[trip plan]] #TRIP #work")});
    Note* locked = add(QStringLiteral("Locked"), {QStringLiteral("[[Trip Plan]] #secret #trip")});
    locked->setLocked(true);
    harness.lock.unlocked.insert(locked->uuid()); // read by the user, still locked for counting
    model.deskChanged();

    const NoteIndex& index = model.noteOps().noteIndex();
    EXPECT_EQ(index.revision, model.deskRevision());
    // The locked note is still a linker although its tags are left out of the counts.
    EXPECT_EQ(index.linkers.value(QStringLiteral("trip plan")), (UuidSet{a->uuid(), b->uuid(), locked->uuid()}));
    EXPECT_EQ(index.tagCounts.value(QStringLiteral("trip")), 3);
    EXPECT_EQ(index.tagCounts.value(QStringLiteral("work")), 1);
    EXPECT_FALSE(index.tagCounts.contains(QStringLiteral("secret")));
}

TEST_F(NoteIndexTest, namesEachDatabaseOnceAfterTheFirstNoteInListOrder)
{
    const QUuid shared = QUuid::createUuid();
    const QUuid own = QUuid::createUuid();
    auto databaseBlock = [](const QUuid& id) {
        BlockData block;
        block.id = QUuid::createUuid();
        block.kind = BlockKind::database;
        block.databaseID = id;
        return block;
    };
    Note* older = add(QStringLiteral("Older"));
    Note* newer = add(QStringLiteral("Newer"));
    older->setBlocks({databaseBlock(shared)});
    // Without this minute both setBlocks() calls would happen at the same clock time. The later
    // edit puts newer first, so it claims the shared database and older gets no entry.
    tick();
    newer->setBlocks({databaseBlock(own), databaseBlock(shared), databaseBlock(own)});
    model.deskChanged();
    ASSERT_EQ(model.notes().first(), newer);

    EXPECT_EQ(model.noteOps().noteIndex().databaseBlocks,
        (QList<NoteIndex::DatabaseBlock>{{newer->uuid(), own}, {newer->uuid(), shared}}));
}

TEST_F(NoteIndexTest, isBuiltOncePerDeskRevision)
{
    Note* a = add(QStringLiteral("A"), {QStringLiteral("[[B]]")});
    model.deskChanged();
    // A copy, not a reference, so the comparisons below still hold the old index after a rebuild.
    const NoteIndex first = model.noteOps().noteIndex();

    // A change the model did not announce is not seen: the cached index is reused.
    a->setBlocks({harness.paragraph(QStringLiteral("[[C]]"))});
    EXPECT_EQ(model.noteOps().noteIndex(), first);

    model.noteOps().setBlocks(*a, {harness.paragraph(QStringLiteral("[[D]]"))}, QStringLiteral("Typing"));
    const NoteIndex& rebuilt = model.noteOps().noteIndex();
    EXPECT_EQ(rebuilt.revision, first.revision + 1);
    EXPECT_EQ(rebuilt.linkers.keys(), QList<QString>{QStringLiteral("d")});
}

TEST_F(NoteIndexTest, backlinksAreTheOtherLinkingNotesInListOrder)
{
    // The title is reduced to the same key as the links, so its outer spaces don't matter. Its
    // link to itself is not a backlink.
    Note* target = add(QStringLiteral("  Trip Plan "), {QStringLiteral("[[trip plan]]")});
    Note* older = add(QStringLiteral("Older"), {QStringLiteral("[[TRIP PLAN]]")});
    Note* newer = add(QStringLiteral("Newer"), {QStringLiteral("x"), QStringLiteral("[[\tTrip Plan]]")});
    add(QStringLiteral("Other"), {QStringLiteral("[[Trip]]")});
    // Title and link both reduce to the empty key, which must not count as a match.
    Note* blank = add(QStringLiteral("  "), {QStringLiteral("[[  ]]")});
    model.deskChanged();

    EXPECT_EQ(model.noteOps().backlinks(*target), (QList<Note*>{newer, older}));
    EXPECT_TRUE(model.noteOps().backlinks(*blank).isEmpty());
}

TEST_F(NoteIndexTest, outgoingLinksAreDistinctTrimmedAndKeepTheFirstLetterCase)
{
    // The third link has the same key as the first, so it is dropped and the first spelling stays.
    Note* note = add(QStringLiteral("N"),
        {QStringLiteral("[[ Trip Plan ]] then [[Groceries]]"), QStringLiteral("[[trip plan]] [[\tGroceries\t]] [[Zed]]")});
    EXPECT_EQ(model.noteOps().outgoingLinks(*note), (QStringList{"Trip Plan", "Groceries", "Zed"}));
}

TEST_F(NoteIndexTest, followingALinkOpensTheNoteOrCreatesIt)
{
    Note* groceries = add(QStringLiteral("groceries"));
    model.deskChanged();

    model.noteOps().openWikiLink(QStringLiteral("  Groceries "));
    EXPECT_EQ(model.selectedNote(), groceries->uuid());
    EXPECT_EQ(model.notes().size(), 1);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());

    // A link of blanks has no title to find or create, so the note count stays at 1.
    model.noteOps().openWikiLink(QStringLiteral("\t "));
    EXPECT_EQ(model.notes().size(), 1);

    model.noteOps().openWikiLink(QStringLiteral(" Trip Plan "));
    ASSERT_EQ(model.notes().size(), 2);
    Note* created = model.note(model.selectedNote());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->title(), "Trip Plan");
    EXPECT_EQ(harness.texts(*created), QStringList{QString()});
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.last().text, "Created linked note");
    EXPECT_FALSE(harness.toasts.shown.last().hasButton());
}

} // namespace
