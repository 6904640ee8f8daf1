// The rows of a note's block list: every kind and its placeholder, the gutter, folding and ticking
// to-dos, and moving blocks by drag and drop with their subtasks.

#include "Identifier.h"
#include "NotePageFixture.h"
#include "QtPrint.h"

#include "Editor/BlockTextView.h"
#include "Editor/DrawingBlockView.h"
#include "Editor/SubProgress.h"
#include "UI/ActionItem.h"
#include "UI/DragPayloads.h"
#include "UI/Indicators.h"

#include <QAccessible>
#include <QMimeData>
#include <QPainter>

namespace {

// A database view that records what the row tells it.
class RecordingDatabaseView : public EmbeddedBlockView {
public:
    using EmbeddedBlockView::EmbeddedBlockView;
    // Grows by one entry per call, so the last entry is the newest state the row handed over and
    // an empty list means it was told nothing.
    QList<BlockData> blocks;
    void setBlock(const BlockData& block) override { blocks << block; }
    QSize sizeHint() const override { return QSize(300, height); }
    // Read by sizeHint on each call. Changing it alone moves nothing: updateGeometry has to
    // follow, so that the layout asks again.
    int height = 120;
};

// Drops here go straight to dropBlock with a hand-made payload, so no pointer, drag loop or window
// manager takes part.
class BlockRowTest : public NotePageFixture {
protected:
    // The caller owns the payload. dropBlock gets a bare pointer, so the temporary must live until
    // the end of the calling expression, as it does in drop().
    std::unique_ptr<QMimeData> refTo(const QUuid& id)
    {
        return std::unique_ptr<QMimeData>(DragPayloads::mimeData(DragPayloadKind::blockRef, id));
    }
    // Both indexes count in the order before the drop. The result says whether the row accepted
    // the block, not whether anything moved: dropping a to-do onto its own subtask gives true and
    // leaves the order alone.
    bool drop(int draggedIndex, int ontoIndex)
    {
        const QUuid dragged = pageDoc().blocks().at(draggedIndex).id;
        return row(ontoIndex).dropBlock(refTo(dragged).get());
    }
};

// When text is false the row must have no text view, and the expected placeholder is the empty
// string.
struct KindCase {
    BlockData block;
    const char* placeholder;
    bool text;
};

TEST_F(BlockRowTest, everyKindShowsWithItsPlaceholder)
{
    // The position in this list is also the row index, and the checks after the loop rely on it: 3
    // is the plain to-do, 4 the subtask, 8 the database and 9 the drawing. Add new kinds at the
    // end.
    const QList<KindCase> cases{
        {blockOf(BlockKind::paragraph), "Type ‘/’ for blocks, [[ to link", true},
        {blockOf(BlockKind::heading), "Heading", true},
        {blockOf(BlockKind::subheading), "Subheading", true},
        {todo(QString()), "To-do  ·  Tab for subtask", true},
        {todo(QString(), false, 1), "Subtask", true},
        {blockOf(BlockKind::callout), "Callout", true},
        {blockOf(BlockKind::quote), "Quote", true},
        {blockOf(BlockKind::divider), "", false},
        {blockOf(BlockKind::database), "", false},
        {blockOf(BlockKind::drawing), "", false},
    };
    QList<BlockData> blocks;
    for (const KindCase& c : cases)
        blocks << c.block;
    openPage(blocks, QSize(820, 1400));
    page->activateWindow();
    // A widget gets the real keyboard focus only in an active window, and the placeholder checks
    // below depend on that focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    for (int i = 0; i < cases.size(); ++i) {
        const KindCase& c = cases.at(i);
        SCOPED_TRACE(BlockKinds::raw(c.block.kind).toStdString() + " " + std::to_string(c.block.indent));
        BlockRow& shown = row(i);
        EXPECT_TRUE(shown.isVisible());
        EXPECT_EQ(BlockRow::placeholder(c.block), c.placeholder);
        // Stops the test on a mismatch, since the steps below dereference the text view.
        ASSERT_EQ(shown.textView() != nullptr, c.text);
        if (!c.text)
            continue;
        // The placeholder shows only while the empty block has the keyboard.
        EXPECT_EQ(shown.textView()->placeholderText(), "");
        shown.textView()->setFocus();
        settle();
        EXPECT_EQ(shown.textView()->placeholderText(), c.placeholder);
    }
    EXPECT_NE(row(3).checkButton(), nullptr);
    EXPECT_NE(qobject_cast<DrawingBlockView*>(row(9).embedded()), nullptr);
    EXPECT_EQ(row(8).embedded(), nullptr); // no maker: a plain placeholder
    // A to-do's content starts one step in per level; the gutter stands 44 left of it.
    EXPECT_EQ(row(4).contentX() - BlockRow::lane, 28);
    // The gutter moves with the indent: one level gives lane + 28 - 44, so the button stands at
    // lane - 16, against lane - 44 for the unindented row below.
    EXPECT_EQ(row(4).addButtonRect().left(), BlockRow::lane + 28 - 44);
    EXPECT_EQ(row(0).addButtonRect().left(), BlockRow::lane - 44);
}

TEST_F(BlockRowTest, databaseBlocksComeFromTheMakerAndHearOfTheirChanges)
{
    openPage({paragraph(QStringLiteral("a")), blockOf(BlockKind::database)});
    QList<RecordingDatabaseView*> made;
    // The page is already open when the maker arrives, so the existing database row has to take it
    // up afterwards. Views are noted in the order they are made, and each is given the parent the
    // row passes in.
    page->setDatabaseBlockFactory([&](AppModel&, EditorDocument& doc, const BlockData&, QWidget* parent) {
        EXPECT_EQ(&doc, &pageDoc());
        made << new RecordingDatabaseView(parent);
        return made.last();
    });
    settle();
    // The paragraph asks for no view. Stopping here also keeps made.first() from being called on
    // an empty list.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(row(1).embedded(), made.first());
    pageDoc().setDatabaseView(QStringLiteral("Show as Board"), std::nullopt, std::nullopt, 1, QStringLiteral("board"));
    ASSERT_FALSE(made.first()->blocks.isEmpty());
    EXPECT_EQ(made.first()->blocks.last().databaseView, "board");
    // A view that grows makes its row and the list grow.
    const int before = list().blockRect(pageDoc().blocks().at(1).id).height();
    made.first()->height = 200;
    made.first()->updateGeometry();
    settle();
    EXPECT_EQ(list().blockRect(pageDoc().blocks().at(1).id).height(), before + 80);

    // A row made before the maker came, turned into a table by the "/" menu, shows the maker's view.
    model.editorOps().ui().setSlashBlock(pageDoc().blocks().at(0).id);
    // applySlash is given only the menu entry, so the block to turn is the one set as slash block
    // just above. The entry is found by its action, which keeps the test independent of the menu's
    // order.
    for (const SlashMenu::Item& item : SlashMenu::items()) {
        if (item.action == SlashMenu::Action::table)
            pageDoc().applySlash(item);
    }
    settle();
    ASSERT_EQ(pageDoc().blocks().at(0).kind, BlockKind::database);
    // The view of row 1 is still the first one made; the turned block gets a second view of its
    // own.
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(row(0).embedded(), made.last());
}

TEST_F(BlockRowTest, foldingHidesSubtasksUpToTheFirstBlockThatEndsTheGroup)
{
    openPage({todo(QStringLiteral("trip")), todo(QStringLiteral("tickets"), false, 1),
        todo(QStringLiteral("bags"), true, 1), paragraph(QStringLiteral("note")), todo(QStringLiteral("loose"), false, 1)});
    ASSERT_NE(row(0).pill(), nullptr);
    // One of two: "bags" is done and "tickets" is open. "loose" has the same indent but does not
    // count, because the paragraph before it ended the group.
    EXPECT_EQ(row(0).pill()->progress(), (Checklist::Progress{1, 2}));
    EXPECT_EQ(row(0).pill()->accessibleLabel(), "1 of 2 subtasks done, expanded");
    EXPECT_EQ(row(1).pill(), nullptr);
    EXPECT_EQ(row(4).pill(), nullptr); // after a paragraph: nobody's subtask

    row(0).pill()->click();
    // Five blocks less the two subtasks. Only the shown list shrinks: the document keeps all five,
    // so the indexes into pageDoc().blocks() below still hold.
    EXPECT_EQ(list().shownBlocks().size(), 3);
    EXPECT_FALSE(list().rows().contains(pageDoc().blocks().at(1).id));
    EXPECT_TRUE(list().rows().contains(pageDoc().blocks().at(4).id));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Hide Subtasks");
    EXPECT_EQ(row(0).pill()->accessibleLabel(), "1 of 2 subtasks done, collapsed");
    EXPECT_EQ(row(0).pill()->toolTip(), "Show subtasks");

    row(0).pill()->click();
    EXPECT_EQ(list().shownBlocks().size(), 5);
    EXPECT_EQ(model.undoManager()->undoActionName(), "Show Subtasks");
}

TEST_F(BlockRowTest, tickingTheLastSubtaskFinishesTheParentWithAToast)
{
    openPage({todo(QStringLiteral("trip")), todo(QStringLiteral("tickets"), false, 1), todo(QStringLiteral("bags"), true, 1)});
    // "bags" is already done, so this click closes the last open subtask and the parent is
    // finished along with it.
    row(1).checkButton()->click();
    EXPECT_EQ(pageBlocks(), (QStringList{"todo:trip:x:0", "todo:tickets:x:1", "todo:bags:x:1"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Tick");
    // The toast is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->text, "All subtasks done — “trip” completed");
    EXPECT_EQ(row(0).checkButton()->accessibleName(), "Done");
    // Ticking the parent carries down to every subtask in one step.
    row(0).checkButton()->click();
    // The parent was done, so the click unticks it, and both subtasks lose their tick with it.
    EXPECT_EQ(pageBlocks(), (QStringList{"todo:trip: :0", "todo:tickets: :1", "todo:bags: :1"}));
}

TEST_F(BlockRowTest, aDroppedBlockMovesAboveTheRowWithItsSubtasks)
{
    openPage({paragraph(QStringLiteral("intro")), todo(QStringLiteral("trip")), todo(QStringLiteral("tickets"), false, 1),
        todo(QStringLiteral("bags"), false, 2), paragraph(QStringLiteral("end"))});
    // The group of "trip" is itself and the deeper blocks right after it, at levels 1 and 2. All
    // three go above "intro" with their levels unchanged.
    EXPECT_TRUE(drop(1, 0));
    EXPECT_EQ(pageBlocks(), (QStringList{"todo:trip: :0", "todo:tickets: :1", "todo:bags: :2", "p:intro", "p:end"}));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Move Block");
    // Onto its own subtask or the row right below: accepted, nothing moves.
    EXPECT_TRUE(drop(0, 1));
    // After the first move, index 3 is "intro" and 4 is "end". "intro" already stands right above
    // "end", so the order stays as it is.
    EXPECT_TRUE(drop(3, 4));
    EXPECT_EQ(pageBlocks(), (QStringList{"todo:trip: :0", "todo:tickets: :1", "todo:bags: :2", "p:intro", "p:end"}));
    // A block of another note, or no block at all, is refused.
    EXPECT_FALSE(row(0).dropBlock(refTo(newIdentifier()).get()));
    QMimeData empty;
    EXPECT_FALSE(row(0).dropBlock(&empty));
    // A single undo brings the whole group back, not one block at a time.
    model.undo();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:intro", "todo:trip: :0", "todo:tickets: :1", "todo:bags: :2", "p:end"}));
}

TEST_F(BlockRowTest, theGutterAndBlockMenuActOnTheBlock)
{
    openPage({paragraph(QStringLiteral("a")), todo(QStringLiteral("b")), todo(QStringLiteral("c"), false, 1),
        paragraph(QStringLiteral("d"))});
    // "d" passes the whole group above it: it lands before "b", not between "b" and its subtask
    // "c".
    row(3).moveUp();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:a", "p:d", "todo:b: :0", "todo:c: :1"}));
    row(2).moveDown(); // the last group: nothing
    EXPECT_EQ(pageBlocks(), (QStringList{"p:a", "p:d", "todo:b: :0", "todo:c: :1"}));
    // The new block goes directly under "b", ahead of its subtask, which pushes "c" to index 4. It
    // starts with the text "/" and is the slash block, as if the user had typed it.
    row(2).addBelow();
    EXPECT_EQ(pageBlocks(), (QStringList{"p:a", "p:d", "todo:b: :0", "p:/", "todo:c: :1"}));
    EXPECT_EQ(ui().slashBlock(), pageDoc().blocks().at(3).id);
    // The same through the row's named actions, which assistive tools see.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&row(0));
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->actionInterface()->actionNames(), BlockRow::accessibleActions());
    // This deletes the block whose row the interface belongs to, so neither the interface nor that
    // row is used after this call.
    accessible->actionInterface()->doAction(QStringLiteral("Delete Block"));
    EXPECT_EQ(model.undoManager()->undoActionName(), "Delete Block");
    EXPECT_EQ(pageBlocks().first(), "p:d");
    // A block without text is titled by the name of its kind while it is dragged.
    EXPECT_EQ(BlockRow::dragTitle(blockOf(BlockKind::heading)), "Heading");
    EXPECT_EQ(BlockRow::dragTitle(blockOf(BlockKind::divider)), "Divider");
}

TEST_F(BlockRowTest, theBlockMenuDrawsDeleteBlockAsTheEntryThatDeletes)
{
    openPage({paragraph(QStringLiteral("a")), paragraph(QStringLiteral("b"))});
    AppMenu menu;
    row(0).fillBlockMenu(menu);
    QStringList titles;
    QStringList destructive;
    for (QAction* action : menu.actions()) {
        titles << action->text();
        // Being destructive is a mark on the action, separate from its title, so both lists are
        // needed to tie the mark to the right entry.
        if (isDestructive(action))
            destructive << action->text();
    }
    EXPECT_EQ(titles, (QStringList{"Move Up", "Move Down", "", "Delete Block"}));
    EXPECT_EQ(destructive, QStringList{"Delete Block"});
    // Runs the action without showing the menu. It relies on Delete Block being the last entry,
    // which the title list above has checked.
    menu.actions().constLast()->trigger();
    EXPECT_EQ(pageBlocks(), QStringList{"p:b"});
}

TEST_F(BlockRowTest, theGutterShowsOnlyWhileThePointerIsOverTheRow)
{
    openPage({paragraph(QStringLiteral("a")), paragraph(QStringLiteral("b"))});
    BlockRow& first = row(0);
    EXPECT_EQ(first.gutterOpacity(), 0);
    // A made-up event, so the real pointer can stay anywhere. sendEvent delivers it before
    // returning, which is why hovering is checked at once while the opacity has to be waited for.
    QEnterEvent enter(QPointF(10, 5), first.mapToGlobal(QPointF(10, 5)), first.mapToGlobal(QPointF(10, 5)));
    QApplication::sendEvent(&first, &enter);
    EXPECT_TRUE(first.hovering());
    // The fade ends, however busy the machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.gutterOpacity() == 1; }, 10000)) << first.gutterOpacity();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&first, &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.gutterOpacity() == 0; }, 10000)) << first.gutterOpacity();
}

// The gutter's controls are elements of the row, named, only while they are drawn.
TEST_F(BlockRowTest, theGutterControlsAreNamedElementsWhileTheyShow)
{
    openPage({paragraph(QStringLiteral("a")), paragraph(QStringLiteral("b"))});
    BlockRow& first = row(0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&first);
    ASSERT_NE(accessible, nullptr);
    // Children backed by a widget have an object and are skipped; the gutter controls are drawn by
    // the row and have none. The children are read anew on each call because they come and go with
    // the pointer.
    const auto names = [&] {
        QStringList found;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* child = accessible->child(i);
            if (child && !child->object())
                found << child->text(QAccessible::Name);
        }
        return found;
    };
    EXPECT_TRUE(names().isEmpty());
    QEnterEvent enter(QPointF(10, 5), first.mapToGlobal(QPointF(10, 5)), first.mapToGlobal(QPointF(10, 5)));
    QApplication::sendEvent(&first, &enter);
    ASSERT_EQ(names(), (QStringList{"Add block below", "Reorder"}));
    // The two controls are the last children: the add button at count - 2, the grip at count - 1.
    QAccessibleInterface* add = accessible->child(accessible->childCount() - 2);
    EXPECT_EQ(add->role(), QAccessible::Button);
    // Accessible rectangles are in screen coordinates, so the corner is mapped and the size is
    // kept.
    EXPECT_EQ(add->rect(), QRect(first.mapToGlobal(first.addButtonRect().topLeft()), first.addButtonRect().size()));
    EXPECT_EQ(accessible->indexOfChild(add), accessible->childCount() - 2);
    EXPECT_EQ(accessible->child(accessible->childCount() - 1)->role(), QAccessible::Grip);
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pageBlocks(), (QStringList{"p:a", "p:/", "p:b"}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&first, &leave);
    EXPECT_TRUE(names().isEmpty());
}

// Grabs of a note of every kind, light and dark, for a look.
TEST_F(BlockRowTest, grabsOfEveryKind)
{
    openPage({blockOf(BlockKind::heading, QStringLiteral("Trip to Lisbon")),
                 paragraph(QStringLiteral("Flights are booked; see [[Packing]] and #travel.")),
                 blockOf(BlockKind::subheading, QStringLiteral("Before we go")), todo(QStringLiteral("Book the hotel"), true),
                 todo(QStringLiteral("Pack"), false), todo(QStringLiteral("Passport"), true, 1),
                 todo(QStringLiteral("Chargers"), false, 1), todo(QStringLiteral("Adapters"), false, 2),
                 blockOf(BlockKind::callout, QStringLiteral("Check-in closes 40 minutes before departure.")),
                 blockOf(BlockKind::quote, QStringLiteral("Travel is the only thing you buy that makes you richer.")),
                 blockOf(BlockKind::divider), blockOf(BlockKind::database), blockOf(BlockKind::drawing),
                 paragraph(QString())},
        QSize(820, 1100));
    // Row 4 is "Pack", a to-do with subtasks, so the grab shows the gutter and the progress pill
    // on one row.
    row(4).setAttribute(Qt::WA_UnderMouse);
    QEnterEvent enter(QPointF(10, 5), QPointF(10, 5), QPointF(10, 5));
    QApplication::sendEvent(&row(4), &enter);
    // Gives the gutter time to fade in before the grab; no check depends on how far it gets.
    QTest::qWait(200);
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString path = saveGrab(page->grab(), dark ? QStringLiteral("note-page-dark") : QStringLiteral("note-page-light"));
        // Only proves that the picture was saved and can be read back. The look itself is left to
        // the eye.
        EXPECT_FALSE(QImage(path).isNull());
    }
}

} // namespace
