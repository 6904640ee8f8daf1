/*
 * Checks the history kept when a note's blocks are committed through setBlocks(), which stores the
 * content from before the commit as a version. A commit folds into the newest version, adding
 * none, while that version is under 300 seconds old and the text length changes by fewer than 200
 * characters. The tests move a fixed clock to age versions, then count them or read them back. The
 * last two follow deleted notes, whose versions stay for an undo until a purge at quit or at the
 * next launch.
 */
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/NoteVersion.h"
#include "Store/Persistence.h"

#include <gtest/gtest.h>

namespace {

const QDateTime start(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);

class NoteVersionsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{start};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    // Since creation takes no version, the first setBlocks() in a test stores this text as version
    // 1.
    Note* makeNote(const QString& text = QStringLiteral("hello"))
    {
        Note* note = model.noteOps().newNote(QStringLiteral("Plan"), std::nullopt, {paragraph(text)}, false);
        return note;
    }
    qsizetype versionCount(const Note* note) { return model.noteOps().versions(note->uuid()).size(); }
    // Ages the existing versions by moving the fixed clock, so no test has to wait.
    void later(int seconds) { clock.set(Clock::now().addSecs(seconds)); }
};

TEST_F(NoteVersionsTest, theFirstCommitKeepsThePreviousContent)
{
    Note* note = makeNote(QStringLiteral("before"));
    EXPECT_EQ(versionCount(note), 0); // creating a note takes none
    model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("after"))}, QStringLiteral("Typing"));
    const QList<NoteVersion*> versions = model.noteOps().versions(note->uuid());
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(versions[0]->title(), "Plan");
    // A version holds its blocks as stored data, so a scratch note decodes them for comparison.
    Note restored(QStringLiteral("x"), {}, {});
    restored.setBlocksData(versions[0]->blocksData());
    EXPECT_EQ(describe(restored.blocks()), QStringList{"p:before"});
}

// One row of the fold table: version 1 is ageSeconds old when newText is committed, and
// keepsVersion tells whether that commit adds a second version.
struct FoldCase {
    const char* name;
    int ageSeconds;
    QString newText; // replaces "hello" (5 characters)
    bool keepsVersion;
};

QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

// A family emoji is one character of eight UTF-16 units.
const QString family = QStringLiteral("👨‍👩‍👧");

// Adding the parameter interface to the fixture lets the table test use its note, clock and
// counting helpers.
class FoldRule : public NoteVersionsTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(FoldRule, decidesByAgeAndThisCommitsChangeInLength)
{
    const FoldCase& c = GetParam();
    Note* note = makeNote();
    // Even a commit of unchanged text makes a version here, because there is no earlier one to
    // fold into. It also fixes the moment from which the age is measured.
    model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("hello"))}, QStringLiteral("Typing")); // version 1
    ASSERT_EQ(versionCount(note), 1);
    later(c.ageSeconds);
    model.noteOps().setBlocks(*note, {paragraph(c.newText)}, QStringLiteral("Typing"));
    EXPECT_EQ(versionCount(note), c.keepsVersion ? 2 : 1);
}

// Rows sit on both sides of each limit. At 299 seconds, growing from 5 to 204 characters is a
// change of 199 and folds, while 205 is a change of 200 and is kept. At 300 seconds even a change
// of 0 is kept. The emoji rows show that characters are counted: 199 families are 1592 UTF-16
// units, yet they still fold.
INSTANTIATE_TEST_SUITE_P(Table, FoldRule,
    ::testing::Values(FoldCase{"recentSameLength", 10, QStringLiteral("world"), false},
        FoldCase{"recentGrowsBy199", 299, QStringLiteral("hello") + repeated(QStringLiteral("a"), 199), false},
        FoldCase{"recentGrowsBy200", 299, QStringLiteral("hello") + repeated(QStringLiteral("a"), 200), true},
        FoldCase{"recentShrinksBy5", 0, QString(), false},
        FoldCase{"at300Seconds", 300, QStringLiteral("world"), true},
        FoldCase{"long after", 86400, QStringLiteral("hello"), true},
        FoldCase{"emojiCountAsCharacters", 0, QStringLiteral("hello") + repeated(family, 199), false},
        FoldCase{"emoji200", 0, QStringLiteral("hello") + repeated(family, 200), true}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the space in
        // "long after" has to go.
        QString name = QString::fromUtf8(info.param.name);
        name.remove(u' ');
        return name.toStdString();
    });

TEST_F(NoteVersionsTest, smallCommitsFoldEvenWhenTheyAddUpAndEveryBlockKindCounts)
{
    Note* note = makeNote(QString());
    // Takes version 1 at the starting time, so the commits in the loop have something to fold
    // into.
    model.noteOps().setBlocks(*note, {paragraph(QString())}, QStringLiteral("Typing"));
    QList<BlockData> blocks;
    // Ten steps of 20 seconds make version 1 only 200 seconds old, and each commit adds 150
    // characters. The total of 1500 is far above 200, so the count stays at 1 only if each commit
    // is measured against the one before.
    for (int i = 0; i < 10; ++i) {
        later(20);
        blocks << BlockData{QUuid::createUuid(), BlockKind::todo, repeated(QStringLiteral("x"), 150)};
        model.noteOps().setBlocks(*note, blocks, QStringLiteral("Typing"));
    }
    EXPECT_EQ(versionCount(note), 1);

    // Block kinds without visible text still count their text.
    later(20);
    // Version 1 is now 220 seconds old, still inside the age limit, so only the 200 added
    // characters can cause the second version.
    blocks << BlockData{QUuid::createUuid(), BlockKind::divider, repeated(QStringLiteral("-"), 200)};
    model.noteOps().setBlocks(*note, blocks, QStringLiteral("Typing"));
    EXPECT_EQ(versionCount(note), 2);
}

TEST_F(NoteVersionsTest, keepsTheFiftyNewestNewestFirst)
{
    Note* note = makeNote();
    QList<QDateTime> taken;
    for (int i = 0; i < 51; ++i) {
        // One second past the 300-second limit, so no commit folds and 51 versions are taken, one
        // more than are kept.
        later(301);
        taken << Clock::now();
        model.noteOps().setBlocks(*note, {paragraph(QString::number(i))}, QStringLiteral("Typing"));
    }
    const QList<NoteVersion*> versions = model.noteOps().versions(note->uuid());
    ASSERT_EQ(versions.size(), 50);
    // A version is dated by the commit that took it. With taken[0] dropped, the list runs from
    // taken[50] down to taken[1].
    EXPECT_EQ(versions.first()->created(), taken.last());
    EXPECT_EQ(versions.last()->created(), taken[1]); // the oldest is gone
    EXPECT_TRUE(std::is_sorted(versions.begin(), versions.end(),
        [](NoteVersion* a, NoteVersion* b) { return a->created() > b->created(); }));
}

TEST_F(NoteVersionsTest, undoingAnEditKeepsItsVersion)
{
    Note* note = makeNote(QStringLiteral("first"));
    // Drops the undo step of creating the note, leaving the edit as the one thing to undo.
    model.undoManager()->removeAllActions();
    model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("second"))}, QStringLiteral("Typing"));
    ASSERT_EQ(model.undoManager()->undoActionName(), "Typing");
    model.undo();
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:first"});
    // Undo puts the text back without removing the version or adding one, and the redo below must
    // not add one either.
    EXPECT_EQ(versionCount(note), 1);
    model.redo();
    EXPECT_EQ(versionCount(note), 1);
}

TEST_F(NoteVersionsTest, quitPurgesTheHistoryOfDeletedNotesUnlessTheDeletionWasUndone)
{
    Note* kept = makeNote();
    Note* gone = makeNote();
    model.noteOps().setBlocks(*kept, {paragraph(QStringLiteral("a"))}, QStringLiteral("Typing"));
    model.noteOps().setBlocks(*gone, {paragraph(QStringLiteral("b"))}, QStringLiteral("Typing"));
    // The ids are read while both notes exist, so the checks after the deletion need no note
    // pointer.
    const QUuid keptID = kept->uuid();
    const QUuid goneID = gone->uuid();

    // This deletion is taken back, so the purge must spare the note's versions although it was
    // once deleted.
    model.noteOps().deleteNote(*kept);
    model.undo();
    model.deskChanged();
    model.noteOps().deleteNote(*gone);
    EXPECT_EQ(model.noteOps().versions(goneID).size(), 1); // still there for an undo

    model.noteOps().purgeDeletedNoteVersions();
    EXPECT_EQ(model.noteOps().versions(keptID).size(), 1);
    EXPECT_TRUE(model.noteOps().versions(goneID).isEmpty());
    EXPECT_TRUE(model.noteOps().pendingVersionCleanup().isEmpty());
}

TEST(NoteVersionsLaunch, aLaunchPurgesVersionsWhoseNoteIsGoneFromTheStore)
{
    QTemporaryDir folder;
    Clock::Fixed clock{start};
    // The three models share this configuration and so open the same folder, each standing for one
    // run of the program. The inner scopes close one model before the next opens.
    const AppModel::Config config{false, folder.path(), folder.path(), TestTime::calendar(),
        folder.path() + QStringLiteral("/prefs.ini")};
    QUuid deletedID, archivedID;
    {
        AppModel model(config);
        Note* deleted = model.noteOps().newNote(QStringLiteral("Deleted"), std::nullopt, {}, false);
        Note* archived = model.noteOps().newNote(QStringLiteral("Archived"), std::nullopt, {}, false);
        model.noteOps().setBlocks(*deleted, {paragraph(QStringLiteral("x"))}, QStringLiteral("Typing"));
        model.noteOps().setBlocks(*archived, {paragraph(QStringLiteral("y"))}, QStringLiteral("Typing"));
        deletedID = deleted->uuid();
        archivedID = archived->uuid();
        model.noteOps().deleteNote(*deleted);
        // An archived note is still in the store, so the launch purge must tell it apart from a
        // deleted one.
        model.withoutUndo([&] { archived->setArchived(true); });
        // The process ends here without the quit sequence's purge.
        model.saveNow();
    }
    {
        AppModel relaunched(config);
        EXPECT_TRUE(relaunched.noteOps().versions(deletedID).isEmpty());
        EXPECT_EQ(relaunched.noteOps().versions(archivedID).size(), 1);
        relaunched.saveNow();
    }
    AppModel again(config);
    EXPECT_TRUE(again.noteOps().versions(deletedID).isEmpty()); // the purge was saved
    EXPECT_EQ(again.noteOps().versions(archivedID).size(), 1);
    EXPECT_FALSE(storeFailed());
}

} // namespace
