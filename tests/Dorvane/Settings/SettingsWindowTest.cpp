/*
 * Opens the settings window through its opener and checks the tab it shows, how Escape closes it,
 * that its size is fixed and where it appears in a later run. The opener makes the window on the
 * first open and brings the same one back after it was closed, on the tab last shown unless
 * another is asked for. A second opener over the same harness plays the next run: the window's
 * position carries over to it, the tab does not.
 */
#include "FakeAppCatalogue.h"
#include "FakeHotKeys.h"
#include "FakeStickyServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Settings/PresentationSettingsPane.h"
#include "Settings/SetSettingsPane.h"
#include "Settings/SettingsWindow.h"
#include "Settings/ShortcutRecorder.h"
#include "Store/Clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    // Hands out pointers to the fixture's own members, so an opener made from the result must not
    // outlive the test. No hot key service is filled in; the test that records a shortcut adds its
    // own.
    SettingsWindow::Services services()
    {
        SettingsWindow::Services made;
        made.model = &harness.model;
        made.settings = &harness.model.prefs().settings();
        // A fixed locale keeps the alerts pane from depending on the language of the machine.
        made.alerts.locale = QLocale(QStringLiteral("en_US"));
        made.appCatalogue = &apps;
        return made;
    }

    // The order of these members matters: the clock and the harness are built from the calendar,
    // and the harness works in the folder, which has to outlast it.
    FakeAppCatalogue apps;
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
};

TEST_F(SettingsWindowTest, opensOnGeneralThenOnTheTabLastShownInTheSameWindow)
{
    SettingsWindowOpener opener(services());
    // Making the opener makes no window; that waits for the first open().
    EXPECT_EQ(opener.window(), nullptr);
    opener.open(std::nullopt);
    SettingsWindow* window = opener.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "General");
    EXPECT_EQ(window->currentTab(), SettingsOpener::Tab::general);

    // The user picks Alerts, closes the window and opens it from the menu.
    window->tabButton(SettingsOpener::Tab::alerts)->click();
    // The click has to reach the opener's state as well as the window, since the state is what the
    // opener reports about the current tab.
    EXPECT_EQ(opener.state().tab(), SettingsOpener::Tab::alerts);
    EXPECT_EQ(window->windowTitle(), "Alerts");
    // Closing hides the window without destroying it, so the pointer stays good and the next
    // open() shows the same object.
    window->close();
    EXPECT_FALSE(window->isVisible());
    opener.open(std::nullopt);
    EXPECT_EQ(opener.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTab(), SettingsOpener::Tab::alerts);
    EXPECT_TRUE(window->pane(SettingsOpener::Tab::alerts)->isVisible());

    // Opening on Sets while it shows another tab switches the item, the pane and the title.
    opener.open(SettingsOpener::Tab::sets);
    EXPECT_EQ(window->windowTitle(), "Sets");
    EXPECT_TRUE(window->tabButton(SettingsOpener::Tab::sets)->isChecked());
    EXPECT_FALSE(window->tabButton(SettingsOpener::Tab::alerts)->isChecked());
    EXPECT_EQ(opener.state().tab(), SettingsOpener::Tab::sets);
}

// Escape closes the window from any control, as in the desktop's settings windows; a shortcut being
// recorded takes its Escape for itself.
TEST_F(SettingsWindowTest, escapeClosesTheWindowUnlessAShortcutIsBeingRecorded)
{
    SettingsWindowOpener opener(services());
    opener.open(SettingsOpener::Tab::general);
    SettingsWindow* window = opener.window();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Tab to a control of the pane, as the keyboard would.
    QTest::keyClick(window, Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // If the focus had not landed inside this window, the Escape below would go elsewhere and its
    // check would prove nothing.
    ASSERT_TRUE(focus && window->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    // Changes nothing if the check above held; if it failed, this keeps the first window from
    // competing with the second for activation.
    window->close();
    // Declared before the opener that gets its address, so it is destroyed after it.
    FakeHotKeys hotKeys;
    SettingsWindow::Services withKeys = services();
    withKeys.hotKeys = &hotKeys;
    SettingsWindowOpener recording(withKeys);
    recording.open(SettingsOpener::Tab::shortcuts);
    window = recording.window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* recorder = window->pane(SettingsOpener::Tab::shortcuts)->findChild<ShortcutRecorder*>();
    ASSERT_TRUE(recorder);
    recorder->setFocus(Qt::TabFocusReason);
    recorder->startRecording();
    // The first Escape is used up by the recording. The second, sent to the same box with nothing
    // being recorded, goes on to close the window.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "the recorder's Escape cancels the recording only";
    EXPECT_FALSE(recorder->recording());
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SettingsWindowTest, tabsAreInOrderWithTheirTitlesAndOnlyExactNamesOpenOne)
{
    QStringList titles;
    for (SettingsOpener::Tab tab : SettingsOpener::allTabs)
        titles << SettingsWindow::title(tab);
    EXPECT_EQ(titles, QStringList({"General", "Shortcuts", "Alerts", "Sets", "Presentation"}));
    EXPECT_EQ(SettingsOpener::tabFromRaw(u"alerts"), SettingsOpener::Tab::alerts);
    // Raw names are matched to the letter: "alerts" opens a tab, while "Alerts", which is the
    // title of that tab, is refused.
    for (const char* refused : {"Alerts", "settings", ""})
        EXPECT_EQ(SettingsOpener::tabFromRaw(QString::fromLatin1(refused)), std::nullopt) << refused;

    // An equal write tells nobody.
    SettingsTabState state;
    int changes = 0;
    QObject::connect(&state, &SettingsTabState::tabChanged, [&] { ++changes; });
    // The state starts on General, so of these three writes the first repeats the start value, the
    // second changes it and the third repeats the second: one signal.
    state.setTab(SettingsOpener::Tab::general);
    state.setTab(SettingsOpener::Tab::shortcuts);
    state.setTab(SettingsOpener::Tab::shortcuts);
    EXPECT_EQ(changes, 1);
}

TEST_F(SettingsWindowTest, everyPaneIsTheSameFixedSizeAndTheWindowCannotBeResized)
{
    SettingsWindowOpener opener(services());
    opener.open(std::nullopt);
    SettingsWindow* window = opener.window();
    const QSize size = window->size();
    // Equal minimum and maximum sizes are what stops the user from resizing a window in Qt.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    for (SettingsOpener::Tab tab : SettingsOpener::allTabs) {
        opener.open(tab);
        EXPECT_EQ(window->pane(tab)->size(), QSize(600, 460)) << SettingsOpener::rawValue(tab).toStdString();
        EXPECT_EQ(window->size(), size);
    }
    // qobject_cast gives null for another class, so this also proves that the tab holds the real
    // pane and not just a widget of the right size.
    EXPECT_NE(qobject_cast<SetSettingsPane*>(window->pane(SettingsOpener::Tab::sets)), nullptr);
    EXPECT_NE(qobject_cast<PresentationSettingsPane*>(window->pane(SettingsOpener::Tab::presentation)), nullptr);
}

TEST_F(SettingsWindowTest, aWindowMovedByTheUserComesBackThereInTheNextRun)
{
    QPoint moved;
    {
        // The inner block is the first run. The opener is destroyed at its end, so the position
        // must have been kept outside it by then.
        SettingsWindowOpener opener(services());
        opener.open(std::nullopt);
        // The target is relative to the first placement, 37 pixels to the left and 21 down, so the
        // test does not depend on where a window appears by default.
        moved = opener.window()->pos() + QPoint(-37, 21);
        opener.window()->move(moved);
        // Gives the move event the chance to be handled before the opener goes away.
        QCoreApplication::processEvents();
    }
    SettingsWindowOpener next(services());
    next.open(std::nullopt);
    EXPECT_EQ(next.window()->pos(), moved);
    // A new run starts on General whatever the last one showed.
    EXPECT_EQ(next.window()->currentTab(), SettingsOpener::Tab::general);
}

} // namespace

namespace {

TEST_F(SettingsWindowTest, looksRightInLightAndDark)
{
    SettingsWindowOpener opener(services());
    opener.open(SettingsOpener::Tab::alerts);
    for (const bool dark : {false, true}) {
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        // Lets pending style and palette changes reach the window before its picture is taken.
        QCoreApplication::processEvents();
        saveGrab(opener.window()->grab(), dark ? "settings-window-dark" : "settings-window-light");
    }
    // The appearance holds for the whole application, so it must not stay dark for later tests.
    Theme::applyAppearance(Prefs::Appearance::light);
}

} // namespace
