// The real program from an empty home on a private X server: the first start puts the "Get started"
// checklist in the top right corner, left of the alert panel's place, and the shortcuts card under
// it, until the notes window the launch opens finds no room beside the desk and the card moves to
// the checklist's left; the recorded capture hot key, a line and Return tick the checklist's
// capture step in the store (the launch, which opens the notes window, ticks its own). The test
// runs itself again on a private X server (Xvfb) inside dbus-run-session; it skips where they or
// the window tools are missing.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kOnboardingInside = "DORVANE_ONBOARDING_END_TO_END_INSIDE";
const char* const kOnboardingGrabTo = "DORVANE_ONBOARDING_END_TO_END_GRAB";

// The content's top-left corner of a floating window `width` wide, whose clear margin is even all round.
QPoint onboardingContentCorner(const QRect& frame, int width)
{
    const int margin = (frame.width() - width) / 2;
    return frame.topLeft() + QPoint(margin, margin);
}

QList<CheckItem> storedGetStarted(const QString& folder)
{
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(),
                             storeSchemaVersion, &error);
    if (!store)
        return {};
    QList<CheckItem> items;
    for (const Sticky* sticky : store->mainContext().fetch<Sticky>()) {
        if (sticky->listTitle() == QStringLiteral("Get started"))
            items += sticky->items();
    }
    return items;
}

void runOnboardingScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    QDir().mkpath(home.config() + QStringLiteral("/dorvane"));
    {
        QFile settings(home.config() + QStringLiteral("/dorvane/dorvane.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nhotkeysUserChosenV2=true\n\n[hotKeys]\ncapture=Ctrl+Alt+C\n");
    }
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();

    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    // The display is 1280 wide and openbox keeps no panel: the visible frame is the whole screen.
    // The checklist stands left of where the alert panel shows its cards (382 wide, 16 apart).
    QRect sticky;
    QRect card;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sticky = RealDesk::listedFrame(QStringLiteral("Sticky: Get started"));
            card = RealDesk::listedFrame(QStringLiteral("Shortcuts card"));
            return !sticky.isEmpty() && !card.isEmpty();
        },
        30000))
        << app.text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return onboardingContentCorner(RealDesk::listedFrame(QStringLiteral("Sticky: Get started")), 268) == QPoint(1280 - 382 - 16 - 268, 40); }, 20000))
        << qPrintable(QStringLiteral("%1,%2 %3x%4").arg(sticky.x()).arg(sticky.y()).arg(sticky.width()).arg(sticky.height()));
    // The launch opens the notes window once the desk is drawn; the card is read only after that,
    // as the window's first placement may move it. On this screen the sample desk and the greeting
    // leave the window no room, with or without the desktop cards: the card goes to the
    // checklist's left, its top 8 below the screen's top, in every run.
    ASSERT_TRUE(QTest::qWaitFor([] { return !RealDesk::listedFrame(QStringLiteral("Dorvane")).isEmpty(); }, 30000))
        << app.text();
    const QPoint beside(1280 - 382 - 16 - 268 - 24 - 268, 8);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            card = RealDesk::listedFrame(QStringLiteral("Shortcuts card"));
            return onboardingContentCorner(card, 268) == beside;
        },
        20000))
        << qPrintable(QStringLiteral("%1,%2 %3x%4").arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height()));
    RealDesk::grabScreen(kOnboardingGrabTo, QStringLiteral("OnboardingEndToEndGrab.*"), QStringLiteral("grabs/onboarding-end-to-end.png"));

    const auto titled = [](const QString& start) { return !RealDesk::listedFrame(start).isEmpty(); };
    RealDesk::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+alt+c")});
    // Typed only once the capture has the focus: the notes window the launch showed is active
    // before it, and on a loaded machine the keys would go there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qulonglong capture = RealDesk::windowNamed(QStringLiteral("^Quick Capture"));
            return capture != 0 && RealDesk::activeWindow() == capture;
        },
        20000))
        << app.text();
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("water the ferns")});
    RealDesk::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return titled(QStringLiteral("Sticky: water the ferns")); }, 20000)) << app.text();
    ASSERT_TRUE(app.quit());
    openbox.stop();

    const QList<CheckItem> items = storedGetStarted(home.store());
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.first().text, QStringLiteral("Quick-capture something (Ctrl+Alt+C)"));
    QList<bool> done;
    for (const CheckItem& item : items)
        done << item.done;
    // The capture, and opening the app: a user's launch shows the notes window.
    EXPECT_EQ(done, QList<bool>({true, false, false, false, false, true}));
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(OnboardingEndToEndGrab, screen)
{
    RealDesk::saveScreen(kOnboardingGrabTo);
}

TEST(OnboardingEndToEnd, theFirstStartShowsTheChecklistAndCardAndACaptureTicksIt)
{
    RealDesk::endToEnd(kOnboardingInside, runOnboardingScenario, QStringLiteral("OnboardingEndToEnd.*"), 220000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}});
}

} // namespace
