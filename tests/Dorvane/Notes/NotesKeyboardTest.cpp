#include "NotesWindowHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Notes/NoteListModel.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesSidebar.h"
#include "Notes/NotesWindow.h"
#include "Notes/SidebarModel.h"
#include "Store/Prefs.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QListView>

#include <gtest/gtest.h>

namespace {

// The notes window with a few notes and two tags, shown and active, light or dark.
class NotesKeyboardTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Calendar cal = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(cal)};
    NotesWindowHarness harness{folder.path()};

    void SetUp() override
    {
        harness.note("plans", "Work", TestTime::at(cal, 2026, 3, 11, 9), {paragraph("#alpha #beta")});
        harness.note("trips", "Inbox", TestTime::at(cal, 2026, 3, 10, 9));
        harness.controller.show();
        window().activateWindow();
        settle();
    }
    void TearDown() override { Theme::applyAppearance(Prefs::Appearance::system); }

    NotesWindow& window() { return *harness.controller.window(); }
    NotesSidebar& sidebar() { return *window().sidebar(); }
    NoteListView& list() { return *window().noteList(); }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QList<QAbstractButton*> chips()
    {
        QList<QAbstractButton*> out;
        for (QAbstractButton* chip : sidebar().tree()->viewport()->findChildren<QAbstractButton*>()) {
            if (chip->text().startsWith(u'#'))
                out << chip;
        }
        return out;
    }
    // The names of the Tab stops from `start` on, once round the window.
    QStringList tabStops(QWidget* start)
    {
        QStringList names;
        QWidget* at = start;
        do {
            names << (at->accessibleName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->accessibleName());
            at = at->nextInFocusChain();
            while (at != start && !((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(&window()) && at->isEnabled()))
                at = at->nextInFocusChain();
        } while (at != start && names.size() < 40);
        return names;
    }
};

TEST_F(NotesKeyboardTest, theFoldersPlusIsANamedButtonInItsHeading)
{
    QAbstractButton* add = sidebar().newFolderButton();
    ASSERT_TRUE(add);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(add);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "New Folder");
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(add->toolTip(), "New Folder (Ctrl+Alt+N)");
    EXPECT_TRUE(add->focusPolicy() & Qt::TabFocus);
    const QRect heading = sidebar().tree()->visualRect(sidebar().sidebarModel().headingIndex(QStringLiteral("Folders")));
    EXPECT_TRUE(heading.contains(add->geometry()));
    // The rows are made again whenever what they show changes; the button comes back with them.
    sidebar().sidebarModel().refresh();
    settle();
    ASSERT_TRUE(sidebar().newFolderButton());
    EXPECT_TRUE(sidebar().newFolderButton()->isVisible());
    sidebar().newFolderButton()->click();
    settle();
    EXPECT_EQ(harness.folders.renaming(), QString("New Folder"));
}

// Tab goes through the window in the order it shows, also after the sidebar made its rows again;
// one Tab from the sidebar's list reaches the named "+", not a tag, and Space there makes a folder.
TEST_F(NotesKeyboardTest, tabGoesThroughTheWindowInTheOrderItShows)
{
    const QStringList expected{"Sidebar", "New Folder", "#alpha", "#beta", "New note (Ctrl+N)", "Search", "Notes"};
    for (int round = 0; round < 2; ++round) {
        const QStringList stops = tabStops(sidebar().tree());
        EXPECT_EQ(stops.mid(0, expected.size()), expected) << round;
        // A note changed: the sidebar's rows are made again.
        harness.note("more", "Work", Clock::now(), {paragraph("#alpha")});
        settle();
    }
    sidebar().tree()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(sidebar().tree(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sidebar().newFolderButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(harness.ui.filter(), NotesFilter::all());
    EXPECT_EQ(harness.folders.renaming(), QString("New Folder"));
}

// In the search field Down moves into the results, on the first note found, and Escape clears
// the query, as in any search field.
TEST_F(NotesKeyboardTest, downInTheSearchMovesIntoTheResultsAndEscapeClearsIt)
{
    QLineEdit* search = list().searchField();
    search->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClicks(search, QStringLiteral("pl"));
    settle();
    ASSERT_EQ(harness.ui.search(), "pl");
    QTest::keyClick(search, Qt::Key_Escape);
    settle();
    EXPECT_EQ(harness.ui.search(), "");
    EXPECT_EQ(search->text(), "");
    EXPECT_TRUE(search->hasFocus());

    QTest::keyClicks(search, QStringLiteral("tri"));
    settle();
    QTest::keyClick(search, Qt::Key_Down);
    settle();
    ASSERT_TRUE(list().list()->hasFocus());
    ASSERT_TRUE(harness.model.selectedNote());
    EXPECT_EQ(harness.model.note(harness.model.selectedNote())->title(), "trips");
    EXPECT_EQ(list().list()->currentIndex().data(NoteListModel::NoteIdRole).toUuid(), *harness.model.selectedNote());
    // The row shows the keyboard's mark.
    const QColor accent = Theme::accent().resolve(Theme::appearanceOf(list().list()));
    const QRect row = list().list()->visualRect(list().list()->currentIndex());
    EXPECT_GT(pixelsNear(list().list()->viewport()->grab().toImage(), row, accent), 20);
}

// Letters pick a sidebar row by its first letters where the user put the keyboard (Tab), not where
// it fell when the control that had it went away.
TEST_F(NotesKeyboardTest, theSidebarTakesLettersOnlyWhereTheUserPutTheKeyboard)
{
    auto* field = new QLineEdit(&window());
    field->show();
    field->setFocus(Qt::MouseFocusReason);
    settle();
    ASSERT_TRUE(field->hasFocus());
    field->hide();
    settle();
    ASSERT_TRUE(sidebar().tree()->hasFocus());
    QTest::keyClicks(sidebar().tree(), QStringLiteral("Wo"));
    settle();
    EXPECT_EQ(harness.ui.filter(), NotesFilter::all());

    list().searchField()->setFocus(Qt::MouseFocusReason);
    settle();
    QTest::keyClick(list().searchField(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    ASSERT_TRUE(sidebar().tree()->hasFocus());
    QTest::keyClicks(sidebar().tree(), QStringLiteral("Wo"));
    settle();
    EXPECT_EQ(harness.ui.filter(), NotesFilter::space(QStringLiteral("Work")));
    delete field;
}

// Every control that takes the keyboard shows where it is, in the accent colour, light and dark.
TEST_F(NotesKeyboardTest, everyFocusedControlShowsAMarkLightAndDark)
{
    harness.ui.setSearch(QStringLiteral("p"));
    settle();
    struct Control {
        const char* name;
        std::function<QWidget*()> widget;
        // The part of the widget the mark is drawn in; the whole widget when empty.
        std::function<QRect()> area;
    };
    const QList<Control> controls{
        {"sidebar row", [&] { return sidebar().tree(); },
            [&] { return sidebar().tree()->visualRect(sidebar().tree()->currentIndex()); }},
        {"new folder", [&] { return sidebar().newFolderButton(); }, {}},
        {"tag chip", [&] { return static_cast<QWidget*>(chips().value(0)); }, {}},
        {"new note", [&] { return static_cast<QWidget*>(list().findChild<QAbstractButton*>()); }, {}},
        {"search field", [&] { return static_cast<QWidget*>(list().searchField()); },
            [&] { return QRect(-list().searchField()->pos(), list().searchField()->parentWidget()->size()); }},
        {"clear search", [&] {
             for (QAbstractButton* button : list().findChildren<QAbstractButton*>()) {
                 if (button->accessibleName() == QLatin1String("Clear search"))
                     return static_cast<QWidget*>(button);
             }
             return static_cast<QWidget*>(nullptr);
         }, {}},
        {"note row", [&] { return list().list(); }, [&] { return list().list()->visualRect(list().list()->currentIndex()); }},
    };
    for (const auto& [appearance, look] : {std::pair{Prefs::Appearance::light, Theme::Appearance::light},
             std::pair{Prefs::Appearance::dark, Theme::Appearance::dark}}) {
        Theme::applyAppearance(appearance);
        settle();
        const QColor accent = Theme::accent().resolve(look);
        const char* suffix = look == Theme::Appearance::light ? "light" : "dark";
        for (const Control& control : controls) {
            QWidget* widget = control.widget();
            ASSERT_TRUE(widget) << control.name;
            // Reached as a keyboard user does: Tab from the stop before it.
            QWidget* previous = widget->previousInFocusChain();
            while (!((previous->focusPolicy() & Qt::TabFocus) && previous->isVisibleTo(&window()) && previous->isEnabled()))
                previous = previous->previousInFocusChain();
            previous->setFocus(Qt::MouseFocusReason);
            settle();
            const QRect area = control.area ? control.area() : widget->rect();
            // Grab the widget's parent so that a mark drawn by the row around a field shows too.
            QWidget* host = widget->parentWidget() ? widget->parentWidget() : widget;
            const QRect inHost = area.translated(widget->mapTo(host, QPoint())).adjusted(-2, -2, 2, 2);
            const int before = pixelsNear(host->grab().toImage(), inHost, accent);
            QTest::keyClick(previous, Qt::Key_Tab);
            settle();
            ASSERT_TRUE(widget->hasFocus()) << control.name;
            const QPixmap grab = host->grab();
            saveGrab(grab, QStringLiteral("notes-focus-%1-%2").arg(QString::fromLatin1(control.name).replace(u' ', u'-'), QLatin1String(suffix)));
            const QImage after = grab.toImage();
            EXPECT_GT(pixelsNear(after, inHost, accent), before + 20) << control.name << " " << suffix;
        }
        saveGrab(window().grab(), QStringLiteral("notes-focus-%1").arg(QLatin1String(suffix)));
    }
}

} // namespace
