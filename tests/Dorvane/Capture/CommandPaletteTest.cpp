/*
 * Tests the command palette from its list of rows to what a chosen row does, on a temporary store
 * with a fixed clock and fake hot keys. A query passes through palette.items(), the view shows the
 * result under a search field, and Return or a click runs a row or, where nothing matches,
 * captures the line as a sticky. Actions that lead out of the palette are callbacks that append a
 * word to calls, where the tests read what ran. The tests that type into the field call show()
 * first, as each show starts with an empty query and the first row highlighted.
 */
#include "FakeHotKeys.h"
#include "FakeStickyServices.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "TextContrast.h"
#include "WidgetTestApp.h"

#include "Capture/CommandPalette.h"
#include "Capture/PaletteView.h"
#include "Shell/LaunchServices.h"
#include "Shell/MainMenu.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CommandPaletteTest : public ::testing::Test {
protected:
    // Together with the commands, this gives 23 rows for an empty query: 16 commands, two sets,
    // the restore row and four notes. The fifth note is archived and stays out of the list. One
    // note has no title, and "Roadmap" has "Stick" only in its space, so that titles and folders
    // can be told apart in a match. A test that adds more data afterwards has to call
    // model.reload() again.
    void SetUp() override
    {
        addNote(QStringLiteral("Sticky notes ideas"), QStringLiteral("Inbox"));
        addNote(QString(), QStringLiteral("Work/Projects"));
        addNote(QStringLiteral("Groceries"), QStringLiteral("Inbox"));
        addNote(QStringLiteral("Old stickers"), QStringLiteral("Home"), true);
        addNote(QStringLiteral("Roadmap"), QStringLiteral("Work/Stick figures"));
        addSet(QStringLiteral("Focus"));
        addSet(QStringLiteral("Evening"));
        model.reload();
    }

    // The context takes over the unique_ptr, so the pointer returned is a borrowed one and must
    // not be deleted. The lambda fills note by reference, which works because withoutUndo runs it
    // before returning.
    Note* addNote(const QString& title, const QString& space, bool archived = false)
    {
        Note* note = nullptr;
        model.withoutUndo([&] {
            note = model.context().insert(std::make_unique<Note>());
            note->setTitle(title);
            note->setSpace(space);
            note->setArchived(archived);
        });
        return note;
    }
    DesktopSet* addSet(const QString& name)
    {
        DesktopSet* set = nullptr;
        model.withoutUndo([&] {
            set = model.context().insert(std::make_unique<DesktopSet>());
            set->setName(name);
            // Counted after the insert, so a set added later gets a higher order and is listed
            // after the earlier ones.
            set->setOrder(model.context().fetch<DesktopSet>().size());
        });
        return set;
    }
    QStringList titles(const QString& query) const
    {
        QStringList list;
        for (const PaletteItem& item : palette.items(query))
            list << item.title;
        return list;
    }
    // Asks the context afresh on each call, so a sticky captured a moment ago is counted without a
    // reload of the model.
    QList<Sticky*> live() const { return model.context().fetch<Sticky>(); }
    PaletteField* field() const { return palette.view()->field(); }

    // The order of declaration matters from here on. The harness needs the folder's path and the
    // calendar, model refers into the harness, and the palette's callbacks use calls and pointer.
    // Members are destroyed in reverse, so the palette goes first, while everything it refers to
    // still exists.
    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    FakeHotKeys hotKeys;
    QStringList calls;
    // The mouse position as the palette sees it, through the callback that returns it. A test
    // moves the mouse by changing this value.
    QPoint pointer{400, 300};
    // The callbacks are matched by position and not by name, so two swapped lines of the same type
    // would still compile. The word each one records is what lets rowsRunWhatTheySay notice such a
    // swap.
    CommandPalette palette{model, CommandPalette::Services{
                                      &hotKeys,
                                      [this] { calls << QStringLiteral("plan"); },
                                      [this] { calls << QStringLiteral("canvas"); },
                                      [this] { calls << QStringLiteral("meeting"); },
                                      [this] { calls << QStringLiteral("sweep"); },
                                      [this] { calls << QStringLiteral("help"); },
                                      [this](const QUuid& id) { calls << QStringLiteral("set ") + id.toString(); },
                                      [this] { calls << QStringLiteral("all notes"); },
                                      [this] { return pointer; },
                                      [this] { calls << QStringLiteral("about"); },
                                      [this] { calls << QStringLiteral("widget"); },
                                  }};
};

// The titles with presentation mode off; while it is on, that row reads "Turn Off Presentation
// Mode" instead.
const QStringList kCommands = {
    "Quick Capture", "New Sticky", "New Note", "Plan My Day", "Pin Current Note to Desktop", "Tidy Up Stickies",
    "Hide / Show All Stickies", "Add Desktop Widget…", "Open Canvas", "Toggle Dark Mode", "Next Meeting Sticky", "Evening Sweep",
    "Presentation Mode", "Shortcuts & Shorthand", "About Dorvane", "Settings…",
};

TEST_F(CommandPaletteTest, theWholeListInItsOrder)
{
    ASSERT_TRUE(hotKeys.setShortcut(HotKeyName::capture, QKeySequence(QStringLiteral("Alt+Space"))));
    // Index 1 is the second set's key name, so the shortcut shows on "Evening" while "Focus" keeps
    // an empty key.
    ASSERT_TRUE(hotKeys.setShortcut(HotKeyName::sets().at(1), QKeySequence(QStringLiteral("Ctrl+Alt+2"))));
    const QList<PaletteItem> all = palette.items(QString());
    QStringList rows;
    // Flattens each row to title|key. A row without a key ends in a bare bar. A note shows its
    // folder in place of a key, with Inbox reading as "Drawer" and the slash in "Work/Projects" as
    // " › ".
    for (const PaletteItem& item : all)
        rows << item.title + QLatin1Char('|') + item.key + (item.isNote ? QStringLiteral("|note") : QString());
    const QStringList sets = {"Switch to “Focus” Set|", "Switch to “Evening” Set|Ctrl+Alt+2",
                              "Restore Sample Notes…|"};
    const QStringList notes = {"Sticky notes ideas|Drawer|note", "Untitled|Work › Projects|note",
                               "Groceries|Drawer|note", "Roadmap|Work › Stick figures|note"};
    QStringList commands = {"Quick Capture|Alt+Space", "New Sticky|Ctrl+Shift+N", "New Note|Ctrl+N",
                            "Plan My Day|Ctrl+Shift+D", "Pin Current Note to Desktop|Ctrl+P", "Tidy Up Stickies|",
                            "Hide / Show All Stickies|Ctrl+Alt+H", "Add Desktop Widget…|", "Open Canvas|", "Toggle Dark Mode|",
                            "Next Meeting Sticky|", "Evening Sweep|", "Presentation Mode|",
                            "Shortcuts & Shorthand|", "About Dorvane|", "Settings…|Ctrl+,"};
    // Notes come in the model's order; compare the sets of notes, the rest in order.
    ASSERT_EQ(rows.size(), commands.size() + sets.size() + notes.size());
    EXPECT_EQ(rows.mid(0, commands.size() + sets.size()), commands + sets);
    QStringList shownNotes = rows.mid(commands.size() + sets.size());
    for (qsizetype i = 0; i < shownNotes.size(); ++i)
        EXPECT_TRUE(notes.contains(shownNotes.at(i))) << qPrintable(shownNotes.at(i));
    EXPECT_EQ(all.first().id, "capture");
    EXPECT_TRUE(all.at(commands.size()).id.startsWith("set-"));
    // Comparing the id with its own upper case proves that it holds no lower-case letter. mid(4)
    // first drops the four characters of "set-", which would fail the comparison themselves.
    EXPECT_EQ(all.at(commands.size()).id.mid(4), all.at(commands.size()).id.mid(4).toUpper());
    EXPECT_TRUE(all.last().id.startsWith("n-"));

    // A tenth set has no key, whatever is assigned; presentation mode renames its row.
    for (int i = 0; i < 8; ++i)
        addSet(QStringLiteral("Set %1").arg(i + 3));
    model.reload();
    // Two sets from SetUp and eight more, "Set 3" to "Set 10", make ten. name.back() takes the
    // last character of a key name as the digit of its shortcut, so the ninth set shows
    // Ctrl+Alt+9.
    for (const QString& name : HotKeyName::sets())
        hotKeys.setShortcut(name, QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(name.back())));
    // "switch" leaves only the set rows, since "Restore Sample Notes…" does not contain it. Index
    // 8 is therefore the ninth set and index 9 the tenth.
    const QList<PaletteItem> many = palette.items(QStringLiteral("switch"));
    ASSERT_EQ(many.size(), 10);
    EXPECT_EQ(many.at(8).key, "Ctrl+Alt+9");
    EXPECT_EQ(many.at(9).key, QString());
    model.updateDevice([](DeviceState& device) { device.presentation = true; });
    EXPECT_TRUE(titles(QStringLiteral("presentation")).contains("Turn Off Presentation Mode"));
}

TEST_F(CommandPaletteTest, filtersByTitleAndNotesByFolder)
{
    // All four contain "stick", but only "New Sticky" and "Next Meeting Sticky" contain "sticky":
    // "Stickies" goes on with an i.
    const QStringList stickies = {"New Sticky", "Tidy Up Stickies", "Hide / Show All Stickies", "Next Meeting Sticky"};
    const struct {
        const char* query;
        QStringList titles;
    } cases[] = {
        // Notes match by title or folder, in any case; commands never by their key.
        {"stick", stickies + QStringList{"Sticky notes ideas", "Roadmap"}},
        {"  sTiCK\t", stickies + QStringList{"Sticky notes ideas", "Roadmap"}},
        {"sticky", {"New Sticky", "Next Meeting Sticky", "Sticky notes ideas"}},
        {"drawer", {"Sticky notes ideas", "Groceries"}},
        {"›", {"Untitled", "Roadmap"}},
        {"Ctrl+N", {}},
        {"untitled", {"Untitled"}},
        {"focus", {"Switch to “Focus” Set"}},
        {"stickers", {}},
        {"sample", {"Restore Sample Notes…"}},
    };
    // The lists are compared in order, so the cases also fix that commands come before notes.
    // "stickers" finds nothing because the one note with that word is archived. "Roadmap" answers
    // to "stick" through its folder, "Work › Stick figures".
    for (const auto& c : cases) {
        QStringList got = titles(QString::fromUtf8(c.query));
        EXPECT_EQ(got, c.titles) << c.query;
    }
    // Only blanks: everything, starting with the sixteen commands.
    EXPECT_EQ(titles(QStringLiteral("   ")), titles(QString()));
    EXPECT_EQ(titles(QString()).mid(0, 16), kCommands);
    // A line break is not trimmed away.
    EXPECT_EQ(titles(QStringLiteral("stick\n")), QStringList());
}

// A palette without services is enough, as moveSelection works on the state's index and the count
// it is given, not on real rows. The results follow (index + step) modulo count, kept from going
// negative: 0 - 1 with 3 rows gives 2, and 7 + 1 = 8 leaves 2. With a count of 0 there is nothing
// to wrap around, so the index stays as it was.
TEST(CommandPaletteSelection, wrapsBothWaysAndIgnoresAnEmptyList)
{
    QTemporaryDir folder;
    StickyHarness harness(folder.path(), TestTime::calendar());
    CommandPalette palette(harness.model);
    const struct {
        int index, step, count, expected;
    } cases[] = {
        {0, 1, 3, 1}, {2, 1, 3, 0}, {0, -1, 3, 2}, {1, -1, 3, 0}, {0, 1, 1, 0}, {4, 1, 0, 4}, {2, -1, 0, 2},
        // A position left outside a shrunken list comes back by the same rule.
        {7, 1, 3, 2}, {5, -1, 3, 1},
    };
    for (const auto& c : cases) {
        palette.state().setIndex(c.index);
        palette.moveSelection(c.step, c.count);
        EXPECT_EQ(palette.state().index(), c.expected) << c.index << " " << c.step << " " << c.count;
    }
}

TEST_F(CommandPaletteTest, arrowsWrapAndTypingHighlightsTheFirstRow)
{
    palette.show();
    ASSERT_TRUE(palette.isVisible());
    QTest::keyClicks(field(), QStringLiteral("sticky"));
    ASSERT_EQ(palette.view()->shownItems().size(), 3);
    // Three rows with the highlight on 0: Up wraps to 2, Down wraps back to 0, and one more Down
    // gives 1.
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(palette.state().index(), 2);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(palette.state().index(), 0);
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(palette.state().index(), 1);
    EXPECT_TRUE(palette.view()->list()->shownRows().at(1)->selected());
    // The caret never moved: the arrows are the list's.
    EXPECT_EQ(field()->cursorPosition(), 6);
    // The extra letter makes "stickys", which matches no row. The highlight still goes from 1 back
    // to 0, and Down on the empty list leaves it there.
    QTest::keyClick(field(), Qt::Key_S);
    EXPECT_EQ(palette.state().index(), 0);
    ASSERT_TRUE(palette.view()->shownItems().isEmpty());
    QTest::keyClick(field(), Qt::Key_Down);
    EXPECT_EQ(palette.state().index(), 0);

    // Return on a highlighted row runs that row and hides the palette.
    field()->setText(QStringLiteral("evening"));
    // "evening" finds "Evening Sweep" first and the "Evening" set second, so one Down picks the
    // set. If calls held "sweep", Return would have run the first row and not the highlighted one.
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(palette.isVisible());
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first().startsWith("set ")) << qPrintable(calls.join(","));

    // The next show starts empty, with the first row.
    palette.show();
    EXPECT_EQ(field()->text(), QString());
    EXPECT_EQ(palette.state().index(), 0);
}

// Where no clear margin can show (no compositor, or xcompmgr, which shadows every window whole),
// the palette's window is its card alone, cut to the card's corners; with clear margins the card
// sits inside them.
TEST_F(CommandPaletteTest, theWindowIsTheCardWhereNoClearMarginShows)
{
    palette.show();
    PaletteView& view = *palette.view();
    // Kept for comparison before the margins are taken away. The palette's width includes the
    // margins, so the card is narrower than it by twice marginSide.
    const QSize withMargins = palette.panel()->size();
    EXPECT_EQ(withMargins.width(), CommandPalette::width);
    EXPECT_EQ(view.cardRect(), view.rect().adjusted(PaletteView::marginSide, PaletteView::marginTop, -PaletteView::marginSide,
                                   -PaletteView::marginBottom));
    // Both flags are set by hand, so the result does not depend on the display the test runs on.
    // refresh() comes after them and brings the panel's size and mask into line.
    view.setCardOnly(true);
    view.setTranslucent(false);
    view.refresh();
    EXPECT_EQ(palette.panel()->size(), withMargins - QSize(2 * PaletteView::marginSide, PaletteView::marginTop + PaletteView::marginBottom));
    EXPECT_EQ(view.cardRect(), view.rect());
    EXPECT_FALSE(palette.panel()->mask().contains(QPoint(0, 0))) << "cut to the card's corners";
    EXPECT_TRUE(palette.panel()->mask().contains(view.rect().center()));
    // The search field keeps its place inside the card.
    const QLineEdit* field = view.findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(view.cardRect().contains(QRect(field->mapTo(&view, QPoint()), field->size())));
    EXPECT_GE(field->mapTo(&view, QPoint()).y(), 0);
    saveGrab(view.grab(), QStringLiteral("palette-card-only"));
}

// The search line's placeholder reads at 3:1 on the glass, light and dark.
TEST_F(CommandPaletteTest, thePlaceholderReadsOnTheGlass)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Theme::applyAppearance(dark ? Prefs::Appearance::dark : Prefs::Appearance::light);
        palette.show();
        PaletteView& view = *palette.view();
        QLineEdit* field = view.findChild<QLineEdit*>();
        ASSERT_TRUE(field && field->text().isEmpty());
        // Twice the view's size in pixels, with a device pixel ratio of 2: the view paints in its
        // usual units, but the letters get more pixels to measure.
        QImage shot(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        // A plain colour takes the place of whatever would lie behind the window, so the contrast
        // is measured on a known ground.
        shot.fill(dark ? Theme::rgb(0x1E1E21) : Theme::rgb(0xF7F7F9));
        view.render(&shot);
        saveGrab(QPixmap::fromImage(shot), dark ? QStringLiteral("palette-dark") : QStringLiteral("palette-light"));
        // The box is in the image's pixels, not in the view's units, hence the factor 2 on both
        // position and size. Without it the box would miss the field's place in the image.
        const QRect box(field->mapTo(&view, QPoint()) * 2, field->size() * 2);
        const TextContrast::Measure m = TextContrast::measure(shot, box);
        EXPECT_GE(m.ratio, 3.0) << m.ink.name().toStdString() << " on " << m.background.name().toStdString();
        palette.hide();
    }
    // The appearance is set for the whole program and outlives the fixture, so it is put back for
    // the tests that follow.
    Theme::applyAppearance(Prefs::Appearance::system);
}

TEST_F(CommandPaletteTest, noMatchCapturesTheLineAsASticky)
{
    palette.show();
    // The prompt quotes the line as typed, blanks included, while the capture takes it apart:
    // "tomorrow 9am" gives the due time, "!!" the alert level, and "pay rent" is left as the text.
    // The fixed clock stands on 11 March 2026, so tomorrow is the 12th.
    QTest::keyClicks(field(), QStringLiteral("  pay rent tomorrow 9am !! "));
    EXPECT_EQ(palette.view()->emptyText(), "Press ↵ to capture “  pay rent tomorrow 9am !! ”");
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(palette.isVisible());
    ASSERT_EQ(live().size(), 1);
    EXPECT_EQ(live().first()->plainText(), "pay rent");
    EXPECT_EQ(live().first()->due(), calendar.make(2026, 3, 12, 9, 0));
    EXPECT_EQ(live().first()->level(), AlertLevel::stays);
    EXPECT_TRUE(model.toast()->text.startsWith(QStringLiteral("Stuck")));

    // A plan line is captured as a sticky too; a highlight past the list with a blank line does nothing.
    palette.show();
    QTest::keyClicks(field(), QStringLiteral("today: 9 standup"));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(live().size(), 2);
    palette.show();
    // The empty query lists 23 rows, so 99 points at none of them. Return has no row to run and no
    // text to capture, yet the palette still hides.
    palette.state().setIndex(99);
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(live().size(), 2);
}

// A pasted query that matches nothing shows as much of itself as the list's room holds, ended with
// an ellipsis: the label lays out all it is given each time it is measured. Return still captures
// the whole query.
TEST_F(CommandPaletteTest, aLongQueryShowsOnlyWhatTheListsRoomHolds)
{
    palette.show();
    // Measured with the full list showing, as the upper bound for the panel once the long prompt
    // takes the list's place.
    const int fullHeight = palette.panel()->height();
    QLabel* label = palette.view()->emptyLabel();
    field()->setText(QStringLiteral("zebra"));
    EXPECT_EQ(label->text(), palette.view()->emptyText()) << "a short line shows whole";
    QString query;
    // Each round adds 13 characters, so the loop stops after 2308 rounds with 30004 characters.
    while (query.size() < 30000)
        query += QStringLiteral("zebra quartz ");
    field()->setText(query);
    // emptyText() keeps the whole query; the shortening is done only in the text given to the
    // label.
    EXPECT_EQ(palette.view()->emptyText(), QStringLiteral("Press ↵ to capture “") + query + QStringLiteral("”"));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Press ↵ to capture “zebra quartz zebra")));
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("…”")));
    EXPECT_LT(label->text().size(), 4000);
    EXPECT_LE(label->height(), PaletteView::maxListHeight);
    EXPECT_LE(palette.panel()->height(), fullHeight);
    // It fills its room: the line with a few more characters would not fit.
    const QString longer = label->text().chopped(2) + query.mid(label->text().size() - 22, 8) + QStringLiteral("…”");
    // Lays the longer text out as the label does: wrapped in the column less 16 on either side,
    // with 16 more above and below. The height of 100000 is only there so that the rectangle sets
    // no limit.
    EXPECT_GT(16 + QFontMetrics(label->font()).boundingRect(QRect(0, 0, PaletteView::columnWidth - 32, 100000),
                       Qt::AlignCenter | Qt::TextWordWrap, longer).height() + 16,
        PaletteView::maxListHeight);
    saveGrab(palette.view()->grab(), QStringLiteral("palette-long-query"));

    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(live().size(), 1);
    EXPECT_EQ(live().first()->plainText(), query.trimmed());
}

TEST_F(CommandPaletteTest, rowsRunWhatTheySay)
{
    Note* groceries = nullptr;
    // Looks the note up by title, as the order of model.notes() is not relied on. The conditional
    // keeps an earlier find when later titles differ.
    for (Note* note : model.notes())
        groceries = note->title() == "Groceries" ? note : groceries;
    ASSERT_TRUE(groceries);
    // Runs the first match without showing the palette. run() gets a pointer into found, which
    // lives until the lambda ends. A failed ASSERT leaves only the lambda, so the queries after it
    // still run.
    const auto runFirst = [&](const char* query) {
        const QList<PaletteItem> found = palette.items(QString::fromUtf8(query));
        ASSERT_FALSE(found.isEmpty()) << query;
        palette.run(&found.first());
    };
    for (const char* query : {"plan my", "canvas", "meeting", "sweep", "shortcuts", "about", "widget"})
        runFirst(query);
    EXPECT_EQ(calls, QStringList({"plan", "canvas", "meeting", "sweep", "help", "about", "widget"}));

    // Comes before any note is selected, which is the case where pinning can only answer with a
    // toast.
    runFirst("pin current");
    EXPECT_EQ(model.toast()->text, "Open a note first");
    runFirst("groceries");
    // mid(7) skips the seven calls of the loop above. Running a note's row does two things: it
    // calls the "all notes" callback and selects that note in the model.
    EXPECT_EQ(calls.mid(7), QStringList({"all notes"}));
    EXPECT_EQ(model.selectedNote(), groceries->uuid());

    runFirst("presentation");
    EXPECT_TRUE(model.device().presentation);
    // The row's title changed with the mode, so the second query finds the same row under its new
    // name and switches the mode back.
    runFirst("turn off presentation");
    EXPECT_FALSE(model.device().presentation);
    runFirst("new sticky");
    EXPECT_EQ(live().size(), 1);
}

TEST_F(CommandPaletteTest, aRestingPointerKeepsTheFirstRow)
{
    palette.show();
    PaletteList* list = palette.view()->list();
    ASSERT_GT(list->shownRows().size(), 3);
    MenuRow* third = list->shownRows().at(2);
    // The event is the same both times it is sent; what differs is the position the pointer
    // callback returns. Unchanged since show(), it counts as a resting mouse, and 40 further down
    // as a moved one. Without that distinction, a palette opening under the mouse would lose its
    // first-row highlight, and Return would run some other row.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(third, &enter);
    EXPECT_EQ(palette.state().index(), 0);
    pointer += QPoint(0, 40);
    QCoreApplication::sendEvent(third, &enter);
    EXPECT_EQ(palette.state().index(), 2);
    // A click runs the clicked row, whatever is highlighted.
    QTest::mouseClick(list->shownRows().at(3), Qt::LeftButton);
    EXPECT_FALSE(palette.isVisible());
    // Index 3 is "Plan My Day", while the highlight was on index 2, "New Note".
    EXPECT_EQ(calls, QStringList({"plan"}));
}

TEST_F(CommandPaletteTest, placesItselfAndFollowsItsList)
{
    // Centred across the screen, with a gap above that fits 16% of its height. In the first case x
    // is (1440 - 640) / 2 = 400 and y is 25 + 140 = 165. In the second x is 1440 + 640 = 2080, and
    // 172.8 rounds to 173. Both offsets start from the screen's own corner, which matters on a
    // second screen.
    EXPECT_EQ(CommandPalette::frameFor(QRect(0, 25, 1440, 875), QSize(640, 300)), QRect(400, 165, 640, 300));
    EXPECT_EQ(CommandPalette::frameFor(QRect(1440, 0, 1920, 1080), QSize(640, 300)), QRect(2080, 173, 640, 300));

    palette.show();
    const QRect full = palette.panel()->geometry();
    EXPECT_EQ(full.width(), 640);
    // The list is at most 340 high; a shorter list shrinks the panel below a fixed top edge.
    EXPECT_EQ(palette.view()->list()->height(), PaletteView::maxListHeight);
    QTest::keyClicks(field(), QStringLiteral("groceries"));
    const QRect one = palette.panel()->geometry();
    EXPECT_EQ(one.topLeft(), full.topLeft());
    EXPECT_LT(one.height(), full.height());
    EXPECT_EQ(palette.view()->list()->headerBefore(0), "Notes");
    field()->clear();
    EXPECT_EQ(palette.view()->list()->headerBefore(0), "Commands");
    // Sixteen commands and three set rows come before the notes, so index 19 is the first note.
    EXPECT_EQ(palette.view()->list()->headerBefore(16 + 3), "Notes");
    // The "Commands" header stands above the first row, so that row's top depends on the height of
    // the header's font and cannot be a fixed number.
    EXPECT_EQ(palette.view()->list()->rowTop(0), 8 + 2 + QFontMetrics(Theme::systemFont(11, QFont::DemiBold)).height() + 4);
}

TEST_F(CommandPaletteTest, clickingElsewhereOrEscapeHidesIt)
{
    palette.show();
    ASSERT_TRUE(palette.isVisible());
    QWidget other;
    other.show();
    other.activateWindow();
    // Sent by hand, as whether activating the other window delivers this event in time is up to
    // the window system.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(palette.panel(), &deactivate);
    EXPECT_FALSE(palette.isVisible());

    palette.show();
    QTest::keyClicks(field(), QStringLiteral("x"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(live().size(), 0);
}

// The main menu's handle on a real palette.
class PaletteHandle : public CommandPaletteService {
public:
    explicit PaletteHandle(CommandPalette& palette) : palette(palette) {}
    void show() override { palette.show(); }
    bool isVisible() const override { return palette.isVisible(); }
    void hide() override { palette.hide(); }
    void pasteStickyFromClipboard() override {}
    // A reference, not owned: the palette has to outlive the handle, as the fixture's palette does
    // for a handle local to a test.
    CommandPalette& palette;
};

TEST_F(CommandPaletteTest, ctrlKInTheMainMenuOpensIt)
{
    PaletteHandle handle(palette);
    LaunchServices services;
    services.palette = &handle;
    // The menu reaches the palette through the pointer in services, so handle is declared first
    // and is destroyed after the menu.
    std::unique_ptr<MainMenu> menu = MainMenu::build(model, services, MainMenu::Panels{});
    QAction* item = menu->itemForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_K), nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(MainMenu::titleOf(item), "Command Palette");
    item->trigger();
    EXPECT_TRUE(palette.isVisible());
}

// Sends an Enter event, from a pointer that moved, to each row as it is moved: as a real display
// does when a scroll moves a row under the pointer.
class EnterOnMove : public QObject {
public:
    // Installed on the application and not on single rows, so rows that the list creates later,
    // while scrolling, are seen as well.
    explicit EnterOnMove(QPoint& pointer) : m_pointer(pointer) { qApp->installEventFilter(this); }
    ~EnterOnMove() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_sending stops a loop: if handling the Enter moves rows again, those moves would
        // otherwise each send another Enter from inside the first.
        if (event->type() == QEvent::Move && !m_sending && qobject_cast<MenuRow*>(watched)) {
            m_sending = true;
            // Changes the fixture's own pointer before sending, so the palette cannot ignore the
            // Enter as coming from a resting mouse. That leaves the scrolling itself as the only
            // reason to ignore it.
            m_pointer += QPoint(0, 1);
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(watched, &enter);
            m_sending = false;
        }
        // False lets the move go on to the row, so the list behaves as it would without the
        // filter.
        return false;
    }

private:
    QPoint& m_pointer;
    bool m_sending = false;
};

// Arrow keys scroll the list under a resting pointer: the rows passing under it keep the
// highlight where the keys put it, and every row shown is a live one.
TEST_F(CommandPaletteTest, arrowsScrollingRowsUnderThePointerKeepTheKeysHighlight)
{
    palette.show();
    PaletteList* list = palette.view()->list();
    const qsizetype count = palette.view()->shownItems().size();
    ASSERT_GT(count, list->shownRows().size());
    // Installed after show(), so the moves of the first layout send nothing.
    EnterOnMove entering(pointer);
    // With 23 rows the loop takes 25 steps: step 23 wraps to 0 and step 25 ends on 2. The Up after
    // the loop then gives 1, which is (count + 1) % count.
    for (int step = 1; step <= count + 2; ++step) {
        QTest::keyClick(field(), Qt::Key_Down);
        ASSERT_EQ(palette.state().index(), step % count) << step;
        // Exactly one means both that the highlighted row was scrolled into view and that no other
        // shown row kept an old mark.
        int selected = 0;
        for (const MenuRow* row : list->shownRows())
            selected += row->selected() ? 1 : 0;
        EXPECT_EQ(selected, 1) << step;
    }
    QTest::keyClick(field(), Qt::Key_Up);
    EXPECT_EQ(palette.state().index(), (count + 1) % count);
}

TEST_F(CommandPaletteTest, tenThousandNotesMakeOnlyTheRowsInView)
{
    model.withoutUndo([&] {
        for (int i = 0; i < 10000; ++i) {
            Note* note = model.context().insert(std::make_unique<Note>());
            note->setTitle(QStringLiteral("Note %1").arg(i));
            note->setSpace(QStringLiteral("Inbox"));
        }
    });
    model.reload();
    palette.show();
    PaletteList* list = palette.view()->list();
    // That is 10023 items, while the row widgets stay under 20. The number of widgets thus depends
    // on the height of the list and not on how many notes there are.
    EXPECT_EQ(palette.view()->shownItems().size(), 16 + 3 + 4 + 10000);
    EXPECT_LT(list->shownRows().size(), 20);
    // Walking up from the first row lands on the last note, scrolled into view.
    QTest::keyClick(field(), Qt::Key_Up);
    ASSERT_FALSE(list->shownRows().isEmpty());
    EXPECT_TRUE(list->shownRows().last()->selected());
    EXPECT_LT(list->shownRows().size(), 20);
}

TEST_F(CommandPaletteTest, looksInLightAndDark)
{
    palette.show();
    for (bool dark : {false, true}) {
        // The colours are set on the panel alone, so the program's appearance is untouched and
        // needs no reset. The assert makes sure the field takes its look from the panel before any
        // picture is saved.
        palette.panel()->setPalette(Theme::palette(dark));
        ASSERT_EQ(Theme::isDark(Theme::appearanceOf(field())), dark);
        palette.state().setQuery(QString());
        palette.state().setIndex(2);
        saveGrab(palette.view()->grab(), dark ? QStringLiteral("palette-all-dark") : QStringLiteral("palette-all-light"));
        palette.state().setQuery(QStringLiteral("stick"));
        saveGrab(palette.view()->grab(), dark ? QStringLiteral("palette-stick-dark") : QStringLiteral("palette-stick-light"));
        // Matches no title or folder, so this picture shows the capture prompt in place of the
        // list.
        palette.state().setQuery(QStringLiteral("buy milk tomorrow"));
        saveGrab(palette.view()->grab(), dark ? QStringLiteral("palette-none-dark") : QStringLiteral("palette-none-light"));
    }
}

} // namespace
