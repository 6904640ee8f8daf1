// Restoring an earlier version: one undo step, the replaced state kept, never from unreadable data.

#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"

#include "Model/ModelServices.h"
#include "Model/VersionHistory.h"
#include "Store/NoteVersion.h"

#include <gtest/gtest.h>

namespace {

// The clock's starting point; later times in the fixture and the tests are written as seconds
// added to it, so ages can be worked out by hand.
const QDateTime editedAt(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);

class VersionHistoryTest : public ::testing::Test {
protected:
    // Versions come newest first, so last() is the oldest. It is looked up again on each call and
    // dereferenced unchecked, so the history must hold at least one version.
    NoteVersion& oldest() { return *model.noteOps().versions(note->uuid()).last(); }
    QString toastText() const { return model.toast() ? model.toast()->text : QString(); }

    // Members are initialised in this order, and the order matters: the harness needs the folder's
    // path, model refers into the harness, and the note's initialiser uses both clock and model.
    QTemporaryDir folder;
    Clock::Fixed clock{editedAt};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    Note* note = [this] {
        Note* made = model.noteOps().newNote(QStringLiteral("Plan"), std::nullopt, {paragraph(QStringLiteral("before"))}, false);
        clock.set(editedAt.addSecs(3600));
        model.noteOps().setBlocks(*made, {paragraph(QStringLiteral("after"))}, QStringLiteral("Typing")); // keeps "before"
        // Renaming after the version was kept leaves that version titled "Plan" while the note is
        // "Plan B", so a restore has to bring back both title and text.
        model.noteOps().renameNote(*made, QStringLiteral("Plan B"));
        clock.set(editedAt.addSecs(7200));
        // Clears the steps made while building the note, so whatever a test finds on the undo
        // stack came from the test itself.
        model.undoManager()->removeAllActions();
        return made;
    }();
};

TEST_F(VersionHistoryTest, restoreThenUndoRoundTrips)
{
    ASSERT_EQ(model.noteOps().versions(note->uuid()).size(), 1);
    EXPECT_TRUE(VersionHistory::whyNotRestorable(model, *note, oldest()).isEmpty());
    ASSERT_TRUE(VersionHistory::restore(model, *note, oldest()));
    EXPECT_EQ(note->title(), "Plan");
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:before"});
    EXPECT_EQ(model.undoManager()->undoActionName(), "Restore Version");
    EXPECT_TRUE(toastText().startsWith("Restored version from "));
    EXPECT_TRUE(model.savePending());

    model.toast()->action(); // the toast's "Undo"
    EXPECT_EQ(note->title(), "Plan B");
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:after"});
    // The state the restore replaced stays in the history.
    const QList<NoteVersion*> versions = model.noteOps().versions(note->uuid());
    // One version from the fixture plus the one restore made of "Plan B"; undoing the restore does
    // not take that second one away.
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions.first()->title(), "Plan B");
}

TEST_F(VersionHistoryTest, anEmptyVersionRestoresOneEmptyParagraph)
{
    // "[]" is readable JSON holding no blocks, unlike missing data, so the restore goes ahead and
    // the note ends up with one paragraph of empty text.
    model.withoutUndo([&] { oldest().setBlocksData(QByteArray("[]")); });
    ASSERT_TRUE(VersionHistory::restore(model, *note, oldest()));
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:"});
}

TEST_F(VersionHistoryTest, aVersionThatCannotBeReadIsNeverRestored)
{
    // Two unreadable cases: no data at all, and JSON cut off in the middle of an object.
    for (const std::optional<QByteArray>& data : {std::optional<QByteArray>(), std::optional(QByteArray("[{\"id\""))}) {
        model.withoutUndo([&] { oldest().setBlocksData(data); });
        EXPECT_EQ(VersionHistory::whyNotRestorable(model, *note, oldest()),
            "This version can’t be read, so it can’t be restored.");
        EXPECT_FALSE(VersionHistory::restore(model, *note, oldest()));
        EXPECT_EQ(describe(note->blocks()), QStringList{"p:after"});
        EXPECT_EQ(note->title(), "Plan B");
        // The fixture emptied the undo stack, so this shows that a refused restore registers no
        // step. The checks below show that it also raises no toast and keeps no extra version.
        EXPECT_FALSE(model.undoManager()->canUndo());
        EXPECT_EQ(toastText(), "");
        EXPECT_EQ(model.noteOps().versions(note->uuid()).size(), 1);
    }
}

TEST_F(VersionHistoryTest, aLockedNoteIsNotRestoredUntilUnlocked)
{
    model.withoutUndo([&] { note->setLocked(true); });
    EXPECT_EQ(VersionHistory::whyNotRestorable(model, *note, oldest()), "Unlock the note to restore a version.");
    EXPECT_FALSE(VersionHistory::restore(model, *note, oldest()));
    EXPECT_EQ(note->title(), "Plan B");
    // The note's own locked flag stays true; being in the unlocked set is enough to let the
    // restore through.
    harness.lock.unlocked.insert(note->uuid());
    EXPECT_TRUE(VersionHistory::restore(model, *note, oldest()));
}

TEST_F(VersionHistoryTest, rowsAreNewestFirstWithTheirTimesAndWhetherTheyCanBeRestored)
{
    // This edit keeps "after" as a second version, stamped 9000 seconds after editedAt. Now is
    // 90000 seconds after it, so that version is 81000 seconds old, or 22.5 hours, shown as 22.
    // The fixture's version, kept at 3600, is exactly 86400 seconds old and reads "yesterday".
    clock.set(editedAt.addSecs(9000));
    model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("later"))}, QStringLiteral("Typing"));
    model.withoutUndo([&] { oldest().setBlocksData(QByteArray("not json")); });
    const QList<VersionHistory::Row> rows = VersionHistory::rows(model, *note, editedAt.addSecs(86400 + 3600));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].relative, "22 hours ago");
    EXPECT_TRUE(rows[0].whyNotRestorable.isEmpty());
    EXPECT_EQ(rows[1].relative, "yesterday");
    EXPECT_EQ(rows[1].uuid, oldest().uuid());
    EXPECT_FALSE(rows[1].whyNotRestorable.isEmpty());
    EXPECT_TRUE(rows[1].when.startsWith("Mar 11, 2026 at ")) << rows[1].when.toStdString();
}

TEST(VersionHistoryWords, relativeTimes)
{
    const QDateTime now(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC);
    // Counts round down: 20 days is 2.86 weeks and gives "2 weeks ago". From days upward a count
    // of one becomes "yesterday" or "last ...", while one second or one minute keeps its number.
    const QList<QPair<qint64, QString>> cases{{0, "now"}, {1, "1 second ago"}, {59, "59 seconds ago"},
        {60, "1 minute ago"}, {7200, "2 hours ago"}, {86400, "yesterday"}, {3 * 86400, "3 days ago"},
        {7 * 86400, "last week"}, {20 * 86400, "2 weeks ago"}, {45 * 86400, "last month"},
        {200 * 86400, "6 months ago"}, {400 * 86400, "last year"}, {800 * 86400, "2 years ago"}};
    for (const auto& [seconds, words] : cases)
        EXPECT_EQ(VersionHistory::relative(now.addSecs(-seconds), now), words) << seconds;
}

TEST(VersionHistoryWords, previewsShowDatabasesAndDrawingsOnlyAsLabels)
{
    EXPECT_EQ(VersionHistory::previewText(BlockData::make(BlockKind::database, "rows")), "Database");
    EXPECT_EQ(VersionHistory::previewText(BlockData::make(BlockKind::drawing, "ink")), "Drawing");
    EXPECT_EQ(VersionHistory::previewText(BlockData::make(BlockKind::divider, "x")), "");
    EXPECT_EQ(VersionHistory::previewText(BlockData::make(BlockKind::todo, "**call**")), "**call**");
    EXPECT_EQ(VersionHistory::shownTitle(""), "Untitled");
}

// An editor holding typing it has not written yet.
struct TypingEditor : EditorDocument {
    AppModel* model = nullptr;
    Note* open = nullptr;
    QStringList calls;
    Note* note() const override { return open; }
    // Writes through setBlocks as typing would, so model and open must be set before the editor is
    // made active.
    void flush() override
    {
        calls << "flush";
        model->noteOps().setBlocks(*open, {paragraph(QStringLiteral("typed just now"))}, QStringLiteral("Typing"));
    }
    void reload() override { calls << "reload"; }
};

TEST_F(VersionHistoryTest, theEditorsLastTypingIsKeptByARestore)
{
    TypingEditor editor;
    editor.model = &model;
    editor.open = note;
    model.setActiveEditor(&editor);
    ASSERT_TRUE(VersionHistory::restore(model, *note, oldest()));
    // The editor lives on the stack, so the model must let go of it before the test ends. Doing it
    // here also keeps the undo below from reaching it.
    model.setActiveEditor(nullptr);
    // Flushing has to come first: the replaced state then includes the last typing, which is what
    // undo brings back instead of "after". Reloading comes once the note holds the restored text.
    EXPECT_EQ(editor.calls, (QStringList{"flush", "reload"}));
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:before"});
    model.undo();
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:typed just now"});
}

} // namespace
