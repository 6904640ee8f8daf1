// The settings, help and About windows and the delete confirmation on a real X server with
// openbox, with and without a compositor: opened over a floating sticky, each comes up above it
// with the keyboard. The program runs on a private X server of its own (never the user's desktop).

#include "Desk/StickyPanel.h"
#include "FakeAppCatalogue.h"
#include "RealDeskTest.h"
#include "Settings/SettingsWindow.h"
#include "Shell/AboutPanel.h"
#include "Shell/ConfirmDeletePanel.h"
#include "Shell/HelpWindow.h"
#include "Store/Prefs.h"
#include "WidgetTestApp.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

using RealDesk::hex;
using RealDesk::output;
using RealDesk::stackedAbove;

constexpr int waitMs = 30000;
const char* const rerunMarker = "DORVANE_FRONT_WINDOWS_UNDER_XVFB";

// The window's native window as it is now: Qt may replace it while showing the window.
WId nativeId(const QWidget& window)
{
    return window.windowHandle() ? window.windowHandle()->winId() : window.winId();
}

bool floats(WId window)
{
    return output("xprop", {"-id", hex(window), "_NET_WM_STATE"}).contains("_NET_WM_STATE_ABOVE");
}

// Sees a mouse press on any widget of the top-level window `window`.
class PressWatch : public QObject {
public:
    explicit PressWatch(WId window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && nativeId(*widget->window()) == m_window)
                seen = true;
        }
        return false;
    }
    bool seen = false;

private:
    WId m_window;
};

class FrontWindowsTest : public CompositingRealDeskTest {
protected:
    // A floating sticky over the middle of the screen, where the windows open, active as after a
    // click on it.
    WId activeStickyOverTheMiddle()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QSize size(std::min(760, screen.width() - 80), std::min(600, screen.height() - 80));
        Sticky* cover = addSticky(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size),
            PaperColor::lemon, QStringLiteral("Over the middle"));
        desk->syncPanels(false);
        StickyPanel* panel = desk->stickyPanels().value(cover->uuid());
        if (!panel || !QTest::qWaitFor([&] { return RealDesk::viewable(hex(panel->winId())); }, waitMs))
            return 0;
        // Inside its paper, away from the windows that open in the middle.
        stickyPoint = panel->contentFrame().topLeft() + QPoint(30, 70);
        const WId id = panel->winId();
        if (!clickSticky(id))
            return 0;
        return id;
    }
    // A click on the sticky, which takes the keyboard.
    bool clickSticky(WId sticky)
    {
        // A user's click comes after the app ran what showing a window queued (a second raise and
        // activation on the next turn) and the X server had its requests; the waits above may
        // have returned at their first look, before either, and the late activation would take
        // the keyboard back from the sticky.
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        RealDesk::pointAt(stickyPoint, {"click", "1"});
        return QTest::qWaitFor([&] { return RealDesk::activeWindow() == sticky; }, waitMs);
    }

    QPoint stickyPoint;
};

TEST_P(FrontWindowsTest, settingsHelpAndAboutComeAboveAFloatingStickyWithTheKeyboard)
{
    const WId sticky = activeStickyOverTheMiddle();
    ASSERT_TRUE(sticky);

    FakeAppCatalogue apps;
    SettingsWindow::Services services;
    services.model = model.get();
    services.settings = &model->prefs().settings();
    services.appCatalogue = &apps;
    SettingsWindowOpener settings(services);
    HelpWindow help(nullptr, nullptr, nullptr, nullptr);
    AboutPanel about(nullptr);
    struct Opening {
        const char* name;
        std::function<QWidget*()> open;
    };
    const QList<Opening> openings{
        {"settings", [&]() -> QWidget* { settings.open(std::nullopt); return settings.window(); }},
        {"help", [&] { help.show(); return help.window(); }},
        {"About", [&]() -> QWidget* { about.present(); return &about; }},
    };
    // Twice over: the second opening finds each window made and hidden.
    for (int round = 0; round < 2; ++round) {
        for (const Opening& opening : openings) {
            QWidget* window = opening.open();
            ASSERT_TRUE(window) << opening.name;
            const auto id = [window] { return nativeId(*window); };
            EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(id(), sticky); }, waitMs))
                << opening.name << " round " << round << " under the sticky";
            EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == id(); }, waitMs))
                << opening.name << " round " << round << " without the keyboard";

            // A click on the sticky puts the window back among ordinary windows, under it: it does
            // not stay above other applications either.
            EXPECT_TRUE(clickSticky(sticky)) << opening.name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !floats(id()) && stackedAbove(sticky, id()); }, waitMs))
                << opening.name << " round " << round << " stays on the floating level";
            // Activated again (from the task bar), it comes back over the sticky.
            EXPECT_TRUE(RealDesk::activate(hex(id()))) << opening.name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(id(), sticky); }, waitMs))
                << opening.name << " round " << round << " stays under the sticky when activated";
            window->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !RealDesk::viewable(hex(id())); }, waitMs)) << opening.name;
            ASSERT_TRUE(clickSticky(sticky));
        }
    }
}

TEST_P(FrontWindowsTest, theDeleteConfirmationOpensAboveAStickyAndStaysAboveItWithTheKeyboard)
{
    const WId sticky = activeStickyOverTheMiddle();
    ASSERT_TRUE(sticky);
    ConfirmDeletePanelPresenter presenter(GetParam());
    presenter.open({QStringLiteral("Delete “Over the middle”?"), QStringLiteral("It has a reminder."),
                       QStringLiteral("Delete “Over the middle”?")},
        {}, {});
    ASSERT_TRUE(presenter.panel());
    const auto question = [&] { return nativeId(*presenter.panel()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question(), sticky); }, waitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == question(); }, waitMs));
    // Bringing the sticky forward does not bury the question.
    desk->bringToFront(desk->stickyPanels().keys().constFirst());
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question(), sticky); }, waitMs));
    presenter.close();
}

// A click on a sticky while the prompt waits: the window manager raises the sticky and gives it the
// keyboard; the prompt comes back over it and takes the keyboard back, so Return still answers it.
TEST_P(FrontWindowsTest, theDeleteConfirmationKeepsTheKeyboardAndItsPlaceWhenAStickyIsClicked)
{
    const WId sticky = activeStickyOverTheMiddle();
    ASSERT_TRUE(sticky);
    std::optional<std::pair<bool, bool>> answer;
    ConfirmDeletePanelPresenter presenter(GetParam());
    presenter.open({QStringLiteral("Delete the pad “Errands” and its sheets?"),
                       QStringLiteral("A sheet in it has a running timer."),
                       QStringLiteral("Delete the pad “Errands” and its sheets?")},
        [&](bool perform, bool dontAskAgain) { answer = std::make_pair(perform, dontAskAgain); }, {});
    ASSERT_TRUE(presenter.panel());
    const auto question = [&] { return nativeId(*presenter.panel()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == question(); }, waitMs));

    // The click reached the sticky once its press came to the sticky's window. (Its activation
    // may be over before the app reads it: the prompt takes the keyboard straight back.)
    // A click the server lost while the prompt came up is sent again.
    PressWatch pressed(sticky);
    for (int click = 0; click < 3 && !pressed.seen; ++click) {
        QCoreApplication::processEvents();
        QGuiApplication::sync();
        RealDesk::pointAt(stickyPoint, {"click", "1"});
        [[maybe_unused]] const bool seen = QTest::qWaitFor([&] { return pressed.seen; }, waitMs / 3);
    }
    EXPECT_TRUE(pressed.seen) << "the click never reached the sticky";
    EXPECT_TRUE(QTest::qWaitFor([&] { return stackedAbove(question(), sticky); }, waitMs)) << "under the sticky";
    EXPECT_TRUE(QTest::qWaitFor([&] { return RealDesk::activeWindow() == question(); }, waitMs)) << "without the keyboard";

    RealDesk::key(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, waitMs)) << "Return did not reach the prompt";
    EXPECT_EQ(answer, std::make_pair(false, false));
    presenter.close();
}

INSTANTIATE_TEST_SUITE_P(Compositing, FrontWindowsTest, ::testing::Bool(), CompositingRealDeskTest::paramName);

} // namespace

int main(int argc, char** argv)
{
    return RealDesk::runTestsUnderXvfb(argc, argv, rerunMarker, {"openbox", "wmctrl", "xdotool", "xprop", "xwininfo", "xcompmgr"},
        QStringLiteral("the real-window front windows test"));
}
