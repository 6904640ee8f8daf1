// The real program on a private X server and session bus, opened on the Shortcuts tab: Ctrl+Shift+Space
// recorded in the Quick Capture box opens the capture panel at once while another program's window
// is in front; cleared, the app lets the key go and the key opens nothing. Ctrl+Q pressed while a box
// records becomes that box's shortcut and does not quit the app. Keys go in through XTest
// from a second client, which also owns the other window. The test runs itself again on a
// private X server (Xvfb) inside dbus-run-session; it skips where they or the window tools are missing.
#include "RealDesk.h"
#include "RealDeskAccessible.h"
#include "XTestClient.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* const kSettingsInside = "DORVANE_SETTINGS_END_TO_END_INSIDE";
const char* const kSettingsGrabTo = "DORVANE_SETTINGS_END_TO_END_GRAB";

// A second client on the test's display: another program's window, keys through XTest, grabs.
class OtherProgramWindow : public XTestClient {
public:
    OtherProgramWindow()
    {
        if (!ok())
            return;
        xcb_connection_t* c = connection();
        m_window = xcb_generate_id(c);
        const uint32_t values[] = {screen()->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, root(), 40, 500, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen()->root_visual, XCB_CW_BACK_PIXEL, values);
        const char title[] = "Other Program";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        const char wmClass[] = "other\0Other";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof wmClass, wmClass);
        xcb_map_window(c, m_window);
        xcb_flush(c);
    }
    QString window() const { return QString::number(m_window); }

    // Ctrl+Shift+Space pressed and let go, the way a hand does it.
    void pressCtrlShiftSpace() { chord({XK_Control_L, XK_Shift_L}, XK_space); }

    // Whether this client can grab Ctrl+Shift+Space on the root, that is, no other program holds
    // it; a grab that works is let go at once.
    bool ctrlShiftSpaceFree()
    {
        const xcb_keycode_t code = keyCode(XK_space);
        if (code == XCB_NO_SYMBOL)
            return false;
        xcb_connection_t* c = connection();
        const uint16_t modifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, root(), modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            free(error);
            return false;
        }
        xcb_ungrab_key(c, code, root(), modifiers);
        xcb_flush(c);
        return true;
    }

private:
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// The capture panel is on the screen.
bool capturePanelShown()
{
    return !RealDesk::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--name"), QStringLiteral("^Quick Capture")})
                .trimmed()
                .isEmpty();
}

QString settingsFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void clickOnScreen(QPoint at)
{
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

void runScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    const QString settingsFile = home.config() + QStringLiteral("/dorvane/dorvane.conf");
    QDir().mkpath(home.config() + QStringLiteral("/dorvane"));
    {
        QFile settings(settingsFile);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nhotkeysUserChosenV2=true\n");
    }

    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    OtherProgramWindow other;
    ASSERT_TRUE(other.ok());

    RealDesk::exposeControls(home.environment);
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment,
                          {QStringLiteral("-openSettings"), QStringLiteral("shortcuts")}));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    qulonglong settingsWindow = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settingsWindow = RealDesk::windowNamed(QStringLiteral("^Shortcuts$"));
            return settingsWindow && RealDesk::viewable(QString::number(settingsWindow));
        },
        30000))
        << app.text();
    const QString settings = QString::number(settingsWindow);
    ASSERT_TRUE(other.ctrlShiftSpaceFree());

    // Record the key in the Quick Capture box; the app grabs it at once and keeps it in its settings.
    ASSERT_TRUE(RealDesk::activate(settings));
    // The box found by its name, wherever the layout and the fonts put it.
    std::optional<QRect> captureBox;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (captureBox = RealDesk::accessibleControl(QStringLiteral("Quick Capture"))).has_value(); }, 30000))
        << app.text();
    // A click that comes before the window takes input, or a key that comes before the click, is
    // made again; never once the app holds the key, where a press would open the panel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!other.ctrlShiftSpaceFree())
                return true;
            // Settings stay above the floating stickies only while active; an activation the
            // window manager dropped under load is asked for again.
            RealDesk::activate(settings);
            clickOnScreen(captureBox->center());
            other.pressCtrlShiftSpace();
            return QTest::qWaitFor([&] { return !other.ctrlShiftSpaceFree(); }, 5000);
        },
        30000))
        << app.text();
    ASSERT_FALSE(capturePanelShown());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return settingsFileText(settingsFile).contains(QStringLiteral("capture=Ctrl+Shift+Space")); }, 10000))
        << settingsFileText(settingsFile).toStdString();
    RealDesk::grabScreen(kSettingsGrabTo, QStringLiteral("SettingsEndToEndGrab.*"), QStringLiteral("grabs/settings-end-to-end.png"));

    // Another program in front: the key opens the capture panel. The app's own line says so: the
    // panel may lose the focus at once to an activation the window manager still had queued.
    const auto shownCount = [&] { return app.read().count(QStringLiteral("capture shown")); };
    ASSERT_TRUE(RealDesk::activate(other.window()));
    other.pressCtrlShiftSpace();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownCount() == 1; }, 10000)) << app.text();

    // Cleared, the app lets the key go and forgets it.
    ASSERT_TRUE(RealDesk::activate(settings));
    // The box kept the keyboard focus; Backspace there clears it.
    RealDesk::key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.ctrlShiftSpaceFree(); }, 10000)) << app.text();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !settingsFileText(settingsFile).contains(QStringLiteral("capture=")); }, 10000))
        << settingsFileText(settingsFile).toStdString();
    ASSERT_TRUE(RealDesk::activate(other.window()));
    other.pressCtrlShiftSpace();
    EXPECT_FALSE(QTest::qWaitFor([&] { return shownCount() > 1 || capturePanelShown(); }, 2000)) << app.text();

    // Ctrl+Q pressed while the New Sticky box records is the box's shortcut, not Quit: the app runs on.
    ASSERT_TRUE(RealDesk::activate(settings));
    std::optional<QRect> stickyBox;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (stickyBox = RealDesk::accessibleControl(QStringLiteral("New Sticky"))).has_value(); }, 30000))
        << app.text();
    const auto ctrlQRecorded = [&] { return settingsFileText(settingsFile).contains(QStringLiteral("newSticky=Ctrl+Q")); };
    // Once only: a second click would end the recording, and the key would then be Quit's.
    // The click and the key reach the app in the order they were sent.
    ASSERT_TRUE(RealDesk::activate(settings));
    clickOnScreen(stickyBox->center());
    RealDesk::key(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctrlQRecorded() || app.process.state() != QProcess::Running; }, 60000));
    EXPECT_TRUE(ctrlQRecorded()) << settingsFileText(settingsFile).toStdString();
    ASSERT_EQ(app.process.state(), QProcess::Running) << app.text();

    ASSERT_TRUE(app.quit());
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(SettingsEndToEndGrab, screen)
{
    RealDesk::saveScreen(kSettingsGrabTo);
}

TEST(SettingsEndToEnd, aRecordedShortcutWorksAtOnceAndStopsWhenCleared)
{
    RealDesk::endToEnd(kSettingsInside, runScenario, QStringLiteral("SettingsEndToEnd.*"), 220000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                         QStringLiteral("xwininfo")},
                        false, true});
}

} // namespace
