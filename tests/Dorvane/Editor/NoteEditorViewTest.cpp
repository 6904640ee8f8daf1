// The note page: its header in each lock state, the title, the end area, the blocks near the view
// only, and the version history sheet it opens for an unlocked note.

#include "Identifier.h"
#include "Model/NoteOps.h"
#include "NotePageFixture.h"
#include "QtPrint.h"

#include "Editor/BlockTextView.h"
#include "Editor/LockedNoteView.h"
#include "Editor/NotePageHeader.h"
#include "Editor/VersionHistoryView.h"
#include "Store/NoteVersion.h"
#include "UI/ActionItem.h"
#include "UI/Components.h"
#include "UI/RowTextField.h"

#include <QLabel>
#include <QTextDocument>

#include <cmath>

#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>

namespace {

// A separator has an empty text, so it shows up as "" in the lists the tests compare with.
QStringList menuTexts(QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// The helpers work on the page, document and clock of the fixture. They go through the model or
// the lock and then settle, so a test reads the page after it has followed the change.
class NoteEditorViewTest : public NotePageFixture {
protected:
    QStringList moreMenu()
    {
        // The menu is built anew for each call with no parent, so the unique_ptr is its only
        // owner.
        std::unique_ptr<QMenu> menu(page->header()->buildMoreMenu(nullptr));
        return menuTexts(*menu);
    }
    // Two separate facts make up the state: the note's own lock flag, and whether the lock has
    // opened it for now. Locked without opened hides the note; locked and opened shows it but
    // keeps its lock.
    void setLocked(bool locked, bool opened)
    {
        // The flag is set outside the undo steps, so tests that look at the undo stack do not find
        // it there.
        model.withoutUndo([&] { note->setLocked(locked); });
        if (opened)
            harness.lock.unlocked.insert(note->uuid());
        else
            harness.lock.unlocked.remove(note->uuid());
        // The set is edited directly, which tells nobody, so the signal has to be sent by hand for
        // the page to notice.
        Q_EMIT NoteLockNotices::shared().unlockedChanged();
        settle();
    }
    bool showsLockedView() const
    {
        // Both halves matter: the locked view must show and the blocks must not. isVisibleTo asks
        // relative to the page, so the answer does not depend on the page's own window being
        // shown.
        return page->lockedView()->isVisibleTo(page.get()) && !page->scrollArea()->isVisibleTo(page.get());
    }
    // A note with one earlier version: "Plan" with "before", now "Plan B" with "after".
    void openWithVersion()
    {
        openPage({paragraph(QStringLiteral("before"))});
        model.noteOps().renameNote(*note, QStringLiteral("Plan"));
        // An hour passes before the text is replaced, and the earlier state is kept as a version.
        // The first rename comes before that moment and the second after it, so the version holds
        // "Plan" and not "Plan B".
        now = now.addSecs(3600);
        clock.set(now);
        model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("after"))}, QStringLiteral("Typing"));
        model.noteOps().renameNote(*note, QStringLiteral("Plan B"));
        // The set-up steps are dropped, so canUndo() and the step names in a test speak only of
        // what the test did.
        model.undoManager()->removeAllActions();
        settle();
    }
};

// A lock state and what the page should make of it. "hidden" is true only for a note that is
// locked and not opened; "menu" lists the entries in order, with "" for a separator.
struct LockCase {
    const char* name;
    bool locked;
    bool opened;
    bool hidden;
    QStringList menu;
};

TEST_F(NoteEditorViewTest, theHeaderFollowsEachLockState)
{
    // The last case returns to the state of the first and expects this same list, so parts hidden
    // by the lock must come back.
    const QStringList full{"Lock Note", "Version History…", "Copy Link", "Export as Markdown…", "", "Delete Note"};
    const QList<LockCase> cases{
        {"open", false, false, false, full},
        {"hidden", true, false, true, {"Remove Lock", "Copy Link", "", "Delete Note"}},
        {"opened", true, true, false,
            {"Remove Lock", "Version History…", "Copy Link", "Export as Markdown…", "", "Delete Note"}},
        {"open again", false, false, false, full},
    };
    openPage({paragraph(QStringLiteral("secret"))});
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        setLocked(c.locked, c.opened);
        EXPECT_EQ(page->isLocked(), c.hidden);
        EXPECT_EQ(showsLockedView(), c.hidden);
        // Inserting and sharing need the text of the note, so they go away with it, while the pin
        // button and the breadcrumb stay in every state.
        EXPECT_EQ(page->header()->insertGroup()->isVisibleTo(page.get()), !c.hidden);
        EXPECT_EQ(page->header()->shareButton()->isVisibleTo(page.get()), !c.hidden);
        EXPECT_TRUE(page->header()->pinButton()->isVisibleTo(page.get()));
        EXPECT_EQ(page->header()->breadcrumbAccessibleName(), "Drawer, Plans");
        EXPECT_EQ(moreMenu(), c.menu);
        // moreMenu() has already deleted its menu, so another one is built to look at the action
        // itself. Delete Note is last in each of the lists.
        std::unique_ptr<QMenu> built(page->header()->buildMoreMenu(nullptr));
        EXPECT_TRUE(isDestructive(built->actions().constLast()));
    }
    // The locked view opens the note through the lock.
    setLocked(true, false);
    page->lockedView()->unlockButton()->click();
    // The harness records each request. The three ways to ask, a click, Return and the keypad's
    // Enter, must each add exactly one, giving 1, 2 and 3.
    EXPECT_EQ(harness.lock.unlockRequests, QList<QUuid>{note->uuid()});
    // Return is its default action: after a click on the view, and on the button reached by Tab.
    QTest::mouseClick(page->lockedView(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QApplication::focusWidget());
    // The key goes to whatever got the focus from the click, which shows that the user needs no
    // further step to use Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(harness.lock.unlockRequests.size(), 2);
    page->lockedView()->unlockButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->lockedView()->unlockButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(harness.lock.unlockRequests.size(), 3);
}

TEST_F(NoteEditorViewTest, theMetaLineCountsBlocksAndTheTitleIsStoredButNeverUndone)
{
    openPage({paragraph(QStringLiteral("one"))});
    EXPECT_EQ(plainSpaces(page->metaText()), "Edited 2:00 PM · 1 block");
    pageDoc().addBlock(BlockKind::divider);
    // The count goes from 1 to 3 and not to 2, because a divider at the end brings an empty
    // paragraph to type in after it.
    EXPECT_EQ(plainSpaces(page->metaText()), "Edited 2:00 PM · 3 blocks");
    model.undoManager()->removeAllActions();

    page->activateWindow();
    // A field gets the keyboard focus only in an active window, so the test has to wait for that
    // before it types.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->titleField()->setFocus();
    settle();
    QTest::keyClick(page->titleField(), Qt::Key_End);
    QTest::keyClicks(page->titleField(), QStringLiteral(" 2"));
    EXPECT_EQ(note->title(), "Plans 2");
    // The title is written with each key but makes no undo step, so an undo in the page never
    // changes the title by surprise.
    EXPECT_FALSE(model.undoManager()->canUndo());
    // Outside changes wait while the field has the keyboard, and show after.
    model.noteOps().renameNote(*note, QStringLiteral("Renamed"));
    // A rename from outside would replace the text under the user's caret, so the field keeps its
    // own until the focus has left.
    EXPECT_EQ(page->titleField()->text(), "Plans 2");
    page->endArea()->setFocus();
    model.noteOps().renameNote(*note, QStringLiteral("Renamed again"));
    EXPECT_EQ(page->titleField()->text(), "Renamed again");
}

TEST_F(NoteEditorViewTest, theCaretsBlockStaysInViewWhenTheMenuPutsATallBlockAboveIt)
{
    for (const SlashMenu::Action action : {SlashMenu::Action::drawing, SlashMenu::Action::board}) {
        SCOPED_TRACE(int(action));
        QList<BlockData> blocks;
        for (int i = 0; i < 14; ++i)
            blocks << paragraph(QStringLiteral("line %1").arg(i));
        blocks << paragraph(QStringLiteral("/"));
        // The view is only 420 high, too low for fifteen rows and a tall block. Each round opens a
        // new page, so the scroll bar and the list must be fetched again.
        openPage(blocks, QSize(700, 420));
        QScrollBar* bar = page->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
        // The slash came with the opened blocks and was not typed, so no detection ran and the
        // menu's block has to be set by hand.
        ui().setSlashBlock(pageDoc().blocks().last().id);
        for (const SlashMenu::Item& item : SlashMenu::items()) {
            if (item.action == action)
                pageDoc().applySlash(item);
        }
        settle();
        // The command has added a paragraph after the drawing or board. That paragraph is now the
        // last block and holds the caret.
        const QUuid after = pageDoc().blocks().last().id;
        BlockRow* shown = list().rows().value(after);
        ASSERT_NE(shown, nullptr);
        QWidget* viewport = page->scrollArea()->viewport();
        // The row is measured in the view's coordinates and must lie inside it completely; a row
        // cut off at the bottom edge fails.
        EXPECT_TRUE(viewport->rect().contains(QRect(shown->mapTo(viewport, QPoint()), shown->size())))
            << "row at " << shown->mapTo(viewport, QPoint()).y() << ", view " << viewport->height() << " high";
    }
}

// A long title wraps at the column's width and the page gives it the height of its lines, at every
// width the window takes; the whole title stays in the field and in the store.
TEST_F(NoteEditorViewTest, aLongTitleWrapsAndGrowsAtEveryWidth)
{
    openPage({paragraph(QStringLiteral("one"))});
    QString title;
    // Each pass adds 30 characters, so the title ends at 6000 after 200 passes.
    while (title.size() < 6000)
        title += QStringLiteral("plan the launch with the team ");
    model.noteOps().renameNote(*note, title);
    settle();
    RowTextField* field = page->titleField();
    ASSERT_EQ(field->text(), title);
    const int line = field->fontMetrics().height();
    int wider = 0;
    // The widths go down, then up and down again, so a height kept from an earlier width would be
    // caught, also on the second visit to 560.
    for (int width : {820, 560, 430, 1000, 560}) {
        SCOPED_TRACE(width);
        page->resize(width, 700);
        settle();
        const QTextDocument* shown = field->document();
        // The text must be wrapped at the width that is really visible. A different width would
        // give a line count that does not fit the field's height.
        EXPECT_EQ(shown->textWidth(), field->viewport()->width());
        // The document's height can be a fraction, so it is rounded up; rounding down could cut
        // the last line.
        EXPECT_EQ(field->height(), int(std::ceil(shown->size().height())));
        // heightFor() must agree with the height the page actually gave the field.
        EXPECT_EQ(field->heightFor(field->width()), field->height());
        EXPECT_GT(field->height(), 10 * line);
        // "wider" is the height at 820 and still 0 in the first round. Narrower columns need more
        // lines and must be taller; 1000 is left out because it is wider than 820.
        if (wider > 0 && width < 820) {
            EXPECT_GT(field->height(), wider);
        }
        if (width == 820)
            wider = field->height();
    }
    EXPECT_EQ(field->text(), title);
    EXPECT_EQ(note->title(), title);
}

TEST_F(NoteEditorViewTest, returnInTheTitleGoesToTheFirstTextBlock)
{
    openPage({blockOf(BlockKind::drawing), blockOf(BlockKind::divider), paragraph(QStringLiteral("here"))});
    // A drawing and a divider take no caret, so the focus has to pass over them to block 2 and
    // stand at its start.
    page->submitTitle();
    settle();
    auto* typing = qobject_cast<BlockTextView*>(QApplication::focusWidget());
    // The cast gives null when the focus is on some other widget, so this also checks that a text
    // block has the keyboard.
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->blockID(), pageDoc().blocks().at(2).id);
    EXPECT_EQ(typing->textCursor().position(), 0);
}

TEST_F(NoteEditorViewTest, theEndAreaAddsOrFocusesAndTakesDroppedBlocks)
{
    openPage({todo(QStringLiteral("parent")), todo(QStringLiteral("child"), false, 1), paragraph(QStringLiteral("last"))});
    // The last block has text, so a click below it adds an empty paragraph.
    page->clickEndArea();
    EXPECT_EQ(pageBlocks(), (QStringList{"todo:parent: :0", "todo:child: :1", "p:last", "p:"}));
    page->clickEndArea(); // the empty paragraph takes the focus; nothing is added
    EXPECT_EQ(pageBlocks().size(), 4);

    const QUuid parent = pageDoc().blocks().at(0).id;
    std::unique_ptr<QMimeData> data(DragPayloads::mimeData(DragPayloadKind::blockRef, parent));
    EXPECT_TRUE(page->dropOnEndArea(data.get()));
    // Dragging the to-do takes its indented child along: both move to the end, in order and with
    // their levels, as one "Move Block" step.
    EXPECT_EQ(pageBlocks(), (QStringList{"p:last", "p:", "todo:parent: :0", "todo:child: :1"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move Block");

    std::unique_ptr<QMimeData> stranger(DragPayloads::mimeData(DragPayloadKind::blockRef, newIdentifier()));
    // An id that belongs to no block is refused, as is a drop without data. The false return says
    // that nothing was moved.
    EXPECT_FALSE(page->dropOnEndArea(stranger.get()));
    EXPECT_FALSE(page->dropOnEndArea(nullptr));
}

TEST_F(NoteEditorViewTest, theBacklinksListTheNotesThatLinkHere)
{
    openPage({paragraph(QStringLiteral("x"))});
    EXPECT_TRUE(page->backlinkTitles().isEmpty());
    // The link is found by title, and "Plans" is the title of the open note.
    Note* other = model.noteOps().newNote(QStringLiteral("Other"), std::nullopt, {paragraph(QStringLiteral("see [[Plans]]"))}, false);
    Note* locked = model.noteOps().newNote(QStringLiteral("Diary"), std::nullopt, {paragraph(QStringLiteral("[[plans]]"))}, false);
    model.withoutUndo([&] { locked->setLocked(true); });
    // The lock was set outside the undo steps, so the change is announced by hand to make the page
    // list its links anew.
    model.deskChanged();
    settle();
    // A locked note tells nothing of its text, links included.
    EXPECT_EQ(page->backlinksHeading(), "Linked from 1 note");
    EXPECT_EQ(page->backlinkTitles(), QStringList{"Other"});
    model.withoutUndo([&] { locked->setLocked(false); });
    model.deskChanged();
    settle();
    // "[[plans]]" in the unlocked diary counts as well, so titles are matched without regard to
    // case.
    EXPECT_EQ(page->backlinksHeading(), "Linked from 2 notes");
    Q_UNUSED(other);
}

TEST_F(NoteEditorViewTest, theActiveEditorIsThePagesWhileItLivesAndItsTypingIsWrittenWhenItGoes)
{
    openPage({paragraph(QStringLiteral("a"))});
    EXPECT_EQ(model.activeEditor(), &pageDoc());
    pageDoc().setText(pageDoc().blocks().at(0).id, QStringLiteral("typed"));
    ui().setSlashBlock(pageDoc().blocks().at(0).id);
    page->hide();
    EXPECT_EQ(model.activeEditor(), nullptr);
    // Hiding the page writes the waiting text at once, without the 700 ms pause, and also closes
    // the slash menu that was open.
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:typed"});
    EXPECT_FALSE(ui().slashBlock().has_value());
    EXPECT_GT(menu.hides, 0);
    page->show();
    EXPECT_EQ(model.activeEditor(), &pageDoc());
    // This equals the stored text and changes nothing; the next call leaves the typing that the
    // destructor must write.
    pageDoc().setText(pageDoc().blocks().at(0).id, QStringLiteral("typed"));
    pageDoc().setText(pageDoc().blocks().at(0).id, QStringLiteral("typed more"));
    page.reset();
    EXPECT_EQ(model.activeEditor(), nullptr);
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:typed more"});
}

TEST_F(NoteEditorViewTest, aLongNoteMakesRowsOnlyNearTheView)
{
    QList<BlockData> blocks;
    // Plain lines are mixed with to-dos, so the list has to deal with more than one kind of row.
    for (int i = 0; i < 5000; ++i)
        blocks << (i % 7 == 3 ? todo(QStringLiteral("task %1").arg(i)) : paragraph(QStringLiteral("line %1").arg(i)));
    openPage(blocks);
    const auto textViews = [&] { return page->findChildren<BlockTextView*>().size(); };
    // Rows and text views are counted apart, because a view that outlived its row would not show
    // in the number of rows.
    EXPECT_LT(list().rows().size(), 100);
    EXPECT_LT(textViews(), 100);
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    // Scrolling a full view at a time makes new rows at each step. The limit of 50 keeps the test
    // short; the jump to the end then covers the rest.
    for (int step = 0; step < 50 && bar->value() < bar->maximum(); ++step) {
        bar->setValue(bar->value() + page->scrollArea()->viewport()->height());
        settle();
    }
    bar->setValue(bar->maximum());
    settle();
    // The limit is the same after scrolling, so rows that left the view must not pile up.
    EXPECT_LT(list().rows().size(), 100);
    EXPECT_LT(textViews(), 100);
    EXPECT_TRUE(list().rows().contains(pageDoc().blocks().last().id));
}

TEST_F(NoteEditorViewTest, aFocusRequestForABlockFarDownMakesItsRowAndScrollsToIt)
{
    QList<BlockData> blocks;
    for (int i = 0; i < 400; ++i)
        blocks << paragraph(QStringLiteral("line %1").arg(i));
    openPage(blocks);
    const QUuid far = pageDoc().blocks().at(390).id;
    // The row must not exist yet, or the focus request below would have nothing to make.
    EXPECT_FALSE(list().rows().contains(far));
    // The request names a block and not a row, so the page first has to make the row and bring it
    // into view.
    ui().focus(far, 0);
    settle();
    ASSERT_TRUE(list().rows().contains(far));
    EXPECT_GT(page->scrollArea()->verticalScrollBar()->value(), 0);
}

// ---- The version history sheet ----

TEST_F(NoteEditorViewTest, restoreThenUndoRoundTripsThroughTheSheet)
{
    openWithVersion();
    page->showHistory();
    settle();
    VersionHistoryView* sheet = page->historyView();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(ui().showHistory());
    ASSERT_EQ(sheet->versionCount(), 1);
    EXPECT_TRUE(sheet->previewTexts().contains("Plan"));
    EXPECT_TRUE(sheet->previewTexts().contains("before"));
    ASSERT_TRUE(sheet->restoreButton()->isEnabled());
    sheet->restoreButton()->click();
    settle();
    EXPECT_FALSE(ui().showHistory());
    EXPECT_EQ(page->historyView(), nullptr);
    EXPECT_EQ(pageBlocks(), QStringList{"p:before"});
    // A restore brings back the title along with the blocks, and the title field shows it as well.
    EXPECT_EQ(note->title(), "Plan");
    EXPECT_EQ(page->titleField()->text(), "Plan");
    ASSERT_TRUE(model.toast());
    EXPECT_TRUE(model.toast()->text.startsWith("Restored version from "));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Restore Version");

    // The toast's action takes back the whole restore, title included, although typing in the
    // title makes no undo step.
    model.toast()->action();
    settle();
    EXPECT_EQ(pageBlocks(), QStringList{"p:after"});
    EXPECT_EQ(note->title(), "Plan B");
    EXPECT_EQ(page->titleField()->text(), "Plan B");
    // The restore kept what it replaced as one more version.
    page->showHistory();
    settle();
    ASSERT_NE(page->historyView(), nullptr);
    // One version was there before and the restore added one. The undo does not take it away
    // again, so there are 2.
    EXPECT_EQ(page->historyView()->versionCount(), 2);
}

TEST_F(NoteEditorViewTest, versionHistoryWritesPendingTypingFirst)
{
    openWithVersion();
    pageDoc().setText(pageDoc().blocks().at(0).id, QStringLiteral("typed just now"));
    ASSERT_TRUE(pageDoc().hasPendingSave());
    std::unique_ptr<QMenu> menu(page->header()->buildMoreMenu(nullptr));
    // Index 1 is the history entry in the menu of an unlocked note. A locked and hidden note has
    // "Copy Link" there instead.
    menu->actions().at(1)->trigger(); // "Version History…"
    settle();
    // The typing is stored before the sheet opens, so the history is shown for the text the user
    // sees and not for an older one.
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:typed just now"});
    ASSERT_NE(page->historyView(), nullptr);
}

TEST_F(NoteEditorViewTest, theSheetShowsOnlyForAnUnlockedNoteAndClosesWhenItLocksAgain)
{
    openWithVersion();
    setLocked(true, false);
    // Setting the flag is only a request. For a hidden note the page refuses it and puts the flag
    // back, or the sheet would pop up later, once the note is opened.
    ui().setShowHistory(true);
    settle();
    EXPECT_EQ(page->historyView(), nullptr);
    EXPECT_FALSE(ui().showHistory());

    setLocked(true, true);
    ui().setShowHistory(true);
    settle();
    ASSERT_NE(page->historyView(), nullptr);
    setLocked(true, false); // the computer slept: every note is hidden again
    // An open sheet shows the text of the note, so it has to close as soon as the note is hidden.
    EXPECT_EQ(page->historyView(), nullptr);
    EXPECT_FALSE(ui().showHistory());
}

TEST_F(NoteEditorViewTest, anUnreadableVersionCannotBeRestoredAndSaysWhy)
{
    openWithVersion();
    NoteVersion& version = *model.noteOps().versions(note->uuid()).last();
    // The version stays in the list but its blocks can no longer be read. It is changed outside
    // the undo steps, so that canUndo() below stays meaningful.
    model.withoutUndo([&] { version.setBlocksData(QByteArray("not json")); });
    page->showHistory();
    settle();
    VersionHistoryView* sheet = page->historyView();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->restoreButton()->isEnabled());
    EXPECT_EQ(sheet->reasonLabel()->text(), "This version can’t be read, so it can’t be restored.");
    // The call goes past the disabled button, so the sheet itself must refuse too, leaving both
    // the note and the undo stack as they were.
    sheet->restoreSelected();
    EXPECT_EQ(describe(note->blocks()), QStringList{"p:after"});
    EXPECT_FALSE(model.undoManager()->canUndo());
}

TEST_F(NoteEditorViewTest, theSheetWithoutVersionsSaysSoAndDoneClosesIt)
{
    openPage({paragraph(QStringLiteral("new"))});
    page->showHistory();
    settle();
    VersionHistoryView* sheet = page->historyView();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->versionCount(), 0);
    EXPECT_FALSE(sheet->restoreButton()->isEnabled());
    // Escape closes the sheet and also clears the flag in ui(), which would otherwise still ask
    // for it.
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(ui().showHistory());
    EXPECT_EQ(page->historyView(), nullptr);
}

TEST(NotePageWords, blockCount)
{
    // Only 1 takes the singular; 0 is worded like the larger counts.
    EXPECT_EQ(NoteEditorView::blockCountText(1), "1 block");
    EXPECT_EQ(NoteEditorView::blockCountText(0), "0 blocks");
}

} // namespace

namespace {

TEST_F(NoteEditorViewTest, aSaveStillPendingHoldsTheReloadAndATitleRequestFocusesTheTitle)
{
    openPage({paragraph(QStringLiteral("a"))});
    pageDoc().setText(pageDoc().blocks().at(0).id, QStringLiteral("typing"));
    model.withoutUndo([&] { note->setBlocks({paragraph(QStringLiteral("from elsewhere"))}); });
    model.deskChanged();
    // Reloading now would throw away the typing, so the outside change is not shown while a save
    // waits.
    EXPECT_EQ(pageBlocks(), QStringList{"p:typing"});
    // The flush stores "typing" over the first outside change. The same change is therefore made
    // again, and this time nothing holds back the reload.
    pageDoc().flush();
    model.withoutUndo([&] { note->setBlocks({paragraph(QStringLiteral("from elsewhere"))}); });
    model.deskChanged();
    EXPECT_EQ(pageBlocks(), QStringList{"p:from elsewhere"});

    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const QUuid other = newIdentifier();
    ui().setFocusTitleFor(other);
    settle();
    EXPECT_EQ(ui().focusTitleFor(), other); // another note's request is left alone
    ui().setFocusTitleFor(note->uuid());
    settle();
    // The page clears a request it has carried out, so the title does not take the focus again at
    // the next update.
    EXPECT_FALSE(ui().focusTitleFor().has_value());
    EXPECT_TRUE(page->titleField()->hasFocus());
}

TEST_F(NoteEditorViewTest, thePinButtonSaysWhenAStickyShowsTheNote)
{
    openPage({todo(QStringLiteral("call"))});
    EXPECT_EQ(page->header()->pinLabel(), "Pin to Desktop");
    page->header()->pinButton()->click();
    settle();
    EXPECT_EQ(page->header()->pinLabel(), "On Desktop");
    const qsizetype stickies = model.stickies().size();
    page->header()->pinButton()->click();
    // The second click finds the sticky that already shows the note and makes no other one; the
    // toast is its only answer.
    EXPECT_EQ(model.stickies().size(), stickies);
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "Already on your desktop");
}

TEST_F(NoteEditorViewTest, grabsOfTheHistorySheet)
{
    openWithVersion();
    // The images are saved and not compared. What the test itself checks is that the sheet opens
    // in both appearances.
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        page->showHistory();
        settle();
        VersionHistoryView* sheet = page->historyView();
        ASSERT_NE(sheet, nullptr);
        sheet->setPalette(Theme::palette(dark));
        saveGrab(sheet->grab(), dark ? QStringLiteral("version-history-dark") : QStringLiteral("version-history-light"));
        // The sheet is closed after each round, so that the next one is built under the other
        // appearance.
        sheet->finish();
        settle();
    }
}

} // namespace

namespace {

TEST_F(NoteEditorViewTest, thePreviewShowsDatabasesAndDrawingsOnlyAsLabels)
{
    // The two blocks carry texts of their own, so the test can tell that the preview shows the
    // label and not "row data" or "ink".
    BlockData database = BlockData::make(BlockKind::database, QStringLiteral("row data"));
    BlockData sketch = BlockData::make(BlockKind::drawing, QStringLiteral("ink"));
    openPage({BlockData::make(BlockKind::heading, QStringLiteral("Plan")), todo(QStringLiteral("done"), true, 2),
        database, sketch});
    // The title is emptied before the hour passes, so the kept version has none and the preview
    // says "Untitled" in its place.
    model.noteOps().renameNote(*note, QString());
    now = now.addSecs(3600);
    clock.set(now);
    model.noteOps().setBlocks(*note, {paragraph(QStringLiteral("later"))}, QStringLiteral("Typing"));
    page->showHistory();
    settle();
    ASSERT_NE(page->historyView(), nullptr);
    // The title comes first, then one text per block; the to-do's tick and indent are not part of
    // it.
    EXPECT_EQ(page->historyView()->previewTexts(), (QStringList{"Untitled", "Plan", "done", "Database", "Drawing"}));
}

} // namespace

namespace {

TEST_F(NoteEditorViewTest, scrollingUpIntoRowsNotYetMeasuredKeepsTheTopRowInPlace)
{
    QList<BlockData> blocks;
    for (int i = 0; i < 600; ++i)
        blocks << paragraph(QString(i % 3 == 0 ? 260 : 8, QLatin1Char('w')) + QString::number(i));
    openPage(blocks);
    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    for (int step = 0; step < 30; ++step) {
        const QList<QUuid> shown = list().shownBlocks();
        // The row at the top of the view before the scroll, and where it should stand after it.
        QWidget* viewport = page->scrollArea()->viewport();
        // The top edge of the view in the list's coordinates, in which blockRect() also answers.
        const QPoint top = list().mapFrom(viewport, QPoint(0, 0));
        QUuid anchor;
        for (const QUuid& id : shown) {
            if (list().blockRect(id).contains(QPoint(60, top.y()))) {
                anchor = id;
                break;
            }
        }
        ASSERT_FALSE(anchor.isNull());
        // How far the row's top lies from the view's top, zero or less for a row that is cut off.
        // With the row at 1000 and the view at 1010 it is -10.
        const int before = list().blockRect(anchor).top() - top.y();
        // The step starts from the bar's present value, since the page may have moved it while
        // correcting for measured heights.
        bar->setValue(bar->value() - 60);
        settle();
        const int after = list().blockRect(anchor).top() - list().mapFrom(viewport, QPoint(0, 0)).y();
        // Scrolling up by 60 must move the row down by exactly 60, so -10 becomes 50. Rows above
        // that turn out taller or shorter than expected must not push it.
        EXPECT_EQ(after, before + 60) << step;
        // At 0 there is nothing above left to measure.
        if (bar->value() == 0)
            break;
    }
}

} // namespace

namespace {

TEST_F(NoteEditorViewTest, theRowsMadeAheadShowTheirBlocksAsTheyAreNowAtTheirWidth)
{
    QList<BlockData> blocks;
    for (int i = 0; i < 400; ++i) {
        // Long and short lines are mixed, so a row kept at a wrong width or height would differ
        // from what the list expects.
        const QString text = QStringLiteral("line %1 ").arg(i) + QString(i % 3 == 0 ? 160 : 12, QLatin1Char('w'));
        blocks << (i % 4 == 1 ? todo(text) : paragraph(text));
    }
    openPage(blocks);
    // The rows of the screen below are made once the page has painted and the app is idle.
    const auto madeAhead = [&] { return list().findChildren<BlockRow*>().size() > list().rows().size(); };
    // Rows made ahead are children of the list but not yet in rows(), so having more children than
    // rows shows that they exist. They are made in idle time, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor(madeAhead));
    // A block of that screen changes while its row waits.
    int last = 0;
    // rows() is keyed by id and not by position, so the largest block index has to be searched for
    // to find the lowest row in use.
    for (auto it = list().rows().cbegin(); it != list().rows().cend(); ++it)
        last = std::max(last, pageDoc().blockIndex(it.key()).value_or(0));
    // Three blocks past the last row lies on the screen below, among the rows that were made
    // ahead.
    const QUuid changed = pageDoc().blocks().at(last + 3).id;
    pageDoc().setText(changed, QStringLiteral("changed while its row waited"));
    settle();

    QScrollBar* bar = page->scrollArea()->verticalScrollBar();
    // One view height further down, the waiting rows come into use, the changed block's among
    // them.
    bar->setValue(bar->value() + page->scrollArea()->viewport()->height());
    settle();
    ASSERT_TRUE(list().rows().contains(changed));
    for (auto it = list().rows().cbegin(); it != list().rows().cend(); ++it) {
        const BlockRow& shown = *it.value();
        // Only paragraphs and to-dos were made, so each row has a text view to dereference.
        const BlockTextView& view = *shown.textView();
        EXPECT_TRUE(shown.isVisible());
        // The row must hold the block as it is in the document now, not the copy from when the row
        // was made.
        EXPECT_EQ(shown.block(), pageDoc().blocks().at(*pageDoc().blockIndex(it.key())));
        EXPECT_EQ(view.text(), shown.block().text);
        EXPECT_EQ(shown.geometry(), list().blockRect(it.key()));
        // A row laid out before it was shown must have its text wrapped at the final width, or its
        // height would not fit.
        EXPECT_EQ(view.document()->textWidth(), view.viewport()->width()) << qPrintable(shown.block().text);
    }
}

} // namespace
