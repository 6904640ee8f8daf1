/*
 * Tests the application's menus from two sides: as data and commands, and as keys typed into real
 * widgets. The first fixture builds a MainMenu over a test model and fake services; tests trigger
 * items by title and then compare the fakes' log, the toasts or the model. The second fixture adds
 * a shown window with three kinds of input control and installs the menu's key handling, so the
 * same key can be tried with a different control in focus. Menu state that is worked out on
 * opening is reached by emitting aboutToShow and aboutToHide by hand.
 */
#include "FakeNotesServices.h"
#include "FakeShellServices.h"
#include "FakeStickyServices.h"
#include "Model/NoteOps.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Model/ModelServices.h"
#include "Model/StickyOps.h"
#include "Notes/NotesWindow.h"
#include "Shell/MainMenu.h"
#include "Shell/NotesWindowWiring.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "UI/Icons.h"
#include "UI/KeyRecording.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequenceEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>


#include <gtest/gtest.h>

namespace {

// Members are built in the order declared, and that order matters: the harness needs the folder's
// path, model refers into the harness, and the menu is built from model, fakes and callbacks that
// write to panels. Destruction runs backwards, so the menu goes before the things it was built
// from.
class MainMenuTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    ShellFakes fakes;
    QStringList panels;
    std::unique_ptr<MainMenu> menu = MainMenu::build(
        model, fakes.services(),
        MainMenu::Panels{[this] { panels << QStringLiteral("about"); }, [this] { panels << QStringLiteral("help"); }});

    // Triggers the item with exactly this title, including a "…" where it has one, which is why
    // the text is read as UTF-8. The assertion leaves just this helper: when an item is missing
    // the test is marked failed but carries on with its next line.
    void choose(const char* title)
    {
        QAction* item = menu->item(QString::fromUtf8(title));
        ASSERT_TRUE(item) << title;
        item->trigger();
    }
};

// A menu's shown words: its title without the Alt+letter mark.
QString shownTitle(const QMenu* menu)
{
    return QString(menu->title()).remove(QLatin1Char('&'));
}

// One row of a menu: title, key equivalent in portable text and symbol; "-" is a separator.
QString describe(const QAction* action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    QString row = MainMenu::titleOf(action);
    // Portable text keeps the expected rows the same on any platform and in any language. A full
    // row reads "New Sticky [Ctrl+Shift+N] (note.text)"; an item without a key or a symbol simply
    // lacks that part.
    if (!action->shortcut().isEmpty())
        row += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) + QLatin1Char(']');
    if (!MainMenu::symbolOf(action).isEmpty())
        row += QStringLiteral(" (") + MainMenu::symbolOf(action) + QLatin1Char(')');
    return row;
}

TEST_F(MainMenuTest, menusItemsKeysAndSymbolsInOrder)
{
    // The table is compared in order, separators included, so adding, moving or renaming an item
    // means changing its row here. Other tests also reach menus by position: 4 is View and 5 is
    // Note.
    const QList<QPair<QString, QStringList>> expected = {
        {"Dorvane", {"About Dorvane", "-", "Settings… [Ctrl+,]", "-", "Hide Dorvane [Ctrl+H]", "-", "Quit Dorvane [Ctrl+Q]"}},
        {"File",
         {"New Note [Ctrl+N] (square.and.pencil)", "New Sticky [Ctrl+Shift+N] (note.text)",
          "New Checklist [Ctrl+Shift+L] (checklist)", "New Day Plan [Ctrl+Shift+D] (sun.horizon)",
          "New Sketch (pencil.tip)", "New Pad (square.stack)", "New Folder [Ctrl+Alt+N] (folder.badge.plus)",
          "Quick Capture (sparkles)", "-", "Import Notes… (square.and.arrow.down)",
          "Export as Markdown… (square.and.arrow.up)", "-", "Close [Ctrl+W]"}},
        {"Edit",
         {"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]", "-", "Cut [Ctrl+X]", "Copy [Ctrl+C]", "Paste [Ctrl+V]",
          "Paste and Match Style [Ctrl+Alt+Shift+V]", "Select All [Ctrl+A]", "-", "Find… [Ctrl+F]",
          "Command Palette [Ctrl+K] (command)"}},
        {"Format", {"Bold [Ctrl+B]", "Italic [Ctrl+I]", "Underline [Ctrl+U]"}},
        {"View",
         {"Show Sidebar [Ctrl+Alt+S]", "-", "Canvas (rectangle.3.group)", "Toggle Appearance (moon)", "-", "Hide All Stickies [Ctrl+Alt+H] (eye.slash)",
          "Tidy Up Stickies (square.grid.2x2)", "-", "Evening Sweep (sunset)",
          "Presentation Mode (rectangle.on.rectangle.slash)", "Save Layout as Set (square.stack.3d.up)"}},
        {"Note",
         {"Pin to Desktop [Ctrl+P] (pin)", "Add Reminder [Ctrl+R] (bell)", "Copy Link to Note (link)",
          "Version History… (clock.arrow.circlepath)", "Lock Note (lock)"}},
        {"Window", {"Minimize [Ctrl+M]", "Zoom", "-", "Notes [Ctrl+O] (macwindow)"}},
        {"Help", {"Shortcuts & Shorthand [Ctrl+/] (keyboard)", "Dorvane Website", "Dorvane Support"}},
    };
    // Stops here on a different count, because the loop below indexes both lists with the same i.
    ASSERT_EQ(menu->menus().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QMenu* shown = menu->menus().at(i);
        EXPECT_EQ(shownTitle(shown), expected.at(i).first);
        QStringList rows;
        for (const QAction* action : shown->actions())
            rows << describe(action);
        EXPECT_EQ(rows, expected.at(i).second);
    }
    EXPECT_EQ(shownTitle(menu->windowsMenu()), QStringLiteral("Window"));
    EXPECT_EQ(shownTitle(menu->helpMenu()), QStringLiteral("Help"));

    // A main window shows the same menus in its own bar.
    QWidget window;
    // The bar holds the very same QMenu objects, not copies, so one state and one set of actions
    // serve each bar that is made.
    QMenuBar* bar = menu->makeMenuBar(&window);
    ASSERT_EQ(bar->actions().size(), 8);
    EXPECT_EQ(bar->actions().first()->menu(), menu->menus().first());
}

// A symbol is drawn when its image is first asked for, at 16 and 32 pixels in the text's colour.
TEST_F(MainMenuTest, itemSymbolsDrawAsTheSymbolInTheTextColour)
{
    // Counts the items really compared. Without the check at the end, the test would pass with
    // nothing tested if symbolOf() returned an empty text for every item.
    int seen = 0;
    for (const QMenu* list : menu->menus()) {
        for (const QAction* action : list->actions()) {
            const QString symbol = MainMenu::symbolOf(action);
            if (symbol.isEmpty())
                continue;
            ++seen;
            ASSERT_FALSE(action->icon().isNull()) << symbol.toStdString();
            for (int side : {16, 32}) {
                // The expected image is painted afresh with the same call an icon should come
                // from, at three quarters of the side: 12 for a 16 pixel image and 24 for a 32
                // pixel one. Antialiasing has to match too, since the comparison is pixel for
                // pixel.
                QImage expected(side, side, QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::transparent);
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                Icons::paint(painter, QRectF(0, 0, side, side), symbol, side * 0.75,
                             QApplication::palette().color(QPalette::WindowText));
                painter.end();
                // Two QImages of different formats are never equal, so the icon is first converted
                // to the format of the expected image.
                const QImage drawn = action->icon().pixmap(side).toImage().convertToFormat(expected.format());
                EXPECT_EQ(drawn, expected) << symbol.toStdString() << " at " << side;
            }
        }
    }
    EXPECT_GT(seen, 3);
}

TEST_F(MainMenuTest, itemsReachTheirCommands)
{
    choose("About Dorvane");
    choose("Shortcuts & Shorthand");
    EXPECT_EQ(panels, QStringList({"about", "help"}));

    choose("Settings…");
    choose("Quick Capture");
    choose("New Folder");
    choose("Canvas");
    choose("Version History…");
    choose("Notes");
    choose("Command Palette");
    choose("Evening Sweep");
    choose("Save Layout as Set");
    choose("New Day Plan");
    choose("Hide Dorvane");
    choose("Dorvane Website");
    choose("Dorvane Support");
    choose("Quit Dorvane");
    // Fourteen items were chosen after the two panels, but fifteen entries are expected: Canvas
    // logs both "notes.canvas" and "notes.show". The list also fixes the order, so a command that
    // ran late or twice would show.
    EXPECT_EQ(fakes.log.entries,
              QStringList({"settings.open:-", "capture.show:-", "notes.newFolder", "notes.canvas", "notes.show",
                           "notes.history:1", "notes.show", "palette.show", "routines.sweep:0", "routines.saveSet",
                           "routines.dayPlan:2026-03-11", "app.hide", "app.open:https://dorvane.app/",
                           "app.open:https://dorvane.app/support", "app.terminate"}));

    // These three items change the model itself instead of calling a fake service, so the result
    // is read from the number of stickies: one more for each.
    const qsizetype stickies = model.stickies().size();
    choose("New Sticky");
    choose("New Checklist");
    choose("New Sketch");
    EXPECT_EQ(model.stickies().size(), stickies + 3);

    // The starting value is read rather than assumed; the second choice must bring it back, which
    // shows that the item toggles.
    const bool presenting = model.device().presentation;
    choose("Presentation Mode");
    EXPECT_EQ(model.device().presentation, !presenting);
    choose("Presentation Mode");
    EXPECT_EQ(model.device().presentation, presenting);
}

TEST_F(MainMenuTest, noteItemsActOnlyOnTheSelectedNote)
{
    // Anything reported during set-up is dropped first, so that the empty lists below speak for
    // these three clicks with no note selected.
    harness.toasts.shown.clear();
    fakes.log.entries.clear();
    for (const char* title : {"Pin to Desktop", "Copy Link to Note", "Lock Note"})
        choose(title);
    EXPECT_TRUE(harness.toasts.shown.isEmpty());
    EXPECT_TRUE(fakes.log.entries.isEmpty());

    // The context takes ownership of the note and hands back a plain pointer for use in the test.
    // The note went into the store directly, so the model is reloaded before the note is selected.
    Note* note = model.context().insert(
        std::make_unique<Note>(QStringLiteral("Trip"), QStringLiteral("Inbox"), QList<BlockData>{}));
    model.reload();
    model.setSelectedNote(note->uuid());
    choose("Copy Link to Note");
    choose("Lock Note");
    // One toast for two commands: copying the link reports itself, while locking just reaches the
    // notes service. The size is asserted because first() must not be called on an empty list.
    ASSERT_EQ(harness.toasts.shown.size(), 1);
    EXPECT_EQ(harness.toasts.shown.first().text, QStringLiteral("Copied link to “Trip”"));
    EXPECT_EQ(fakes.log.entries, QStringList({"notes.lock"}));
}

// Takes the place of the open editor and counts the requests to write out its typing. It belongs
// to no note, so note() returns null.
struct FlushCountingEditor : EditorDocument {
    int flushes = 0;
    Note* note() const override { return nullptr; }
    void flush() override { ++flushes; }
    void reload() override {}
};

TEST_F(MainMenuTest, versionHistoryWritesTheTypingFirstAndStaysClosedForALockedNote)
{
    // The model keeps plain pointers to this lock and to the editor below. Both are locals that
    // die before the fixture's model, so they are taken out again at the end of the test.
    FakeNoteLock lock;
    model.noteOps().setNoteLock(&lock);
    FlushCountingEditor editor;
    model.setActiveEditor(&editor);
    choose("Version History…");
    EXPECT_EQ(editor.flushes, 1);
    EXPECT_EQ(fakes.log.entries, QStringList({"notes.history:1"}));

    Note* note = model.context().insert(
        std::make_unique<Note>(QStringLiteral("Diary"), QStringLiteral("Inbox"), QList<BlockData>{}));
    note->setLocked(true);
    model.reload();
    model.setSelectedNote(note->uuid());
    QAction* history = menu->item(QStringLiteral("Version History…"));
    QMenu* noteMenu = menu->menus().value(5);
    // The item's enabled state is brought up to date when its menu is about to show. Emitting the
    // signal does that without opening a popup.
    Q_EMIT noteMenu->aboutToShow();
    EXPECT_FALSE(history->isEnabled());
    history->trigger(); // as a stale menu would
    // Both counts stay at one: a refused command must neither open the history nor flush the
    // editor on its way.
    EXPECT_EQ(editor.flushes, 1);
    EXPECT_EQ(fakes.log.entries.size(), 1);

    // The note is still marked as locked; being listed as unlocked in the note lock is enough to
    // offer its history again.
    lock.unlocked.insert(note->uuid());
    Q_EMIT noteMenu->aboutToShow();
    EXPECT_TRUE(history->isEnabled());
    model.setActiveEditor(nullptr);
    model.noteOps().setNoteLock(nullptr);
}

// Adds a real window with a line edit, a rich text view and a shortcut recorder, the three
// controls that treat keys differently. The window is a member of the derived class, so it is
// destroyed before the menu whose keys were installed for it.
class KeyEquivalentsTest : public MainMenuTest {
protected:
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QTextEdit* rich = new QTextEdit(&window);
    QKeySequenceEdit* recorder = new QKeySequenceEdit(&window);

    KeyEquivalentsTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(rich);
        layout->addWidget(recorder);
        menu->installKeyEquivalents();
        window.show();
        window.activateWindow();
        // Focus and key handling depend on the window being active, so the constructor waits for
        // that. EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Focus moves before the key is sent, because the same key can belong to the menu in one
        // control and to the control itself in another.
        target->setFocus();
        QTest::keyClick(target, key, modifiers);
    }
};

TEST_F(KeyEquivalentsTest, ctrlZInATextFieldUndoesTheModelAndTextKeysStayWithTheField)
{
    // Gives the model a step that can be undone. The typing below gives the line edit one of its
    // own, so Ctrl+Z has two candidates and the test can tell which was taken.
    model.stickyOps().addSticky(StickyOps::NewSticky{});
    const qsizetype made = model.stickies().size();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));

    press(field, Qt::Key_Z, Qt::ControlModifier);
    model.reload();
    EXPECT_EQ(model.stickies().size(), made - 1); // the model's step, not the field's typing
    EXPECT_EQ(field->text(), QStringLiteral("abc"));

    press(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    model.reload();
    EXPECT_EQ(model.stickies().size(), made);

    // Copy and select-all are the field's own.
    press(field, Qt::Key_A, Qt::ControlModifier);
    // The clipboard can read "abc" just if Ctrl+A selected the text first, so one check covers
    // both keys.
    press(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));

    press(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.stickies().size(), made + 1);

    // A shortcut recorder gets the keys themselves.
    press(recorder, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // The count has not moved since the line edit's Ctrl+Shift+N, so the recorder kept the same
    // keys from making another sticky.
    EXPECT_EQ(model.stickies().size(), made + 1);
    EXPECT_EQ(recorder->keySequence(), QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // So does any control while it records keys; done recording, the keys are the app's again.
    KeyRecording::setRecording(field, true);
    // The line edit took this key as a menu command a moment ago; the recording mark alone changes
    // that, and clearing it gives the key back to the menu.
    press(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.stickies().size(), made + 1);
    KeyRecording::setRecording(field, false);
    press(field, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.stickies().size(), made + 2);
}

// F10, or Alt pressed and released alone, opens the first menu of the window's menu bar, as in the
// desktop's other programs, whatever control has the keyboard; Alt held for another key does not.
TEST_F(KeyEquivalentsTest, f10AndAltOpenTheMenuBarFromTheKeyboard)
{
    QMenuBar* bar = menu->makeMenuBar(&window);
    window.layout()->setMenuBar(bar);
    QCoreApplication::processEvents(); // the bar shows on the next turn
    ASSERT_TRUE(bar->isVisible());
    QMenu* first = menu->menus().first();
    // Escape closes one popup at a time, hence the loop. The bar may still have a highlighted
    // title afterwards, and one more Escape clears it so the next key starts from a closed menu
    // bar.
    const auto closeMenus = [&] {
        while (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        if (bar->activeAction())
            QTest::keyClick(bar, Qt::Key_Escape);
    };

    press(field, Qt::Key_F10, Qt::NoModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), first) << "F10 opens the first menu";
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_NE(first->activeAction(), nullptr) << "the arrows walk it";
    closeMenus();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // The casts give both entries one type, without which the braced list does not compile.
    for (QWidget* target : {static_cast<QWidget*>(field), static_cast<QWidget*>(rich)}) {
        target->setFocus();
        // Press and release are sent separately with nothing between them, which is what counts as
        // Alt alone. The release carries no modifier because Alt is up by then.
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), first) << "Alt alone opens the first menu";
        closeMenus();
    }

    // Alt as a modifier: no menu.
    rich->setFocus();
    QTest::keyPress(rich, Qt::Key_Alt, Qt::AltModifier);
    // The arrow between press and release marks Alt as a modifier, so the release must not open
    // the menu.
    QTest::keyClick(rich, Qt::Key_Left, Qt::AltModifier);
    QTest::keyRelease(rich, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Alt+letter opens the menu whose title has that letter marked, and types nothing into the focused
// control; each menu has its own letter.
TEST_F(KeyEquivalentsTest, altLetterOpensItsMenuAndTypesNothing)
{
    QMenuBar* bar = menu->makeMenuBar(&window);
    window.layout()->setMenuBar(bar);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->isVisible());
    // Format is marked with O because F is already taken by File; two menus with the same letter
    // would fail one of these cases.
    const QList<QPair<Qt::Key, QString>> cases = {
        {Qt::Key_D, "Dorvane"}, {Qt::Key_F, "File"}, {Qt::Key_E, "Edit"},   {Qt::Key_O, "Format"},
        {Qt::Key_V, "View"},    {Qt::Key_N, "Note"}, {Qt::Key_W, "Window"}, {Qt::Key_H, "Help"},
    };
    for (QWidget* target : {static_cast<QWidget*>(field), static_cast<QWidget*>(rich)}) {
        for (const auto& [key, title] : cases) {
            press(target, key, Qt::AltModifier);
            auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Checked before the title is read, since a key that opened nothing, or a popup that
            // is no QMenu, leaves a null pointer here.
            ASSERT_NE(shown, nullptr) << title.toStdString();
            EXPECT_EQ(shownTitle(shown), title);
            // Menus and bar are closed after every letter, because an open popup would receive the
            // next key instead of the control under test.
            while (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            if (bar->activeAction())
                QTest::keyClick(bar, Qt::Key_Escape);
        }
    }
    // Checked once after the eight letters have been sent to both controls, so a single stray
    // character from any of them shows up.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(rich->toPlainText(), QString());
}

TEST_F(KeyEquivalentsTest, formatKeysGoToARichTextViewOnly)
{
    // The whole word is selected so that the format keys change existing text, and the cursor's
    // format then tells what they did.
    rich->setPlainText(QStringLiteral("word"));
    rich->selectAll();
    press(rich, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(rich->textCursor().charFormat().fontWeight(), QFont::Bold);
    press(rich, Qt::Key_B, Qt::ControlModifier);
    EXPECT_NE(rich->textCursor().charFormat().fontWeight(), QFont::Bold);
    press(rich, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(rich->textCursor().charFormat().fontUnderline());

    // A plain field has no bold: the key is not the menu's there.
    EXPECT_EQ(menu->itemForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_B), field), nullptr);
    EXPECT_NE(menu->itemForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_B), rich), nullptr);
    // Ctrl+C is shown beside Copy in the Edit menu, yet no item is returned for it here: the text
    // view does its own copying.
    EXPECT_EQ(menu->itemForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_C), rich), nullptr);

    // This key closes the window, so it has to come last; nothing can be typed into the controls
    // afterwards.
    press(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

// While the Format menu shows, it offers only what the focused control can do.
TEST_F(KeyEquivalentsTest, theFormatMenuOffersOnlyWhatTheFocusedControlDoes)
{
    QMenu* format = nullptr;
    for (QMenu* each : menu->menus()) {
        if (shownTitle(each) == QStringLiteral("Format"))
            format = each;
    }
    ASSERT_NE(format, nullptr);
    // Lists the titles of the items that are enabled at the moment of the call, in menu order.
    const auto enabled = [&] {
        QStringList on;
        for (const QAction* action : format->actions()) {
            if (action->isEnabled())
                on << MainMenu::titleOf(action);
        }
        return on;
    };
    field->setFocus();
    Q_EMIT format->aboutToShow();
    EXPECT_EQ(enabled(), QStringList());
    // The narrowing lasts just while the menu shows. Hiding it enables the three items again,
    // although the plain line edit still has the focus.
    Q_EMIT format->aboutToHide();
    EXPECT_EQ(enabled(), (QStringList{"Bold", "Italic", "Underline"}));
    rich->setFocus();
    Q_EMIT format->aboutToShow();
    EXPECT_EQ(enabled(), (QStringList{"Bold", "Italic", "Underline"}));
}

// View › Show Sidebar reaches the active window even with nothing focused in it, by menu and key,
// and reads "Hide Sidebar" while the sidebar shows.
TEST_F(KeyEquivalentsTest, showSidebarReachesTheActiveWindowAndNamesWhatItWillDo)
{
    // Opens a real notes window beside the fixture's own; the commands below have to find it
    // because it is the active one.
    NotesWindowWiring wiring(model, {});
    wiring.show();
    NotesWindow& notes = *wiring.controller().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&notes));
    // Nothing focused in it, as a new notes window starts.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // Dragging the divider to the edge hides the sidebar.
    notes.splitter()->setSizes({0, notes.width()});
    ASSERT_FALSE(notes.sidebarShown());
    QMenu* view = menu->menus().at(4);
    // Opening the menu refreshes both the enabled state and the title. Each opening here is
    // followed by the hiding signal before the next command, as with a menu that is really used.
    Q_EMIT view->aboutToShow();
    EXPECT_TRUE(view->actions().first()->isEnabled());
    EXPECT_EQ(MainMenu::titleOf(view->actions().first()), "Show Sidebar");
    Q_EMIT view->aboutToHide();
    choose("Show Sidebar");
    EXPECT_TRUE(notes.sidebarShown());
    // The divider was at 0, so showing the sidebar has to give it a usable width again, not just
    // make it visible at its old size.
    EXPECT_GE(notes.splitter()->sizes().value(0), 200);
    Q_EMIT view->aboutToShow();
    EXPECT_EQ(MainMenu::titleOf(view->actions().first()), "Hide Sidebar");
    Q_EMIT view->aboutToHide();
    // The key goes to the window itself, as no control in it has the focus. It hides the sidebar
    // and the next press shows it, so the same shortcut works both ways.
    QTest::keyClick(&notes, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(notes.sidebarShown());
    QTest::keyClick(&notes, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(notes.sidebarShown());
}

TEST_F(KeyEquivalentsTest, windowKeysActOnlyOnWindowsWithThoseButtons)
{
    struct Case {
        Qt::Key key;
        QByteArray command;
    };
    // Zoom has no key in the menu, so Key_unknown marks the entry that is tried as a command but
    // not typed.
    const Case commands[] = {{Qt::Key_W, "performClose"}, {Qt::Key_M, "performMiniaturize"}, {Qt::Key_unknown, "performZoom"}};

    // A frameless window (a sticky's, a pad's, a card) has none of them: the keys pass it by.
    QWidget desk(nullptr, Qt::Window | Qt::FramelessWindowHint);
    auto* text = new QTextEdit(&desk);
    desk.resize(200, 150);
    desk.show();
    desk.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
    for (const Case& c : commands) {
        // Two ways are tried: hasResponder() asks on behalf of a given widget, while
        // sendToResponder() is given no widget and must report that nothing took the command.
        EXPECT_FALSE(MainMenu::hasResponder(c.command, 0, text)) << c.command.constData();
        EXPECT_FALSE(MainMenu::sendToResponder(c.command)) << c.command.constData();
        if (c.key != Qt::Key_unknown)
            press(text, c.key, Qt::ControlModifier);
    }
    // By now the two keys have been typed as well, so the unchanged window covers both them and
    // the direct commands.
    EXPECT_TRUE(desk.isVisible());
    EXPECT_FALSE(desk.isMinimized());
    EXPECT_FALSE(desk.isMaximized());

    // A dialog can be closed but has no minimise or zoom button.
    QDialog dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(MainMenu::hasResponder("performClose", 0, &dialog));
    EXPECT_FALSE(MainMenu::hasResponder("performMiniaturize", 0, &dialog));
    EXPECT_FALSE(MainMenu::hasResponder("performZoom", 0, &dialog));
    EXPECT_TRUE(MainMenu::sendToResponder("performClose"));
    EXPECT_FALSE(dialog.isVisible());

    // An ordinary window has all three.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Zoom maximises the window. Minimising follows as the last step, since a minimised window is
    // no longer one to type into.
    EXPECT_TRUE(MainMenu::sendToResponder("performZoom"));
    EXPECT_TRUE(window.isMaximized());
    press(field, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(window.isMinimized());
}

} // namespace
