/*
 * Checks folder paths, the saved folder list and the actions that change folders. A folder is the
 * slash-separated path held in a note's space, so renaming or deleting one has to change the notes
 * and the FolderStore together, as one undo step. The path helpers are tested alone; the other
 * tests run FolderOps on a real model, with the store keeping its lists in the harness's prefs.
 * After an undo or redo the store must be reconciled with the notes and the UI, which lets go of a
 * name field or filter whose folder is gone.
 */
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/NotesUI.h"
#include "Store/Prefs.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(FolderPaths, namesAndPlaces)
{
    // "Inbox" is the stored path and "Drawer" the name shown for it; the rename test below finds
    // both names refused.
    EXPECT_EQ(folderDisplayName("Inbox"), "Drawer");
    EXPECT_EQ(folderDisplayName("Work/Plans"), "Work \u203A Plans");
    // Empty parts are skipped, so a leading or doubled slash shows the same as the plain path.
    EXPECT_EQ(folderDisplayName("/Work//Plans"), "Work \u203A Plans");
    EXPECT_EQ(folderLeafName("Work/Plans"), "Plans");
    EXPECT_EQ(folderLeafName("Work"), "Work");
    // With no part left to take, the path itself comes back rather than an empty name.
    EXPECT_EQ(folderLeafName("/"), "/");
    // A top-level folder has no root, not itself as root; callers must handle the empty optional.
    EXPECT_EQ(folderRoot("Work"), std::nullopt);
    EXPECT_EQ(folderRoot("Work/Plans"), QString("Work"));
    EXPECT_EQ(folderRoot("A/B/C"), QString("A"));
    EXPECT_TRUE(folderContains("Work", "Work/Plans"));
    // A match has to end at a slash, so a shared beginning is not enough. Case counts here, while
    // the check for taken names in a rename ignores it.
    EXPECT_FALSE(folderContains("Work", "Workshop"));
    EXPECT_FALSE(folderContains("Work", "work"));
    EXPECT_EQ(moveFolderPath("Work/Plans", "Work", "Jobs"), "Jobs/Plans");
}

// Holds one model whose store and ops can be rebuilt by open(). They are declared last, so they
// are destroyed before the model, prefs and ui they were given.
class FoldersTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 11), QTime(14, 0), Qt::UTC)};
    std::optional<NotesHarness> harness{std::in_place, folder.path()};
    AppModel* model = &harness->model;
    NotesUI ui;
    // Counts calls of the callback handed to FolderOps; creating a folder is expected to make one.
    int shows = 0;
    std::optional<FolderStore> store;
    std::optional<FolderOps> ops;

    void SetUp() override { open(); }

    // A store as a new run of the app makes it, from the same settings file.
    void open()
    {
        // ops was built on the old store, so it goes first; the other way round it would briefly
        // refer to a destroyed object.
        ops.reset();
        store.reset();
        // The locale is fixed, so results do not follow the settings of the machine running the
        // tests.
        store.emplace(model->prefs(), [this] { return model->undoManager(); }, QLocale(QLocale::English));
        ops.emplace(*model, *store, ui, [this] { ++shows; });
    }

    Note* note(const QString& title, const QString& space)
    {
        Note* made = model->noteOps().newNote(title, space, {}, false);
        // Drops every earlier step, not just the one for this note. Make notes before the action
        // under test, or its undo step is lost.
        model->undoManager()->removeAllActions();
        return made;
    }

    // Gives entries such as "a=Work", sorted so that the order of notes in the model does not
    // matter.
    QStringList spaces() const
    {
        QStringList out;
        for (const Note* n : model->notes())
            out << n->title() + u'=' + n->space();
        out.sort();
        return out;
    }

    // What the app does after every undo and redo.
    void undo()
    {
        model->undo();
        model->deskChanged();
        // Comes last because it has to see the notes as the undo left them. It is what clears the
        // open name field and resets the filter.
        store->reconcile(model->notes(), ui);
    }
    void redo()
    {
        model->redo();
        model->deskChanged();
        store->reconcile(model->notes(), ui);
    }

    // Undoes everything to read the names, oldest first, so a caller finds the model in its
    // earliest state afterwards. It does not reconcile the store.
    QStringList undoNames()
    {
        QStringList names;
        UndoManager* manager = model->undoManager();
        while (manager->canUndo()) {
            names.prepend(manager->undoActionName());
            manager->undo();
        }
        return names;
    }
};

TEST_F(FoldersTest, folderListIsSavedFoldersNotesFoldersAndRootsInFolderOrder)
{
    struct Case {
        // No saved value and an empty list differ: the first gives Personal and Work, the second
        // gives no folders of its own.
        std::optional<QStringList> saved; // none: the first run
        QStringList spaces;
        QStringList expected;
    };
    // Personal and Work lead, and the rest sort without regard to case and by number, so "Folder
    // 2" comes before "Folder 10". A note in "A/B/C" adds its root "A" but not "A/B", and Inbox is
    // left out.
    const QList<Case> cases = {
        {std::nullopt, {"Inbox"}, {"Personal", "Work"}},
        {QStringList{}, {"Trips/Lisbon"}, {"Trips", "Trips/Lisbon"}},
        {QStringList{"Zeta", "Work", "alpha", "Personal/Sub", "Personal"}, {}, {"Personal", "Personal/Sub", "Work", "alpha", "Zeta"}},
        {QStringList{"Folder 10", "Folder 2"}, {}, {"Folder 2", "Folder 10"}},
        {QStringList{}, {"A/B/C", "Inbox"}, {"A", "A/B/C"}},
        {QStringList{"Inbox"}, {}, {}},
    };
    for (const Case& c : cases) {
        model->prefs().remove(FolderStore::savedKey);
        if (c.saved)
            model->prefs().setValue(FolderStore::savedKey, *c.saved);
        // Reopened so that the store starts from the setting just written or removed.
        open();
        QList<Note*> notes;
        // Keeps these notes alive while allPaths reads the plain pointers; they do not belong to
        // the model.
        std::vector<std::unique_ptr<Note>> owned;
        for (const QString& space : c.spaces) {
            owned.push_back(std::make_unique<Note>(QStringLiteral("n"), space, QList<BlockData>{}));
            notes << owned.back().get();
        }
        EXPECT_EQ(store->allPaths(notes), c.expected) << qPrintable(c.spaces.join(','));
    }

    // A note in the child is enough to bring in the root, and children are listed by full path.
    const QList<std::pair<QString, QStringList>> tree = {{"Trips", {"Trips/Lisbon"}}};
    model->prefs().setValue(FolderStore::savedKey, QStringList{});
    open();
    note("L", "Trips/Lisbon");
    EXPECT_EQ(store->tree(model->notes()), tree);
}

TEST_F(FoldersTest, newFolderTakesTheNextFreeNameAsOneStepAndOpensItsNameField)
{
    store->setSaved({"New Folder", "New Folder 2"});
    EXPECT_EQ(ops->newFolder(std::nullopt), "New Folder 3");
    // A name differing in case leaves "New Folder" free, so no number is added.
    store->setSaved({"new folder"});
    EXPECT_EQ(ops->newFolder(std::nullopt), "New Folder");

    model->undoManager()->removeAllActions();
    store->setSaved({"Work"});
    // Work starts folded, so creating a folder inside it has to unfold it while Personal stays as
    // it was.
    store->setFolded({"Work", "Personal"});
    model->undoManager()->removeAllActions();
    // The two calls above may have been counted already; from here the count belongs to one call.
    shows = 0;
    EXPECT_EQ(ops->newFolder(QStringLiteral("Work")), "Work/New Folder");
    EXPECT_EQ(store->saved(), (QStringList{"Work", "Work/New Folder"}));
    EXPECT_EQ(store->folded(), QSet<QString>{"Personal"});
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(store->renaming(), QString("Work/New Folder"));
    EXPECT_EQ(model->undoManager()->undoActionName(), "New Folder");

    // Undone while its name field is open and the list shows it: both let go of it.
    ui.setFilter(NotesFilter::space("Work/New Folder"));
    undo();
    EXPECT_EQ(store->saved(), QStringList{"Work"});
    EXPECT_EQ(store->renaming(), std::nullopt);
    EXPECT_EQ(ui.filter(), NotesFilter::all());
    redo();
    EXPECT_EQ(store->saved(), (QStringList{"Work", "Work/New Folder"}));
}

TEST_F(FoldersTest, renameMovesNotesSavedFoldedAndFilterAndUndoesInOneStep)
{
    store->setSaved({"Personal", "Work", "Work/Plans"});
    store->setFolded({"Work"});
    model->undoManager()->removeAllActions();
    note("a", "Work");
    note("b", "Work/Plans");
    note("c", "Workshop");
    ui.setFilter(NotesFilter::space("Work/Plans"));

    // The name is trimmed and its slash becomes a dash, so "  Jobs/2024 " gives "Jobs-2024" and
    // typing cannot create a nested folder. "Workshop" stays, as it merely begins with the same
    // letters.
    EXPECT_TRUE(ops->renameFolder("Work", "  Jobs/2024 "));
    EXPECT_EQ(spaces(), (QStringList{"a=Jobs-2024", "b=Jobs-2024/Plans", "c=Workshop"}));
    EXPECT_EQ(store->saved(), (QStringList{"Personal", "Jobs-2024", "Jobs-2024/Plans"}));
    EXPECT_EQ(store->folded(), QSet<QString>{"Jobs-2024"});
    EXPECT_EQ(ui.filter(), NotesFilter::space("Jobs-2024/Plans"));
    EXPECT_EQ(model->undoManager()->undoActionName(), "Rename Folder");

    undo();
    EXPECT_EQ(spaces(), (QStringList{"a=Work", "b=Work/Plans", "c=Workshop"}));
    EXPECT_EQ(store->saved(), (QStringList{"Personal", "Work", "Work/Plans"}));
    // The filter is not restored; its folder is gone, so the list falls back to every note.
    EXPECT_EQ(ui.filter(), NotesFilter::all());
    // The notes and the saved list came back together, so no second step may remain.
    EXPECT_FALSE(model->undoManager()->canUndo());
}

TEST_F(FoldersTest, renameRefusesReservedAndTakenNamesAndIgnoresNoChange)
{
    store->setSaved({"Personal", "Work", "Work/Plans", "Work/Ideas2"});
    model->undoManager()->removeAllActions();
    note("p", "Work/Plans");
    struct Case {
        QString path, input;
        // True also covers input that changes nothing, such as blanks or the present name; false
        // means refused, with a toast.
        bool result;
        QString toast; // empty: none
        QStringList saved;
    };
    const QStringList same = {"Personal", "Work", "Work/Plans", "Work/Ideas2"};
    // The last case is the one that changes the store and must stay last, since the others expect
    // the starting list. It also shows that "Ideas" is free although "Ideas2" exists.
    const QList<Case> cases = {
        {"Work", "drawer", false, "There\u2019s already a folder called \u201Cdrawer\u201D", same},
        {"Work", "INBOX", false, "There\u2019s already a folder called \u201CINBOX\u201D", same},
        {"Work", "work", false, "There\u2019s already a folder called \u201Cwork\u201D", same},
        {"Work/Plans", "IDEAS2", false, "There\u2019s already a folder called \u201CIDEAS2\u201D", same},
        {"Work", "   ", true, "", same},
        {"Work/Plans", "Plans", true, "", same},
        {"Work/Plans", "Ideas", true, "", {"Personal", "Work", "Work/Ideas", "Work/Ideas2"}},
    };
    for (const Case& c : cases) {
        harness->toasts.shown.clear();
        model->undoManager()->removeAllActions();
        EXPECT_EQ(ops->renameFolder(c.path, c.input), c.result) << qPrintable(c.input);
        EXPECT_EQ(store->saved(), c.saved) << qPrintable(c.input);
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(harness->toasts.shown.isEmpty()) << qPrintable(c.input);
        } else {
            // Stops the test here on a wrong count, because first() must not be called on an empty
            // list.
            ASSERT_EQ(harness->toasts.shown.size(), 1) << qPrintable(c.input);
            EXPECT_EQ(harness->toasts.shown.first().text, c.toast);
            EXPECT_FALSE(harness->toasts.shown.first().hasButton());
        }
        if (c.saved == same) {
            EXPECT_FALSE(model->undoManager()->canUndo()) << qPrintable(c.input);
        }
    }
    // The note was made in "Work/Plans" and followed the one rename that went through.
    EXPECT_EQ(spaces(), QStringList{"p=Work/Ideas"});
}

TEST_F(FoldersTest, deleteSendsNotesToTheDrawerWithAnUndoToast)
{
    store->setSaved({"Personal", "Work", "Work/Plans", "Workshop"});
    model->undoManager()->removeAllActions();
    for (const char* title : {"a", "b", "c"})
        note(title, "Work");
    note("d", "Work/Plans");
    note("e", "Workshop");
    ui.setFilter(NotesFilter::space("Work/Plans"));

    ops->deleteFolder("Work");
    EXPECT_EQ(spaces(), (QStringList{"a=Inbox", "b=Inbox", "c=Inbox", "d=Inbox", "e=Workshop"}));
    EXPECT_EQ(store->saved(), (QStringList{"Personal", "Workshop"}));
    EXPECT_EQ(ui.filter(), NotesFilter::all());
    ASSERT_TRUE(model->toast());
    // Counts the notes of subfolders too: a, b and c from Work and d from Work/Plans make 4.
    EXPECT_EQ(model->toast()->text, "Folder deleted \u00B7 4 notes moved to the Drawer");
    EXPECT_EQ(model->toast()->actionTitle, QString("Undo"));
    EXPECT_EQ(model->undoManager()->undoActionName(), "Delete Folder");

    // Runs the toast's button, which must restore notes and saved folders just as an undo does.
    model->toast()->action();
    model->deskChanged();
    EXPECT_EQ(spaces(), (QStringList{"a=Work", "b=Work", "c=Work", "d=Work/Plans", "e=Workshop"}));
    EXPECT_EQ(store->saved(), (QStringList{"Personal", "Work", "Work/Plans", "Workshop"}));

    // No note is in Personal, so the text leaves out the count; Workshop below holds e and f.
    ops->deleteFolder("Personal");
    EXPECT_EQ(model->toast()->text, "Folder deleted");
    note("f", "Workshop");
    ops->deleteFolder("Workshop");
    EXPECT_EQ(model->toast()->text, "Folder deleted \u00B7 2 notes moved to the Drawer");
}

TEST_F(FoldersTest, moveNotesIsOneStepAndNothingWhenAllAreThere)
{
    Note* a = note("a", "Inbox");
    Note* b = note("b", "Inbox");
    Note* c = note("c", "Work");
    // The unknown id is skipped and c is already in Work, so two notes move.
    ops->moveNotes({a->uuid(), QUuid::createUuid(), b->uuid(), c->uuid()}, "Work");
    EXPECT_EQ(spaces(), (QStringList{"a=Work", "b=Work", "c=Work"}));
    // One name shows that both moves share a step; a step per note would give two. The call also
    // undoes the move, which the next line relies on.
    EXPECT_EQ(undoNames(), QStringList{"Move Note"});
    EXPECT_EQ(spaces(), (QStringList{"a=Inbox", "b=Inbox", "c=Work"}));

    model->undoManager()->removeAllActions();
    ops->moveNotes({c->uuid()}, "Work");
    ops->moveNotes({}, "Work");
    EXPECT_FALSE(model->undoManager()->canUndo());
}

TEST_F(FoldersTest, settingsSurviveARestartAndOnlyChangesNotify)
{
    // An ini file writes a list of one like a plain string, so empty and single lists are tried
    // beside a longer one. "B" before "A/x" shows that the order is kept.
    const QList<QStringList> lists = {{}, {"Solo"}, {"B", "A/x"}};
    for (const QStringList& saved : lists) {
        store->setSaved(saved);
        store->setFolded(QSet<QString>(saved.begin(), saved.end()));
        store->setFoldedGroups({"Pinned"});
        model->prefs().settings().sync();
        // A second Prefs on the same file stands for the next run. Its store is only read, so it
        // can do without an undo manager.
        Prefs reread(folder.path() + QStringLiteral("/prefs.ini"));
        FolderStore next(reread, [] { return nullptr; });
        EXPECT_EQ(next.saved(), saved);
        EXPECT_EQ(next.folded(), QSet<QString>(saved.begin(), saved.end()));
        EXPECT_EQ(next.foldedGroups(), QSet<QString>{"Pinned"});
    }

    // The spies are attached after the loop, so its changes are not counted.
    QSignalSpy savedSpy(&*store, &FolderStore::savedChanged);
    QSignalSpy foldedSpy(&*store, &FolderStore::foldedChanged);
    QSignalSpy renamingSpy(&*store, &FolderStore::renamingChanged);
    store->setSaved(store->saved());
    store->setFolded(store->folded());
    store->setRenaming(std::nullopt);
    EXPECT_EQ(savedSpy.size() + foldedSpy.size() + renamingSpy.size(), 0);
    // Written even when equal: a value another run stored in between is replaced.
    model->prefs().setValue(FolderStore::savedKey, QStringList{"Other"});
    // The store still holds "B" and "A/x" from the last round, though the setting now says
    // "Other".
    store->setSaved(store->saved());
    EXPECT_EQ(model->prefs().value(FolderStore::savedKey).toStringList(), (QStringList{"B", "A/x"}));
    store->setRenaming(QStringLiteral("B"));
    EXPECT_EQ(renamingSpy.size(), 1);
}

} // namespace
