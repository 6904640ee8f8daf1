// The real program's first start from an empty home on private X servers of 1920 x 1080,
// 1600 x 1000 and 1366 x 768 (openbox, no compositor): the sample desk, the "Get started"
// checklist, the shortcuts card and the Today and Resurfaced cards lie apart, the checklist clear of
// where the alert panel shows its first card, and the notes window the start opens covers none of
// the greeting and the cards. On the largest screen it covers nothing at all; on the smaller ones
// the notes window at its smallest size and the sample desk do not fit side by side, and the
// floating sample stickies may lie over its edge. Rectangles are read back from the server: each
// window's shape (windows are cut to their paper there) and the notes window's frame. Pictures are
// left in grabs/.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kFirstRunInside = "DORVANE_FIRST_RUN_LAYOUT_INSIDE";
const char* const kFirstRunGrabTo = "DORVANE_FIRST_RUN_LAYOUT_GRAB";

struct Shown {
    QString title;
    QRect rect;
};

QString text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// What the notes window must never cover: the greeting and the desktop cards, which lie below it.
bool keptInSight(const QString& title)
{
    static const QStringList kept{QStringLiteral("Sticky: Get started"), QStringLiteral("Shortcuts card"),
                                  QStringLiteral("Today widget"), QStringLiteral("Resurfaced widget")};
    return std::any_of(kept.cbegin(), kept.cend(), [&](const QString& start) { return title.startsWith(start); });
}

void runFirstRunScenario(const QSize& screen, bool notesWindowApart)
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();

    const QStringList desk{QStringLiteral("Sticky: Call dentist"), QStringLiteral("Sticky: Saturday"),
                           QStringLiteral("Sticky: Q4 launch plan"), QStringLiteral("Sticky: Onboarding idea"),
                           QStringLiteral("Sticky: Tea"), QStringLiteral("Pad: Lisbon trip"), QStringLiteral("Pad: Studio"),
                           QStringLiteral("Sticky: Get started"), QStringLiteral("Shortcuts card"),
                           QStringLiteral("Today widget"), QStringLiteral("Resurfaced widget")};
    QList<Shown> shown;
    QRect notes;
    // Every window up and the notes window placed; then the rectangles hold still.
    const auto read = [&] {
        shown.clear();
        const QHash<QString, QString> windows = RealDesk::windows(desk + QStringList{QStringLiteral("Dorvane")});
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            if (!RealDesk::viewable(it.key()))
                continue;
            if (it.value().startsWith(QStringLiteral("Dorvane")))
                notes = RealDesk::shownRect(it.key());
            else
                shown.append({it.value(), RealDesk::shownRect(it.key())});
        }
        return shown.size() == desk.size() && !notes.isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(read, 60000)) << shown.size() << "\n" << app.text();
    QList<Shown> before;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        before = shown;
        QTest::qWait(0);
        read();
        return std::equal(before.cbegin(), before.cend(), shown.cbegin(), shown.cend(),
                          [](const Shown& a, const Shown& b) { return a.title == b.title && a.rect == b.rect; });
    }, 30000));
    RealDesk::grabScreen(kFirstRunGrabTo, QStringLiteral("FirstRunLayoutGrab.*"),
                         QStringLiteral("grabs/first-run-%1x%2.png").arg(screen.width()).arg(screen.height()));

    const QRect whole(QPoint(), screen);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(whole.intersects(shown[i].rect)) << shown[i].title.toStdString();
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_FALSE(shown[i].rect.intersects(shown[j].rect))
                << shown[i].title.toStdString() << " " << text(shown[i].rect).toStdString() << " covers "
                << shown[j].title.toStdString() << " " << text(shown[j].rect).toStdString();
        if (notesWindowApart || keptInSight(shown[i].title)) {
            EXPECT_FALSE(shown[i].rect.intersects(notes)) << shown[i].title.toStdString() << " "
                << text(shown[i].rect).toStdString() << " and the notes window " << text(notes).toStdString();
        }
        // The alert panel shows its cards at the top right, 382 wide.
        if (shown[i].title.startsWith(QStringLiteral("Sticky: Get started"))) {
            EXPECT_LE(shown[i].rect.right(), screen.width() - 382) << text(shown[i].rect).toStdString();
        }
    }
    ASSERT_TRUE(app.quit());
}

void runLargeFirstRun()
{
    runFirstRunScenario(QSize(1920, 1080), true);
}

void runMiddleFirstRun()
{
    runFirstRunScenario(QSize(1600, 1000), false);
}

void runSmallFirstRun()
{
    runFirstRunScenario(QSize(1366, 768), false);
}

TEST(FirstRunLayoutGrab, screen)
{
    RealDesk::saveScreen(kFirstRunGrabTo);
}

const QStringList firstRunTools{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xwininfo"),
                                QStringLiteral("xprop")};

TEST(FirstRunLayoutEndToEnd, onAWideScreenNothingTheFirstStartShowsCoversAnother)
{
    RealDesk::endToEnd(kFirstRunInside, runLargeFirstRun, QStringLiteral("FirstRunLayoutEndToEnd.onAWide*"), 220000,
                       {firstRunTools, false, false, QStringLiteral("1920x1080x24")});
}

TEST(FirstRunLayoutEndToEnd, onAMiddleScreenTheNotesWindowLeavesTheGreetingInSight)
{
    RealDesk::endToEnd(kFirstRunInside, runMiddleFirstRun, QStringLiteral("FirstRunLayoutEndToEnd.onAMiddle*"), 220000,
                       {firstRunTools, false, false, QStringLiteral("1600x1000x24")});
}

TEST(FirstRunLayoutEndToEnd, onALaptopScreenTheNotesWindowLeavesTheGreetingInSight)
{
    RealDesk::endToEnd(kFirstRunInside, runSmallFirstRun, QStringLiteral("FirstRunLayoutEndToEnd.onALaptop*"), 220000,
                       {firstRunTools, false, false, QStringLiteral("1366x768x24")});
}

} // namespace
