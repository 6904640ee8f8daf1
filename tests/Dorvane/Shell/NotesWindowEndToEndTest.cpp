// The real program on a private X server: a user launch opens the notes window; Ctrl+W closes it,
// and both starting the program again and the tray popover's "Open Dorvane" bring it back. The File
// menu's "New Note" (Ctrl+N) in it makes a note; typing its title, Return and "# Goals" makes a
// heading, and Return and "/" there opens the blocks menu, whose "Table database" puts a table in
// the note. After the window is moved and resized and
// the app quits, the next run shows the note with its table and puts the window back where it was.
// Runs itself again under Xvfb inside dbus-run-session; skips without them.
#include "QtPrint.h"
#include "QtTestApp.h"
#include "RealDesk.h"
#include "RealDeskAccessible.h"

#include "BlockData.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Store.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const char* const kNotesWindowInside = "DORVANE_NOTES_WINDOW_END_TO_END_INSIDE";
const char* const kNotesWindowGrabTo = "DORVANE_NOTES_WINDOW_END_TO_END_GRAB";

// Every listed window's title, for a failure's message.
std::string listed()
{
    return RealDesk::windows({QString()}).values().join(QStringLiteral(" | ")).toStdString();
}

int storedNotes(const QString& folder)
{
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(),
                             storeSchemaVersion, &error);
    return store ? int(store->mainContext().fetch<Note>().size()) : -1;
}

// Whether the note titled `title` was stored with a block showing a table database.
// The stored note of that title: "h2:Goals" for a heading, "db:table" for a table database.
QStringList storedBlocks(const QString& folder, const QString& title)
{
    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(),
                             storeSchemaVersion, &error);
    QStringList blocks;
    if (!store)
        return blocks;
    for (Note* note : store->mainContext().fetch<Note>()) {
        if (note->title() != title)
            continue;
        for (const BlockData& block : note->blocks()) {
            if (block.kind == BlockKind::database)
                blocks << QStringLiteral("db:") + (block.databaseID ? block.databaseView.value_or(QString()) : QString());
            else
                blocks << BlockKinds::raw(block.kind) + u':' + block.text;
        }
    }
    return blocks;
}

bool shows(const QString& name, std::optional<uint> state = std::nullopt)
{
    return RealDesk::accessibleControl(name, state).has_value();
}

// A database block is on the screen: its "New row" button shows. The window shows one note's page
// at a time.
bool showsDatabase()
{
    return shows(QStringLiteral("New row"));
}

void clickOnScreen(QPoint at)
{
    RealDesk::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

// The notes window's id as the window manager lists it; empty while it is not shown. Other windows
// of the app may be titled "Dorvane" too (a panel on its way up): the notes window is the large one.
QString notesWindow()
{
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+-?\d+\s+-?\d+\s+(\d+)\s+(\d+)\s+\S+\s(.*)$)"));
    for (const QString& text : RealDesk::output(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(4) == QLatin1String("Dorvane") && match.captured(2).toInt() >= 700)
            return match.captured(1);
    }
    return {};
}

// Ctrl+W in the notes window until it goes: a panel of the launch coming up may take the keyboard
// between the window's activation and the key, so the two are given again while it stays.
bool closeWithCtrlW()
{
    QElapsedTimer asked;
    return QTest::qWaitFor(
        [&] {
            const QString window = notesWindow();
            if (window.isEmpty())
                return true;
            if (!asked.isValid() || asked.elapsed() > 5000) {
                RealDesk::activate(window);
                RealDesk::key(QStringLiteral("ctrl+w"));
                asked.start();
            }
            return false;
        },
        60000);
}

// The notes window's frame; empty while it is not shown.
QRect notesFrame()
{
    const QString id = notesWindow();
    if (id.isEmpty())
        return {};
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+-?\d+\s+(-?\d+)\s+(-?\d+)\s+(\d+)\s+(\d+))"));
    for (const QString& text : RealDesk::output(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-G")})
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(1) == id)
            return QRect(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(), match.captured(5).toInt());
    }
    return {};
}

void runNotesWindowScenario()
{
    RealDesk::Home home;
    ASSERT_TRUE(home.isValid());
    RealDesk::exposeControls(home.environment);
    RealDesk::WindowManager openbox;
    ASSERT_TRUE(openbox.start()) << openbox.log.toStdString();

    RealDesk::App app;
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    ASSERT_TRUE(QTest::qWaitFor([] { return !notesWindow().isEmpty(); }, 30000)) << listed() << app.text();

    // Closed with the File menu's Close, brought back by starting the program again.
    ASSERT_TRUE(closeWithCtrlW()) << listed() << " active " << RealDesk::activeWindow() << app.text();
    RealDesk::App again;
    ASSERT_TRUE(again.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(again.process.waitForFinished(20000)) << again.text();
    ASSERT_TRUE(QTest::qWaitFor([] { return !notesWindow().isEmpty(); }, 20000)) << app.text();

    // Closed again, and opened from the tray's popover (this desktop shows no tray: the link opens it).
    ASSERT_TRUE(closeWithCtrlW()) << listed() << app.text();
    // The popover goes when something else takes the keyboard first, as a loaded machine may make
    // happen: the link is followed again until its "Open Dorvane" is clicked.
    QElapsedTimer asked;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!asked.isValid() || asked.elapsed() > 10000) {
                if (again.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment, {QStringLiteral("dorvane://menubar")}))
                    again.process.waitForFinished(20000);
                asked.start();
            }
            if (const std::optional<QRect> open = RealDesk::accessibleControl(QStringLiteral("Open Dorvane")))
                clickOnScreen(open->center());
            return !notesWindow().isEmpty();
        },
        90000))
        << listed() << app.text();

    // The File menu's "New Note" makes a note in the window; its title takes the keyboard.
    ASSERT_TRUE(app.quit());
    const int before = storedNotes(home.store());
    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    ASSERT_TRUE(QTest::qWaitFor([] { return !notesWindow().isEmpty(); }, 30000)) << app.text();
    ASSERT_TRUE(RealDesk::activate(notesWindow())) << listed() << " active " << RealDesk::activeWindow() << " notes " << notesWindow().toStdString() << app.text();
    RealDesk::key(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shows(QStringLiteral("Title"), RealDesk::focusedState); }, 30000)) << app.text();
    // The new note's page holds no database yet (the sample note's page did).
    ASSERT_TRUE(QTest::qWaitFor([] { return !showsDatabase(); }, 30000)) << app.text();
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Plans")});
    // Return takes the caret to the first block; "# " turns it into a heading that takes the rest
    // of the typing, and Return there gives a paragraph, where "/" opens the blocks menu.
    RealDesk::key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !shows(QStringLiteral("Title"), RealDesk::focusedState); }, 30000)) << app.text();
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("# Goals")});
    RealDesk::key(QStringLiteral("Return"));
    ASSERT_EQ(app.process.state(), QProcess::Running) << app.text();
    RealDesk::key(QStringLiteral("slash"));
    ASSERT_TRUE(QTest::qWaitFor([] { return shows(QStringLiteral("Table database")); }, 30000)) << app.text();
    // Down moves the highlight; typing narrows the menu to the one row, which Return chooses.
    RealDesk::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("table")});
    ASSERT_TRUE(QTest::qWaitFor([] { return !shows(QStringLiteral("Board database")) && shows(QStringLiteral("Table database")); }, 30000))
        << app.text();
    RealDesk::key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !shows(QStringLiteral("Table database")) && showsDatabase(); }, 30000)) << app.text();

    // Moved and resized by the window manager, as a user would.
    RealDesk::xdotool({QStringLiteral("windowsize"), notesWindow(), QStringLiteral("900"), QStringLiteral("560")});
    RealDesk::xdotool({QStringLiteral("windowmove"), notesWindow(), QStringLiteral("140"), QStringLiteral("90")});
    QRect frame;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            frame = notesFrame();
            // The window manager reports the frame around the content, a few pixels off where it was put.
            return frame.size() == QSize(900, 560) && (frame.topLeft() - QPoint(140, 90)).manhattanLength() < 60;
        },
        20000))
        << qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
    RealDesk::grabScreen(kNotesWindowGrabTo, QStringLiteral("NotesWindowEndToEndGrab.*"), QStringLiteral("grabs/notes-window-end-to-end.png"));
    // Quitting writes the frame and the note, whatever is still waiting.
    ASSERT_TRUE(app.quit());
    EXPECT_EQ(storedNotes(home.store()), before + 1);
    EXPECT_EQ(storedBlocks(home.store(), QStringLiteral("Plans")), (QStringList{"h2:Goals", "db:table", "p:"}));

    ASSERT_TRUE(app.start(QStringLiteral(DORVANE_EXECUTABLE), home.environment));
    ASSERT_TRUE(app.waitForLaunch()) << app.text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notesFrame() == frame; }, 30000))
        << app.text();
    // The note last shown shows again, with its table.
    EXPECT_TRUE(QTest::qWaitFor([] { return showsDatabase(); }, 30000)) << app.text();
    ASSERT_TRUE(app.quit());
    EXPECT_EQ(storedNotes(home.store()), before + 1);
    openbox.stop();
}

// Run by the scenario on its display: a picture of the whole screen.
TEST(NotesWindowEndToEndGrab, screen)
{
    RealDesk::saveScreen(kNotesWindowGrabTo);
}

TEST(NotesWindowEndToEnd, theWindowOpensMakesANoteWithATableAndComesBackWhereItWas)
{
    RealDesk::endToEnd(kNotesWindowInside, runNotesWindowScenario, QStringLiteral("NotesWindowEndToEnd.*"), 240000,
                       {{QStringLiteral("openbox"), QStringLiteral("wmctrl"), QStringLiteral("xdotool")}});
}

} // namespace
