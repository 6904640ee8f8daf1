// Where the real program puts what the user's actions make, on private X servers with openbox:
// after a first start on a wide screen, new stickies (Ctrl+Shift+N, Ctrl+Shift+L, a "new" link)
// and the day plan (Ctrl+Shift+D) land on empty screen, off the notes window and the Today,
// Resurfaced and shortcuts cards; on a laptop screen the first start's notes window fits the
// screen, and at the next start the shortcuts card does not lie under it. Rectangles are read back
// from the server. Pictures are left in grabs/.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// Named: the test files of a folder are built together.
namespace newWindowPlaces {

const char* const kInside = "DORVANE_NEW_WINDOW_PLACES_INSIDE";
const char* const kGrabTo = "DORVANE_NEW_WINDOW_PLACES_GRAB";

const QStringList cards{QStringLiteral("Shortcuts card"), QStringLiteral("Today widget"), QStringLiteral("Resurfaced widget")};

QString text(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

struct Shown {
    QString title;
    QRect rect;
    bool operator==(const Shown&) const = default;
};

// The app's windows on screen by id: desk windows, cards and the notes window (its frame).
struct Screen {
    QHash<QString, Shown> windows;
    QString notes;

    QRect notesFrame() const { return windows.value(notes).rect; }
    QList<Shown> named(const QStringList& prefixes) const
    {
        QList<Shown> found;
        for (const Shown& shown : windows) {
            if (std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QString& prefix) { return shown.title.startsWith(prefix); }))
                found << shown;
        }
        return found;
    }
};

Screen readScreen()
{
    Screen screen;
    const QHash<QString, QString> windows
        = RealDesk::windows(QStringList{QStringLiteral("Sticky: "), QStringLiteral("Pad: "), QStringLiteral("Dorvane")} + cards);
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        if (!RealDesk::viewable(it.key()))
            continue;
        const QRect rect = RealDesk::shownRect(it.key());
        // Of the app's other windows, the notes window is the large one (the toast is named so too).
        if (it.value().startsWith(QStringLiteral("Dorvane"))) {
            if (rect.width() * rect.height() <= screen.notesFrame().width() * screen.notesFrame().height())
                continue;
            screen.windows.remove(screen.notes);
            screen.notes = it.key();
        }
        screen.windows.insert(it.key(), {it.value(), rect});
    }
    return screen;
}

// Up to `count` windows besides the notes window, and then nothing moving.
bool settle(Screen& screen, qsizetype count, int bound = 60000)
{
    Screen before;
    return QTest::qWaitFor([&] {
        before = screen;
        screen = readScreen();
        return screen.windows.size() >= count + 1 && !screen.notes.isEmpty() && screen.windows == before.windows;
    }, bound);
}

qsizetype firstRunWindows = 11; // the sample desk, the greeting and the three cards

void expectApart(const Shown& made, const QList<Shown>& others)
{
    for (const Shown& other : others) {
        EXPECT_FALSE(made.rect.intersects(other.rect)) << made.title.toStdString() << " " << text(made.rect).toStdString()
                                                       << " covers " << other.title.toStdString() << " "
                                                       << text(other.rect).toStdString();
    }
}

void runWideScreen()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    Screen screen;
    ASSERT_TRUE(settle(screen, firstRunWindows)) << screen.windows.size() << "\n" << app.text();

    struct Action {
        const char* what;
        std::function<void()> run;
    };
    const auto keys = [&](const char* keys) {
        return [&screen, keys] {
            ASSERT_TRUE(RealDesk::activate(screen.notes));
            RealDesk::key(QString::fromLatin1(keys));
        };
    };
    const QList<Action> actions{
        {"New Sticky", keys("ctrl+shift+n")},
        {"New Checklist", keys("ctrl+shift+l")},
        {"a new link", [&] {
             RealDesk::App link;
             ASSERT_TRUE(link.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment,
                                    {QStringLiteral("dorvane://new?text=Call%20the%20framer")}));
             ASSERT_TRUE(link.process.waitForFinished(30000)) << link.text();
         }},
        {"New Day Plan", keys("ctrl+shift+d")},
    };
    for (const Action& action : actions) {
        const Screen before = screen;
        action.run();
        ASSERT_TRUE(settle(screen, before.windows.size())) << action.what << "\n" << app.text();
        QList<Shown> made;
        for (auto it = screen.windows.cbegin(); it != screen.windows.cend(); ++it) {
            if (!before.windows.contains(it.key()) && it.key() != screen.notes)
                made << it.value();
        }
        ASSERT_EQ(made.size(), 1) << action.what;
        SCOPED_TRACE(action.what);
        // Empty screen is there: nothing of the desk, no card and not the notes window.
        QList<Shown> others = before.windows.values();
        expectApart(made.first(), others);
    }
    RealDesk::grabScreen(kGrabTo, QStringLiteral("NewWindowPlacesGrab.*"), QStringLiteral("grabs/new-windows-1920x1080.png"));
    ASSERT_TRUE(app.quit());
}

void runLaptopScreen()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();
    const QRect whole = RealDesk::rootRect();
    for (const int launch : {1, 2}) {
        SCOPED_TRACE(launch);
        RealDesk::App app;
        ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
        ASSERT_TRUE(app.waitForLaunch()) << app.text();
        Screen screen;
        ASSERT_TRUE(settle(screen, launch == 1 ? firstRunWindows : 5)) << app.text();
        RealDesk::grabScreen(kGrabTo, QStringLiteral("NewWindowPlacesGrab.*"),
                             QStringLiteral("grabs/launch-%1-1366x768.png").arg(launch));
        const QRect notes = screen.notesFrame();
        EXPECT_TRUE(whole.contains(notes)) << text(notes).toStdString();
        // The cards leave the notes window in sight, and so does the sample sticky the first
        // start finds room for off it (the Lisbon pad finds none on this screen).
        for (const Shown& shown : screen.named(cards + QStringList{QStringLiteral("Sticky: Tea")}))
            EXPECT_FALSE(shown.rect.intersects(notes)) << shown.title.toStdString() << " " << text(shown.rect).toStdString()
                                                       << " and the notes window " << text(notes).toStdString();
        ASSERT_TRUE(app.quit());
    }
}

TEST(NewWindowPlacesGrab, screen)
{
    RealDesk::saveScreen(kGrabTo);
}

const QStringList tools{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool"),
                        QStringLiteral("xwininfo"), QStringLiteral("xprop")};

TEST(NewWindowPlacesEndToEnd, onAWideScreenNewStickiesAndTheDayPlanLandOnEmptyScreen)
{
    RealDesk::endToEnd(kInside, runWideScreen, QStringLiteral("NewWindowPlacesEndToEnd.onAWide*"), 280000,
                       {tools, false, false, QStringLiteral("1920x1080x24")});
}

TEST(NewWindowPlacesEndToEnd, onALaptopScreenTheNotesWindowFitsAndStaysInSightAtTheNextStart)
{
    RealDesk::endToEnd(kInside, runLaptopScreen, QStringLiteral("NewWindowPlacesEndToEnd.onALaptop*"), 280000,
                       {tools, false, false, QStringLiteral("1366x768x24")});
}

} // namespace newWindowPlaces
