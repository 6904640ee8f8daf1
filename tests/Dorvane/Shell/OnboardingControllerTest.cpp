/*
 * Drives the onboarding controller against a test model and fake shell services, checking when the
 * "Get started" checklist is made and how the shortcuts card is placed, filled, closed and brought
 * back. The first test goes through a whole app launch; the others ask the controller for the card
 * directly. The model's prefs carry state between steps: closing the card or flipping the settings
 * switch writes showHints. Tests that depend on drawn or queued work call settle() before they
 * look at the result.
 */
#include "FakeShellServices.h"
#include "FakeStickyServices.h"
#include "Model/StickyOps.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Settings/GeneralSettings.h"
#include "Settings/SettingsForm.h"
#include "Shell/AppDelegate.h"
#include "Shell/LaunchOptions.h"
#include "Shell/OnboardingController.h"
#include "Store/Clock.h"
#include "Store/HotKeyName.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Member order matters: the controller holds pointers into fakes and a callback on helpShown, so
// it is declared after both and destroyed before them.
class OnboardingControllerTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Declared ahead of the harness, so the fixed time exists before the model is built and until
    // after it is gone.
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    StickyHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    ShellFakes fakes;
    int helpShown = 0;
    OnboardingController controller{model, OnboardingController::Services{
        &fakes.screens, &fakes.hotKeys, [this] { ++helpShown; }, [] { return QRectF(0, 0, 1440, 900); }}};

    OnboardingControllerTest()
    {
        fakes.wireRouter(model);
        model.setOnboarding(&controller.checklist());
    }
    // The model outlives the controller and the fakes, as harness is declared before them, so its
    // links to them are cut here while they still exist.
    ~OnboardingControllerTest() override
    {
        model.setOnboarding(nullptr);
        ShellFakes::unwireRouter(model);
        model.setDesk(nullptr);
    }

    // Each call makes a new AppDelegate over the same model and controller, so a second call
    // stands for a later start with the first one's data kept.
    void launch()
    {
        LaunchServices services = fakes.services();
        services.onboarding = &controller;
        AppDelegate delegate(LaunchOptions::parse({QStringLiteral("dorvane")}), services);
        delegate.willFinishLaunching();
        delegate.launch();
        settle();
        // The delegate ends with this function but the model goes on, so the desk is cleared while
        // the delegate is still alive.
        model.setDesk(nullptr);
    }
    // Several passes, because handling one event can queue another that a single pass may leave
    // behind.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    qsizetype checklists() const
    {
        return std::count_if(model.stickies().cbegin(), model.stickies().cend(),
                             [](const Sticky* s) { return s->listTitle() == QStringLiteral("Get started"); });
    }
};

TEST_F(OnboardingControllerTest, onlyTheFirstStartMakesTheChecklistEvenWhenItWasDeleted)
{
    launch();
    ASSERT_EQ(checklists(), 1);
    ASSERT_TRUE(controller.card() && controller.card()->isVisible());
    for (Sticky* sticky : model.stickies()) {
        if (sticky->listTitle() == QStringLiteral("Get started"))
            model.stickyOps().deleteSticky(*sticky, false);
    }
    // Two more starts, so that neither the next one nor the one after it makes the deleted
    // checklist again.
    launch();
    launch();
    EXPECT_EQ(checklists(), 0);
    EXPECT_TRUE(controller.card()->isVisible());
}

TEST_F(OnboardingControllerTest, theCardSitsBelowTheChecklistAndGrowsDownFromItsTop)
{
    controller.showShortcutsCard();
    settle();
    FloatingPanel* card = controller.card();
    ASSERT_NE(card, nullptr);
    const QRect frame = card->contentFrame();
    // The visible frame's top is 25 below the screen's top (stored 875 of 900).
    EXPECT_EQ(frame.topLeft(), QPoint(1440 - 320, 25 + 300));
    // From its left edge at 1120 the card reaches 1388, which leaves 52 to the right edge of the
    // 1440 wide screen.
    EXPECT_EQ(frame.width(), 268);
    // As tall as its rows: a title wraps where a key and where it acts leave it too little room.
    EXPECT_LT(frame.height(), 360);
    EXPECT_GT(frame.height(), 200);
    // Showing it again must reuse the panel, not stack a second one on the first.
    controller.showShortcutsCard();
    EXPECT_EQ(controller.card(), card);
}

// A fresh profile records no hot keys: the keys the card teaches then are the app's own, which act
// only in Dorvane, and the card says so; a recorded hot key acts from anywhere and is shown bare.
TEST_F(OnboardingControllerTest, rowsShowTheFirstAssignedKeyOrWhereToSetOne)
{
    fakes.hotKeys.setShortcut(HotKeyName::palette, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_P)));
    // Only set2 is given a key, and that is enough to fill the "Desktop sets" row; the expected
    // text is asked of the same fake, so it doesn't depend on how keys are spelled.
    fakes.hotKeys.setShortcut(QStringLiteral("set2"), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_2)));
    controller.showShortcutsCard();
    const QList<std::pair<QString, QString>> expected = {
        {"Quick capture", "or Q on a sticky"},
        {"Command palette", "Ctrl+K in Dorvane"},
        {"Act on an alert from the keyboard", "set in Settings"},
        {"New sticky", "Ctrl+Shift+N in Dorvane"},
        {"Paste clipboard as sticky", "set in Settings"},
        {"Hide / show all stickies", "Ctrl+Alt+H in Dorvane"},
        {"Presentation Mode", "set in Settings"},
        {"Desktop sets", fakes.hotKeys.displayText(QStringLiteral("set2"))},
        {"Slash menu in a note", "/"},
    };
    // Comparing whole lists checks the order and number of the rows as well as their text.
    EXPECT_EQ(controller.cardView()->shownRows(), expected);
    controller.cardView()->helpButton()->click();
    EXPECT_EQ(helpShown, 1);
}

TEST_F(OnboardingControllerTest, closingTheCardTurnsTheSettingOffAndTheSwitchBringsItBack)
{
    GeneralSettings::Services services;
    services.showShortcutsCard = [this] { controller.showShortcutsCard(); };
    services.hideShortcutsCard = [this] { controller.hideShortcutsCard(); };
    // The pane's switch reaches the card only through these two callbacks, so both ends act on the
    // one controller.
    GeneralSettings pane(model, services);
    QAbstractButton* hints = nullptr;
    for (QAbstractButton* button : pane.findChildren<SettingsSwitch*>()) {
        if (button->accessibleName() == QStringLiteral("Shortcuts card on the desktop"))
            hints = button;
    }
    ASSERT_NE(hints, nullptr);

    controller.showShortcutsCard();
    FloatingPanel* card = controller.card();
    controller.cardView()->closeButton()->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(model.prefs().boolValue(QStringLiteral("showHints")));
    // The pane was built while the setting had not yet been turned off, so the switch has to show
    // the new value once the pane appears.
    pane.show();
    EXPECT_FALSE(hints->isChecked());

    hints->click();
    EXPECT_TRUE(model.prefs().boolValue(QStringLiteral("showHints")));
    // Closing only hid the panel: the pointer taken before the close is still the controller's
    // card.
    EXPECT_EQ(controller.card(), card);
    EXPECT_TRUE(card->isVisible());
    hints->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(model.prefs().boolValue(QStringLiteral("showHints")));
}

TEST_F(OnboardingControllerTest, theCloseButtonShowsItsTipThoughTheCardIsNotActive)
{
    controller.showShortcutsCard();
    settle();
    FloatingPanel* card = controller.card();
    ASSERT_TRUE(card && card->isVisible());
    // Another window has the focus, as it does while the card sits on the desktop.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    // Qt by default shows tooltips only in the active window, so with an active card this test
    // would pass without proving anything.
    ASSERT_FALSE(card->isActiveWindow());
    QAbstractButton* close = controller.cardView()->closeButton();
    QTest::mouseMove(close, close->rect().center());
    // The tip comes up after a delay, so it is polled for; the 30 seconds are only an upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("Hide — Help › Shortcuts & Shorthand has them all");
    }, 30000));
    // The tooltip is shared by the whole application and could otherwise stay up into the next
    // test.
    QToolTip::hideText();
}

TEST_F(OnboardingControllerTest, grabsInLightAndDark)
{
    fakes.hotKeys.setShortcut(HotKeyName::capture, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)));
    controller.showShortcutsCard();
    settle();
    for (const auto& [appearance, name] : {std::pair{Prefs::Appearance::light, "shortcuts-card-light"},
                                           std::pair{Prefs::Appearance::dark, "shortcuts-card-dark"}}) {
        Theme::applyAppearance(appearance);
        settle();
        const QString path = saveGrab(controller.card()->grab(), QString::fromLatin1(name));
        // Loading the file back shows that a readable picture was saved; its content is not
        // compared.
        EXPECT_FALSE(QImage(path).isNull());
    }
    // The appearance applies to the whole application, so it is put back for the tests that
    // follow.
    Theme::applyAppearance(Prefs::Appearance::system);
}

} // namespace
