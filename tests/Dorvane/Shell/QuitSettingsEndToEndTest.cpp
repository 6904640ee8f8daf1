// The real program on a private X server with openbox: what the settings hold at a quit is in the
// file after it, also a canvas camera changed a moment before the quit (by Ctrl+Q or SIGTERM). The
// test runs itself again on a private X server inside dbus-run-session; it skips where they are
// missing.
#include "QtTestApp.h"
#include "RealDesk.h"
#include "XTestClient.h"

#include "Canvas/CanvasState.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const char* const kQuitInside = "DORVANE_QUIT_SETTINGS_INSIDE";

// A sum of the screen's pixels in `area`, read as another program would.
quint64 pixelSum(XTestClient& x, const QRect& area)
{
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x.connection(),
        xcb_get_image(x.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr);
    if (!image)
        return 0;
    const uint8_t* data = xcb_get_image_data(image);
    quint64 sum = 0;
    for (int i = 0; i < xcb_get_image_data_length(image); ++i)
        sum = sum * 31 + data[i];
    std::free(image);
    return sum;
}

QByteArray storedCamera(const QString& file)
{
    return QSettings(file, QSettings::IniFormat).value(CanvasState::cameraKey).toByteArray();
}

void quitRightAfterACameraChange(bool bySignal)
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    XTestClient x;
    ASSERT_TRUE(x.ok());

    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment,
                          {QLatin1Char('-') + QStringLiteral("openCanvas"), QStringLiteral("YES")}));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    // The first showing fits the camera to the cards and stores it.
    const QString settings = home.config() + QStringLiteral("/dorvane/dorvane.conf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedCamera(settings).isEmpty(); }, 30000)) << app.text();
    const QByteArray fitted = storedCamera(settings);

    // The notes window: the largest window titled just "Dorvane" (the app has hidden ones of that name).
    QString notes;
    QRect frame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)\s+\S+\s(.*)$)"));
            for (const QString& text : RealDesk::output(QStringLiteral("wmctrl"), {QStringLiteral("-lG")}).split(u'\n', Qt::SkipEmptyParts)) {
                const QRegularExpressionMatch match = line.match(text);
                const QRect listed(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                                   match.captured(5).toInt());
                if (match.hasMatch() && match.captured(6) == QStringLiteral("Dorvane")
                    && listed.width() * listed.height() > frame.width() * frame.height()) {
                    notes = match.captured(1);
                    frame = listed;
                }
            }
            return !notes.isEmpty();
        },
        30000))
        << app.text();
    ASSERT_TRUE(RealDesk::activate(notes)) << app.text();
    // Right of the sidebar, over the canvas.
    const QPoint over(frame.x() + frame.width() * 3 / 4, frame.y() + frame.height() / 2);
    const QRect look(frame.x() + frame.width() / 2, frame.y() + frame.height() / 4, frame.width() / 2 - 10,
                     frame.height() / 2);
    xcb_test_fake_input(x.connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(over.x()),
                        int16_t(over.y()), 0);
    x.sync();
    const quint64 before = pixelSum(x, look);

    // A wheel notch pans the canvas; the quit follows as soon as the pan is drawn, well within the
    // delay of the camera's own save.
    for (uint8_t button : {uint8_t(5), uint8_t(5)}) {
        xcb_test_fake_input(x.connection(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(x.connection(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    x.sync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixelSum(x, look) != before; }, 20000)) << "the canvas did not pan";
    if (bySignal)
        ::kill(pid_t(app.process.processId()), SIGTERM);
    else
        x.chord({XK_Control_L}, XK_q);
    ASSERT_TRUE(app.process.waitForFinished(20000)) << app.text();
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << app.text();

    const QByteArray stored = storedCamera(settings);
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_NE(stored, fitted) << "the panned camera was lost at the quit";
    EXPECT_FALSE(app.read().contains(QStringLiteral("the settings could not be written"))) << app.text();
    openbox.stop();
}

void runQuitScenario()
{
    {
        SCOPED_TRACE("Ctrl+Q");
        quitRightAfterACameraChange(false);
    }
    {
        SCOPED_TRACE("SIGTERM");
        quitRightAfterACameraChange(true);
    }
}

TEST(QuitSettingsEndToEnd, aCameraChangedJustBeforeTheQuitIsInTheSettingsFile)
{
    RealDesk::endToEnd(kQuitInside, runQuitScenario, QStringLiteral("QuitSettingsEndToEnd.*"), 200000,
                       RealDesk::Outer{{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}});
}

} // namespace
