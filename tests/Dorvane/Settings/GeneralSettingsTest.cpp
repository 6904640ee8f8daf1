/*
 * Checks the general settings pane and, in a bare window of its own, the focus mark of
 * SettingsSwitch. The services that carry a change out of the pane append a short text to one
 * list, calls, so a test can compare which parts were told and in what order. make() builds and
 * shows the pane from the current prefs and login item, so a test prepares the login item before
 * calling it. The notes window flag is read through a lambda and can be flipped at any time
 * afterwards.
 */
#include "FakeLoginItem.h"
#include "FakeStickyServices.h"
#include "PixelCount.h"
#include "Model/StickyOps.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Settings/GeneralSettings.h"
#include "Settings/SettingsForm.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"
#include "UI/ThemedLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class GeneralSettingsTest : public ::testing::Test {
protected:
    void make()
    {
        GeneralSettings::Services services;
        services.loginItem = &login;
        services.notesWindowVisible = [this] { return notesWindowOpen; };
        // A bool is formatted as a number here, which gives "dock 0" or "dock 1".
        services.setShowInDock = [this](bool show) { calls << QStringLiteral("dock %1").arg(show); };
        // Records the pref as it stands at the moment of the call, so "appearance dark" also
        // proves that the choice was stored before the service ran.
        services.applyAppearance = [this] { calls << QStringLiteral("appearance ") + prefs().stringValue("appearance"); };
        services.tickAlerts = [this] { calls << QStringLiteral("tick"); };
        services.refreshWidgets = [this] { calls << QStringLiteral("widgets"); };
        services.showShortcutsCard = [this] { calls << QStringLiteral("show card"); };
        services.hideShortcutsCard = [this] { calls << QStringLiteral("hide card"); };
        pane = std::make_unique<GeneralSettings>(harness.model, services);
        pane->resize(600, 460);
        pane->show();
    }
    Prefs& prefs() { return harness.model.prefs(); }
    // The switch of the row titled `title`.
    QAbstractButton* toggle(const QString& title)
    {
        for (QAbstractButton* button : pane->findChildren<SettingsSwitch*>()) {
            if (button->accessibleName() == title)
                return button;
        }
        ADD_FAILURE() << "no switch " << title.toStdString();
        return nullptr;
    }
    // Matches the accessible name, since the pane has several combo boxes and their current texts
    // change.
    QComboBox* picker(const QString& title)
    {
        for (QComboBox* box : pane->findChildren<QComboBox*>()) {
            if (box->accessibleName() == title)
                return box;
        }
        ADD_FAILURE() << "no picker " << title.toStdString();
        return nullptr;
    }
    QLabel* loginError() { return pane->findChild<QLabel*>(QStringLiteral("loginError")); }

    QTemporaryDir folder;
    // Comes before the clock and the harness because both are built from it.
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    FakeLoginItem login;
    bool notesWindowOpen = false;
    QStringList calls;
    // Declared last so that it is destroyed before the login item, the call list and the model its
    // services use.
    std::unique_ptr<GeneralSettings> pane;
};

TEST_F(GeneralSettingsTest, showingThePaneReadsTheSettingsAndRunsNoChangeHandler)
{
    make();
    // Setting switches and pickers to their stored values must stay silent; a handler that ran
    // here would have left an entry such as "tick".
    EXPECT_TRUE(calls.isEmpty()) << calls.join(", ").toStdString();
    EXPECT_FALSE(toggle("Show in task bar")->isChecked());
    EXPECT_TRUE(toggle("Show next reminder in the tray")->isChecked());
    EXPECT_TRUE(toggle("Today & Resurfaced widgets on the desktop")->isChecked());
    EXPECT_TRUE(toggle("Shortcuts card on the desktop")->isChecked());
    EXPECT_EQ(picker("Appearance")->currentText(), "System");
    EXPECT_EQ(picker("New sticky colour")->currentText(), "Lemon");
    EXPECT_EQ(picker("New stickies")->currentText(), "Float above windows");
    QStringList colours;
    for (int i = 0; i < picker("New sticky colour")->count(); ++i)
        colours << picker("New sticky colour")->itemText(i);
    EXPECT_EQ(colours, QStringList({"Lemon", "Peach", "Mint", "Sky", "Lilac", "Graphite"}));
    QStringList texts;
    for (QLabel* label : pane->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Everything is stored on this computer only."));
    EXPECT_FALSE(loginError()->isVisible());
}

TEST_F(GeneralSettingsTest, aRefusedLoginChangeShowsTheErrorAndTheRealStateWithoutTryingAgain)
{
    struct Case {
        LoginItem::Status before;
        bool turnOn;
    };
    // Both directions are refused: registering from the off state, and unregistering from the on
    // state.
    for (const Case& c : {Case{LoginItem::Status::notRegistered, true}, Case{LoginItem::Status::enabled, false}}) {
        // Assigned in place because the services point to this member. It also returns the call
        // counters to their starting values, so the second case does not count the calls of the
        // first.
        login = FakeLoginItem();
        login.current = c.before;
        login.refusal = QStringLiteral("The autostart folder is read-only.");
        make();
        QAbstractButton* toggleLogin = toggle("Open Dorvane when you log in");
        EXPECT_EQ(toggleLogin->isChecked(), c.before == LoginItem::Status::enabled);
        toggleLogin->click();
        // The click moved the switch to the wanted state and the refusal moved it back: off, on,
        // off in the first case.
        EXPECT_EQ(toggleLogin->isChecked(), c.before == LoginItem::Status::enabled);
        EXPECT_TRUE(loginError()->isVisible());
        EXPECT_EQ(loginError()->text(), "The autostart folder is read-only.");
        // One attempt, and no change back that would replace the error.
        EXPECT_EQ(login.registerCalls, c.turnOn ? 1 : 0);
        EXPECT_EQ(login.unregisterCalls, c.turnOn ? 0 : 1);

        // A later change that works removes the text.
        login.refusal.reset();
        // The switch is back at its first state, so the same click asks for the same change again.
        toggleLogin->click();
        EXPECT_EQ(toggleLogin->isChecked(), c.turnOn);
        EXPECT_EQ(login.current == LoginItem::Status::enabled, c.turnOn);
        EXPECT_FALSE(loginError()->isVisible());
        // This is the pane's own error value; the fixture's loginError() above is the label that
        // displays it.
        EXPECT_EQ(pane->loginError(), std::nullopt);
    }
}

TEST_F(GeneralSettingsTest, theLoginItemIsAskedOnceForTheToggleAndTheErrorOutlivesAReopening)
{
    login.current = LoginItem::Status::enabled;
    make();
    EXPECT_TRUE(pane->loginItem());
    login.refusal = QStringLiteral("No.");
    toggle("Open Dorvane when you log in")->click();
    login.current = LoginItem::Status::notRegistered; // changed behind the app's back
    pane->hide();
    pane->show();
    // The fake now says notRegistered, yet the pane still holds the true it read at the start: a
    // reopening does not ask the login item again.
    EXPECT_TRUE(pane->loginItem());
    EXPECT_TRUE(loginError()->isVisible());
}

TEST_F(GeneralSettingsTest, eachChangeIsStoredAndReachesThePartThatShowsIt)
{
    make();
    toggle("Show next reminder in the tray")->click();
    toggle("Today & Resurfaced widgets on the desktop")->click();
    // Index 2 is the dark entry, as the recorded call and the stored pref show.
    picker("Appearance")->setCurrentIndex(2);
    toggle("Shortcuts card on the desktop")->click();
    // The card starts switched on, so the first click hides it and this one shows it again, which
    // leaves showHints true.
    toggle("Shortcuts card on the desktop")->click();
    EXPECT_EQ(calls, QStringList({"tick", "widgets", "appearance dark", "hide card", "show card"}));
    EXPECT_FALSE(prefs().boolValue("menuBarText"));
    EXPECT_FALSE(prefs().boolValue("showWidgets"));
    EXPECT_EQ(prefs().stringValue("appearance"), "dark");
    EXPECT_TRUE(prefs().boolValue("showHints"));
}

TEST_F(GeneralSettingsTest, theTaskBarSettingWaitsWhileTheNotesWindowIsOpen)
{
    make();
    notesWindowOpen = true;
    toggle("Show in task bar")->click();
    // While the notes window is open the choice is stored but not applied, so no dock call is
    // made.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(prefs().boolValue("showInDock"));
    notesWindowOpen = false;
    // The pref is already true from the click above, so with the window closed this click turns it
    // off ("dock 0") and the next one on ("dock 1").
    toggle("Show in task bar")->click();
    toggle("Show in task bar")->click();
    EXPECT_EQ(calls, QStringList({"dock 0", "dock 1"}));
}

TEST_F(GeneralSettingsTest, aNewStickyTakesTheChosenColourAndLevelAndOldOnesKeepTheirs)
{
    make();
    // Added before the pickers change, to prove that a sticky takes its colour and level when it
    // is created and does not follow the prefs later.
    Sticky* before = harness.model.stickyOps().addSticky(StickyOps::NewSticky{});
    picker("New sticky colour")->setCurrentIndex(picker("New sticky colour")->findText("Mint"));
    picker("New stickies")->setCurrentIndex(picker("New stickies")->findText("Stay on the desktop"));
    Sticky* after = harness.model.stickyOps().addSticky(StickyOps::NewSticky{});
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->color(), PaperColor::mint);
    EXPECT_FALSE(after->isFloat());
    EXPECT_EQ(before->color(), PaperColor::lemon);
    EXPECT_TRUE(before->isFloat());
}

TEST_F(GeneralSettingsTest, looksRightInLightAndDark)
{
    login.current = LoginItem::Status::enabled;
    // A refused removal brings up the error label, so both pictures include it.
    login.refusal = QStringLiteral("Couldn’t remove the autostart entry: permission denied.");
    make();
    toggle("Open Dorvane when you log in")->click();
    for (const bool dark : {false, true}) {
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        QCoreApplication::processEvents();
        const QImage image = pane->grab().toImage();
        saveGrab(QPixmap::fromImage(image), dark ? "settings-general-dark" : "settings-general-light");
        // Confirms that the appearance reached the pane itself, since saving a picture alone
        // checks nothing.
        EXPECT_EQ(Theme::isDarkPalette(pane->palette()), dark);
    }
    // The appearance applies to the whole application, so later tests would inherit dark without
    // this.
    Theme::applyAppearance(Prefs::Appearance::light);
}

} // namespace

namespace {

// A focused switch shows its mark whether it is on (accent track) or off, light and dark: a white
// ring inside the track that the unfocused switch does not have.
TEST(SettingsSwitchTest, focusMarkShowsOnAndOff)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Gives the focus another place to go, so the switch can be grabbed without it.
    auto* other = new QLineEdit(&window);
    auto* toggle = new SettingsSwitch(&window);
    layout->addWidget(other);
    layout->addWidget(toggle);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only in the active window, so hasFocus() below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool dark : {false, true}) {
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        for (const bool on : {false, true}) {
            // Set before both grabs, so that focus is the only difference between the two images
            // of a pass.
            toggle->setChecked(on);
            other->setFocus();
            QCoreApplication::processEvents();
            const QImage plain = toggle->grab().toImage();
            toggle->setFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(toggle->hasFocus());
            const QImage focused = toggle->grab().toImage();
            saveGrab(QPixmap::fromImage(focused), dark ? (on ? "switch-focus-on-dark" : "switch-focus-off-dark")
                                                       : (on ? "switch-focus-on-light" : "switch-focus-off-light"));
            // Leaves out two pixels on each side, so a mark drawn only along the outer edge does
            // not count.
            const QRect inside = plain.rect().adjusted(2, 2, -2, -2);
            // Subtracting the unfocused count removes the white that the switch has anyway. With
            // 190 matching pixels focused and 150 unfocused, 40 were added, which passes the
            // minimum of 30.
            const int added = pixelsNear(focused, inside, Qt::white, 30) - pixelsNear(plain, inside, Qt::white, 30);
            EXPECT_GE(added, 30) << (dark ? "dark " : "light ") << (on ? "on" : "off");
        }
    }
    Theme::applyAppearance(Prefs::Appearance::light);
}

} // namespace
