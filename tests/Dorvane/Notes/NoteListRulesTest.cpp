/*
 * Checks the rules that decide what a note list shows: day labels, date groups, filter titles,
 * text folding for search, and which notes appear in which order. The early tests pass dates or
 * text straight to the functions, with now and the calendar given explicitly. The fixture tests
 * build notes in a model on a fixed clock and read the result back as titles. One search object
 * serves a whole test, so texts it kept from an earlier call must not hide a later change.
 */
#include "DateText.h"
#include "Model/NoteOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/NotesUI.h"
#include "Model/StickyOps.h"
#include "Notes/NoteListRules.h"

#include <gtest/gtest.h>

namespace {

// Now: Wednesday 11 March 2026, 14:00 in London (en_US).
struct LabelCase {
    // Used only in the failure message, to tell which row of the table went wrong.
    const char* what;
    QDateTime date;
    const char* label;
};

TEST(RelativeDayLabel, followsTheTable)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);
    // The weekday range ends between two of these rows: 5 March 15:00 is 5 days 23 hours before
    // now and still shows "Thu", while 4 March 13:00 is 7 days 1 hour before and shows "Mar 4".
    const QList<LabelCase> cases{
        {"earlier today: the time", TestTime::at(cal, 2026, 3, 11, 9, 41), "9:41\u202FAM"},
        {"yesterday evening", TestTime::at(cal, 2026, 3, 10, 23, 59), "Yesterday"},
        {"three days ago: weekday", TestTime::at(cal, 2026, 3, 8, 10, 0), "Sun"},
        {"six whole days ago", TestTime::at(cal, 2026, 3, 5, 15, 0), "Thu"},
        {"seven whole days ago: month and day", TestTime::at(cal, 2026, 3, 4, 13, 0), "Mar 4"},
        {"an earlier year has no year", TestTime::at(cal, 2024, 12, 25, 8, 0), "Dec 25"},
        {"a future day shows its weekday", TestTime::at(cal, 2026, 3, 13, 8, 0), "Fri"},
    };
    for (const LabelCase& c : cases) {
        const QString label = DateText::relativeDay(c.date, now, cal);
        // ICU may put a narrow no-break space before AM; plain space is the same reading.
        EXPECT_EQ(QString(label).replace(u'\u202F', u' '), QString::fromUtf8(c.label).replace(u'\u202F', u' ')) << c.what;
    }
}

TEST(RelativeDayLabel, shortlyAfterMidnightTheDayBeforeYesterdayIsAWeekday)
{
    const Calendar cal = TestTime::calendar();
    // Twenty minutes past midnight puts 9 March 09:00 only 1 day, 15 hours and 20 minutes back,
    // though two calendar days lie between the dates.
    const QDateTime now = TestTime::at(cal, 2026, 3, 11, 0, 20);
    // One day and more than twelve hours: not "Yesterday", and one whole day counts as a weekday.
    EXPECT_EQ(DateText::relativeDay(TestTime::at(cal, 2026, 3, 9, 9, 0), now, cal), "Mon");
}

TEST(NoteGroupOf, edgesOfTheWeekAndMonth)
{
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);
    // Midnight seven calendar days before 11 March. The edge belongs to the week, and one second
    // earlier falls into the month. The month's edge works the same way: 9 February is 30 days
    // back and still counts.
    const QDateTime weekStart = TestTime::at(cal, 2026, 3, 4);
    EXPECT_EQ(NoteGroups::groupOf(false, TestTime::at(cal, 2026, 3, 11, 0, 0), now, cal), NoteGroup::today);
    // "Today" starts at midnight, not 24 hours ago, so a note from 23:59 last night is already in
    // the week group.
    EXPECT_EQ(NoteGroups::groupOf(false, TestTime::at(cal, 2026, 3, 10, 23, 59), now, cal), NoteGroup::week);
    EXPECT_EQ(NoteGroups::groupOf(false, weekStart, now, cal), NoteGroup::week);
    EXPECT_EQ(NoteGroups::groupOf(false, weekStart.addSecs(-1), now, cal), NoteGroup::month);
    EXPECT_EQ(NoteGroups::groupOf(false, TestTime::at(cal, 2026, 2, 9), now, cal), NoteGroup::month);
    EXPECT_EQ(NoteGroups::groupOf(false, TestTime::at(cal, 2026, 2, 9).addSecs(-1), now, cal), NoteGroup::earlier);
    // Pinned is decided before the date, so even a note from 2020 goes to the pinned group.
    EXPECT_EQ(NoteGroups::groupOf(true, TestTime::at(cal, 2020, 1, 1), now, cal), NoteGroup::pinned);
    EXPECT_EQ(NoteGroups::fromRaw(4), NoteGroup::earlier);
    // Raw values just outside the range give nullopt rather than the nearest group.
    EXPECT_EQ(NoteGroups::fromRaw(5), std::nullopt);
    EXPECT_EQ(NoteGroups::fromRaw(-1), std::nullopt);
    EXPECT_EQ(NoteGroups::title(NoteGroup::week), "Previous 7 Days");
    EXPECT_EQ(NoteGroups::title(NoteGroup::month), "Previous 30 Days");
}

TEST(FilterTitle, namesEachFilter)
{
    // Only the last part of a folder path is shown.
    EXPECT_EQ(filterTitle(NotesFilter::space("Work/Plans")), "Plans");
    EXPECT_EQ(filterTitle(NotesFilter::tag("work")), "#work");
    EXPECT_EQ(filterTitle(NotesFilter::all()), "All Notes");
    EXPECT_EQ(filterTitle(NotesFilter::inbox()), "Drawer");
    EXPECT_EQ(filterTitle(NotesFilter::today()), "Today");
    EXPECT_EQ(filterTitle(NotesFilter::desk()), "On Desktop");
    EXPECT_EQ(filterTitle(NotesFilter::canvas()), "Canvas");
}

TEST(FoldedForSearch, foldsTheFullUnicodeWay)
{
    // Folding can lengthen text: six letters become seven here, so positions in folded text do not
    // match positions in the original.
    EXPECT_EQ(foldedForSearch("Straße"), "strasse");
    EXPECT_EQ(foldedForSearch("ſep"), "sep");
    // The lower-case word ends in the final form of sigma, which must fold to the same letter as
    // the others.
    EXPECT_EQ(foldedForSearch("ΣΊΣΥΦΟΣ"), foldedForSearch("σίσυφος"));
    EXPECT_EQ(foldedForSearch(""), "");
}

class NoteListRulesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    // Kept across calls within a test on purpose, so that texts read for one query are still there
    // when a later query follows an edit.
    NoteSearch search;

    // The updated time is set after creation and deskChanged() is called by hand, so the model
    // catches up with the direct change. Different hoursAgo values fix the order, since fewer
    // hours sorts higher; the default gives notes equal times.
    Note* note(const QString& title, const QString& space, QList<BlockData> blocks = {}, int hoursAgo = 1)
    {
        Note* made = model.noteOps().newNote(title, space, blocks, false);
        made->setUpdated(Clock::now().addSecs(-3600 * hoursAgo));
        model.deskChanged();
        return made;
    }
    QStringList titles(const NotesFilter& filter, const QString& query = {})
    {
        QStringList out;
        for (const Note* n : NoteListRules::visibleNotes(model, filter, query, search))
            out << n->title();
        return out;
    }
};

TEST_F(NoteListRulesTest, filtersFollowTheTable)
{
    // The tag is written with a capital, yet the filter for "work" must find it.
    note("work", "Work", {paragraph("#Work things")}, 1);
    note("plans", "Work/Plans", {todo("step", false, 2)}, 2);
    // "Workshop" starts with "Work" but is not inside it, so a plain prefix test on the folder
    // name would wrongly list this note.
    note("shop", "Workshop", {todo("done", true)}, 3);
    note("drawer", "Inbox", {}, 4);
    Note* linked = note("linked", "Inbox", {}, 5);
    StickyOps::NewSticky shown;
    shown.noteUUID = linked->uuid();
    shown.quiet = true;
    model.stickyOps().addSticky(shown);
    // If showing a sticky pinned the note, the desktop check below would pass without testing the
    // unpinned case.
    ASSERT_FALSE(linked->pinned());
    Note* pinned = note("pinned", "Personal", {}, 6);
    pinned->setPinned(true);
    model.deskChanged();

    EXPECT_EQ(titles(NotesFilter::space("Work")), QStringList({"work", "plans"}));
    EXPECT_EQ(titles(NotesFilter::tag("work")), QStringList({"work"}));
    EXPECT_EQ(titles(NotesFilter::today()), QStringList({"plans"}));
    EXPECT_EQ(titles(NotesFilter::inbox()), QStringList({"drawer", "linked"}));
    // Pinned first, then the unpinned note a sticky shows.
    EXPECT_EQ(titles(NotesFilter::desk()), QStringList({"pinned", "linked"}));
    // The pinned note is the oldest of the six, so only its pin can put it first.
    EXPECT_EQ(titles(NotesFilter::all()).first(), "pinned");
    EXPECT_EQ(titles(NotesFilter::all()).size(), 6);

    // What the blocks say is read again once they change: a ticked subtask leaves Today, an
    // undone one brings the note back, a new tag word joins the tag's list.
    Note* plans = *std::find_if(model.notes().begin(), model.notes().end(), [](Note* n) { return n->title() == "plans"; });
    // Set directly on the note with no deskChanged() after it, so the filter has to notice the new
    // blocks by itself. The call also records the undo step used below.
    plans->setBlocks({todo("step", true, 2)});
    EXPECT_EQ(titles(NotesFilter::today()), QStringList());
    model.undoManager()->undo();
    EXPECT_EQ(titles(NotesFilter::today()), QStringList({"plans"}));
    plans->setBlocks({paragraph("#WORK too")});
    EXPECT_TRUE(titles(NotesFilter::tag("work")).contains("plans"));
}

TEST_F(NoteListRulesTest, searchWantsEveryWordInAnyCaseAndALockedNoteOnlyByTitle)
{
    // The capital STRASSE is there for the query "straße": both fold to "strasse".
    note("Groceries", "Inbox", {paragraph("Milk and STRASSE bread")});
    note("Bread notes", "Inbox", {paragraph("sourdough")});
    Note* locked = note("Diary", "Inbox", {paragraph("bread secret")});
    locked->setLocked(true);
    model.deskChanged();

    // Spaces and tabs around and between words are dropped. "Bread notes" has only one of the two
    // words, so it is left out.
    EXPECT_EQ(titles(NotesFilter::all(), "  BREAD  milk\t"), QStringList({"Groceries"}));
    EXPECT_EQ(titles(NotesFilter::all(), "straße"), QStringList({"Groceries"}));
    // The word is in the locked note's text, which must not be revealed by a search; its title
    // still matches below.
    EXPECT_EQ(titles(NotesFilter::all(), "secret"), QStringList());
    EXPECT_EQ(titles(NotesFilter::all(), "diary"), QStringList({"Diary"}));
    // Only spaces: every note, and the text changed since the last keystroke is folded anew.
    EXPECT_EQ(titles(NotesFilter::all(), "   ").size(), 3);
    model.noteOps().renameNote(*model.notes().first(), "Sourdough starter");
    EXPECT_TRUE(titles(NotesFilter::all(), "starter").contains("Sourdough starter"));
}

TEST_F(NoteListRulesTest, equalNotesKeepTheModelsOrderAndGroupsKeepListOrder)
{
    // Replaces the helper's times with one shared instant, so that nothing but the tie rule can
    // decide the order.
    const QDateTime same = Clock::now().addSecs(-60);
    Note* a = note("a", "Inbox");
    Note* b = note("b", "Inbox");
    a->setUpdated(same);
    b->setUpdated(same);
    model.deskChanged();
    const QList<Note*> ordered = NoteListRules::visibleNotes(model, NotesFilter::all(), {}, search);
    // Built from the model's own list rather than from the order of creation, so the test does not
    // assume how the model stores new notes.
    QList<Note*> expected;
    for (Note* n : model.notes()) {
        if (n == a || n == b)
            expected << n;
    }
    EXPECT_EQ(ordered, expected);
    // Equal notes must compare as neither before the other, both ways round; a sort relies on
    // that, and a stable one then leaves them in place.
    EXPECT_FALSE(NoteListRules::sortsBefore(*a, *b));
    EXPECT_FALSE(NoteListRules::sortsBefore(*b, *a));

    const auto groups = NoteListRules::groupedByDate(ordered, Clock::now(), model.calendar());
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().first, NoteGroup::today);
}

} // namespace
