/*
 * Drives the note operations of an AppModel in a temporary folder and checks what they leave
 * behind: the notes themselves, the selection, the undo stack and the toast. The fixture's helpers
 * put notes, stickies and pads on the desk; the last two are inserted with undo switched off, so
 * they leave no step in the way of the one under test. A pinned clock decides creation and opening
 * times, so order and timestamps can be compared exactly. A parameterised fixture reuses the same
 * helpers to turn several kinds of sticky into notes.
 */
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

namespace {

class AppModelNotesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;

    // Passing no folder leaves the choice to the window's filter, with the Inbox as fallback. The
    // final false keeps the note closed, so making it neither changes the focused title nor shows
    // the window.
    Note* note(const QString& title, const QList<BlockData>& blocks = {})
    {
        return model.noteOps().newNote(title, std::nullopt, blocks, false);
    }

    // The fill callback runs inside the same withoutUndo block as the insert, so its setters
    // register no undo step either. deskChanged() comes last, once the links to notes and pads are
    // set, so the model refreshes from finished data.
    Sticky* sticky(StickyKind kind, const std::function<void(Sticky&)>& fill = {})
    {
        Sticky* made = nullptr;
        model.withoutUndo([&] {
            made = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
            if (fill)
                fill(*made);
        });
        model.deskChanged();
        return made;
    }

    Pad* pad(const QString& name)
    {
        Pad* made = nullptr;
        model.withoutUndo([&] { made = model.context().insert(std::make_unique<Pad>(name)); });
        model.deskChanged();
        return made;
    }

    // Needs a toast with an action on screen. A failed ASSERT_TRUE returns from this helper alone,
    // so the calling test still runs on and reports its own failures.
    void pressToastButton()
    {
        ASSERT_TRUE(model.toast() && model.toast()->action);
        model.toast()->action();
        model.deskChanged(); // as the app does after every undo
    }
};

TEST_F(AppModelNotesTest, newNotesLandInTheFilteredFolderElseTheInboxAndAreNeverEmpty)
{
    Note* inbox = note(QStringLiteral("A"));
    EXPECT_EQ(inbox->space(), "Inbox");
    // A note made without blocks gets one empty paragraph, which describe() prints as "p:" with
    // nothing after it.
    EXPECT_EQ(describe(inbox->blocks()), QStringList{"p:"});
    EXPECT_EQ(model.undoManager()->undoActionName(), "New Note");

    harness.window.folder = QStringLiteral("Work/Q3");
    EXPECT_EQ(note(QStringLiteral("B"))->space(), "Work/Q3");
    // The filter still says Work/Q3 here, so this shows that a folder passed in wins over the
    // filter.
    EXPECT_EQ(model.noteOps().newNote(QStringLiteral("C"), QStringLiteral("Home"), {paragraph("x")}, false)->space(), "Home");
    EXPECT_EQ(model.notes().size(), 3);
    EXPECT_TRUE(harness.window.focusedTitles.isEmpty());
    EXPECT_EQ(harness.window.shows, 0);
}

TEST_F(AppModelNotesTest, openingANoteSelectsItAndIsNeverUndoable)
{
    Note* opened = model.noteOps().newNote(QStringLiteral("Open me"), std::nullopt, {}, true);
    EXPECT_EQ(harness.window.focusedTitles, QList<QUuid>{opened->uuid()});
    EXPECT_EQ(model.selectedNote(), opened->uuid());
    EXPECT_EQ(harness.window.shows, 1);

    // Moving the clock to the next day makes the opening time differ from the creation time, so
    // the check below passes only if showNote() wrote it.
    clock.set(QDateTime(QDate(2026, 3, 12), QTime(9, 0), Qt::UTC));
    model.noteOps().showNote(opened->uuid());
    EXPECT_EQ(opened->opened(), Clock::now());
    model.undo(); // undoes the creation, not the opening
    EXPECT_TRUE(opened->isDeleted());

    // An id that belongs to no note is still selected and still shows the window. The count of 3
    // is the creation with opening, the showNote() of the real note, and this one.
    const QUuid unknown = QUuid::createUuid();
    model.noteOps().showNote(unknown);
    EXPECT_EQ(model.selectedNote(), unknown);
    EXPECT_EQ(harness.window.shows, 3);
}

TEST_F(AppModelNotesTest, deletingANoteTakesItsLinkedStickiesAndSettlesTheirPadsInOneStep)
{
    // The lonely pad holds one linked sheet and must go with it. The shared pad holds three sheets
    // in the orders 0, 1 and 2, with the linked one in the middle, so its removal leaves a gap to
    // close.
    Note* plan = note(QStringLiteral("Plan"));
    Pad* lonely = pad(QStringLiteral("Lonely"));
    Pad* shared = pad(QStringLiteral("Shared"));
    Sticky* loose = sticky(StickyKind::linked, [&](Sticky& s) { s.setNoteUUID(plan->uuid()); });
    Sticky* onlySheet = sticky(StickyKind::linked, [&](Sticky& s) {
        s.setNoteUUID(plan->uuid());
        s.setPadUUID(lonely->uuid());
    });
    Sticky* top = sticky(StickyKind::text, [&](Sticky& s) { s.setPadUUID(shared->uuid()); });
    Sticky* linkedSheet = sticky(StickyKind::linked, [&](Sticky& s) {
        s.setNoteUUID(plan->uuid());
        s.setPadUUID(shared->uuid());
        s.setPadOrder(1);
    });
    Sticky* bottom = sticky(StickyKind::text, [&](Sticky& s) {
        s.setPadUUID(shared->uuid());
        s.setPadOrder(2);
    });
    // Drops the step that created the note. From here the stack holds what the deletion adds,
    // which lets the final canUndo() check prove it was a single step.
    model.undoManager()->removeAllActions();

    model.noteOps().deleteNote(*plan);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Note");
    for (PersistentObject* gone : std::initializer_list<PersistentObject*>{plan, loose, onlySheet, linkedSheet, lonely})
        EXPECT_TRUE(gone->isDeleted());
    EXPECT_FALSE(shared->isDeleted());
    EXPECT_EQ(top->padOrder(), 0);
    // The bottom sheet moves up from 2 to 1 to fill the gap, while the top one keeps 0. The undo
    // below has to restore the 2 as well as the deleted objects.
    EXPECT_EQ(bottom->padOrder(), 1);
    EXPECT_TRUE(model.noteOps().pendingVersionCleanup().contains(plan->uuid()));
    EXPECT_EQ(model.toast()->text, "Note “Plan” deleted");

    pressToastButton();
    for (PersistentObject* back : std::initializer_list<PersistentObject*>{plan, loose, onlySheet, linkedSheet, lonely})
        EXPECT_FALSE(back->isDeleted());
    EXPECT_EQ(bottom->padOrder(), 2);
    EXPECT_EQ(model.stickies().size(), 5);
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(AppModelNotesTest, theDeletionToastUndoesOnlyWhileItsStepIsTheNewest)
{
    // The empty title is stored as it is; the toast alone puts “Untitled” in its place.
    Note* gone = note(QString());
    Note* edited = note(QStringLiteral("Edited"));
    model.noteOps().deleteNote(*gone);
    EXPECT_EQ(model.toast()->text, "Note “Untitled” deleted");
    // Copied out so it can be run after a newer edit. By then the typing is the latest step, and a
    // plain undo would take back the text instead of the deletion; the action must do nothing.
    const auto undoDeletion = model.toast()->action;
    model.noteOps().setBlocks(*edited, {paragraph(QStringLiteral("later"))}, QStringLiteral("Typing"));

    undoDeletion();
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(describe(edited->blocks()), QStringList{"p:later"});
}

TEST_F(AppModelNotesTest, deletingTheSelectedNoteSelectsTheFirstOtherOne)
{
    Note* older = note(QStringLiteral("Older"));
    // A minute between the two notes gives them distinct times, so the newest-first order asserted
    // below is certain.
    clock.set(Clock::now().addSecs(60));
    Note* newer = note(QStringLiteral("Newer"));
    ASSERT_EQ(model.notes(), (QList<Note*>{newer, older}));

    model.setSelectedNote(older->uuid());
    model.noteOps().deleteNote(*older);
    EXPECT_EQ(model.selectedNote(), newer->uuid());
    // With no other note left to move to, the selection becomes empty instead of keeping the
    // deleted id.
    model.noteOps().deleteNote(*newer);
    EXPECT_EQ(model.selectedNote(), std::nullopt);
}

TEST_F(AppModelNotesTest, renamingRebuildsTheSearchTextWithoutAnUndoStep)
{
    Note* renamed = note(QStringLiteral("Old"), {paragraph(QStringLiteral("Body"))});
    model.undoManager()->removeAllActions();
    const qint64 revision = model.deskRevision();

    // Renaming to the same title must return early: the revision stays put, so no refresh or save
    // follows from it.
    model.noteOps().renameNote(*renamed, QStringLiteral("Old"));
    EXPECT_EQ(model.deskRevision(), revision);

    clock.set(Clock::now().addSecs(5));
    model.noteOps().renameNote(*renamed, QStringLiteral("New Name"));
    EXPECT_EQ(renamed->title(), "New Name");
    // The search text is the lower-cased title, a line break and the lower-cased body: "New Name"
    // with "Body" gives "new name\nbody".
    EXPECT_EQ(renamed->searchText(), "new name\nbody");
    EXPECT_EQ(renamed->updated(), Clock::now());
    EXPECT_EQ(model.deskRevision(), revision + 1);
    // Gives work queued on the event loop its turn, so an undo step arriving late would be caught
    // too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.undoManager()->canUndo());
}

// One row of the table: the first four fields describe the sticky, the last two the note expected
// from it. The name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct ConvertCase {
    const char* name;
    StickyKind kind;
    QString text;
    QList<CheckItem> items;
    QString title;
    QStringList blocks;
};

// Adds the parameter interface beside the existing fixture. TestWithParam would bring in a second
// Test base and make the class ambiguous.
class ConvertToNote : public AppModelNotesTest, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(ConvertToNote, buildsBlocksFromTheSticky)
{
    const ConvertCase& c = GetParam();
    // The list title is set whatever the kind. The text rows must ignore it and take their first
    // line, while the checklist and sketch rows must use it.
    Sticky* source = sticky(c.kind, [&](Sticky& s) {
        s.setPlainText(c.text);
        s.setItems(c.items);
        s.setListTitle(QStringLiteral("Groceries"));
    });
    model.noteOps().convertToNote(*source);
    ASSERT_EQ(model.notes().size(), 1);
    Note* made = model.notes().first();
    EXPECT_EQ(made->title(), c.title);
    EXPECT_EQ(describe(made->blocks()), c.blocks);
    EXPECT_EQ(model.selectedNote(), made->uuid());
    EXPECT_FALSE(source->isDeleted());
    EXPECT_EQ(model.toast()->text, "Converted to note");
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertToNote,
    ::testing::Values(ConvertCase{"singleLine", StickyKind::text, QStringLiteral("Call the bank"), {},
                          QStringLiteral("Call the bank"), {"p:"}},
        ConvertCase{"everyLineBreak", StickyKind::text,
            QStringLiteral("Title\r\nOne\n\nTwo\u2028Three\rFour\u0085Five"), {}, QStringLiteral("Title"),
            {"p:One", "p:Two", "p:Three", "p:Four", "p:Five"}},
        ConvertCase{"checklist", StickyKind::list, {},
            {CheckItem{QUuid::createUuid(), QStringLiteral("Milk")},
                CheckItem{QUuid::createUuid(), QStringLiteral("Oat"), true, 1},
                CheckItem{QUuid::createUuid(), QStringLiteral("Eggs")}},
            QStringLiteral("Groceries"), {"todo:Milk: :0", "todo:Oat:x:1", "todo:Eggs: :0"}},
        ConvertCase{"sketch", StickyKind::draw, {}, {}, QStringLiteral("Groceries"), {"draw:"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppModelNotesTest, convertingShowsALinkedNoteAndItsUndoDeletesTheNewNote)
{
    Note* shown = note(QStringLiteral("Linked"));
    Sticky* linked = sticky(StickyKind::linked, [&](Sticky& s) { s.setNoteUUID(shown->uuid()); });
    // A linked sticky already has its note, so converting it selects that note and the count stays
    // at 1.
    model.noteOps().convertToNote(*linked);
    EXPECT_EQ(model.notes().size(), 1);
    EXPECT_EQ(model.selectedNote(), shown->uuid());

    Sticky* text = sticky(StickyKind::text, [](Sticky& s) { s.setPlainText(QStringLiteral("Note me")); });
    model.noteOps().convertToNote(*text);
    ASSERT_EQ(model.notes().size(), 2);
    // This button does not step back through the undo stack: it deletes the new note as an
    // ordinary deletion, which leaves its own toast and its own undoable "Delete Note" step.
    pressToastButton();
    EXPECT_EQ(model.notes(), QList<Note*>{shown});
    EXPECT_EQ(model.toast()->text, "Note “Note me” deleted");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Note");
}

TEST_F(AppModelNotesTest, searchNeedsEveryWordAndReadsOnlyTheTitleOfALockedNote)
{
    Note* both = note(QStringLiteral("Shopping"), {paragraph(QStringLiteral("eggs and MILK"))});
    Note* one = note(QStringLiteral("Milk run"));
    Note* locked = note(QStringLiteral("Secret milk"), {paragraph(QStringLiteral("eggs"))});
    model.withoutUndo([&] { locked->setLocked(true); });
    model.deskChanged();

    // Outer blanks are trimmed, the tab included, and a double space makes no empty word. Inside
    // the text only a space parts words: "milk\teggs" below stays one word and finds nothing.
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("  milk  eggs\t")), QList<Note*>{both});
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("milk")).size(), 3);
    // The locked note has eggs in its body too, but only its title is read. Once its id is in the
    // unlocked set further down, the same search finds two notes.
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("eggs")), QList<Note*>{both});
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("milk\teggs")), QList<Note*>{});
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral(" \t ")), model.notes());

    harness.lock.unlocked.insert(locked->uuid());
    EXPECT_EQ(model.noteOps().searchNotes(QStringLiteral("eggs")).size(), 2);
    Q_UNUSED(one);
}

TEST_F(AppModelNotesTest, aDeletedNoteTakesNoMoreCommits)
{
    Note* gone = note(QStringLiteral("Gone"));
    model.noteOps().deleteNote(*gone);
    // Clears the steps for creating and deleting, so anything on the stack afterwards must come
    // from the late setBlocks() call.
    model.undoManager()->removeAllActions();
    model.noteOps().setBlocks(*gone, {paragraph(QStringLiteral("late typing"))}, QStringLiteral("Typing"));
    EXPECT_FALSE(model.undoManager()->canUndo());
    EXPECT_TRUE(model.noteOps().versions(gone->uuid()).isEmpty());
}

} // namespace
