/*
 * Checks the short list for today and the offer to bring back a note that has not been opened for
 * a while. The clock is fixed, so a note's age is set by writing its opened date relative to now,
 * or by moving the clock forward. The candidate tests ask which note is offered; the tests after
 * them give the three answers, sticking it on the desktop, putting it off and archiving it, and
 * check that each one withdraws the offer. Dates, toasts and undo are checked along the way, since
 * the answers differ in which of them they touch.
 */
#include "Model/NoteOps.h"
#include "Model/TodayOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Store/TodayItem.h"

#include <gtest/gtest.h>

namespace {

class TodayResurfaceTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesHarness harness{folder.path()};
    AppModel& model = harness.model;
    const Calendar cal = TestTime::calendar();
    const QDateTime now = TestTime::worked(cal);

    QDateTime daysAgo(int days) const { return cal.addDays(now, -days); }

    // Makes the note through the normal operation, then overwrites its opened date outside undo.
    // The date must be set last, as creating a note is itself recent activity.
    Note* note(const QString& title, int openedDaysAgo, const QList<BlockData>& blocks = {paragraph(QStringLiteral("Text"))})
    {
        Note* made = model.noteOps().newNote(title, std::nullopt, blocks, false);
        model.withoutUndo([&] { made->setOpened(daysAgo(openedDaysAgo)); });
        return made;
    }

    QStringList lines() const
    {
        QStringList out;
        // Gives "order:text", with ":x" added for a ticked line, such as "2:B:x". Text and mark go
        // in through one arg call, so a "%3" typed into an item's text would not be replaced.
        for (const TodayItem* item : model.today())
            out << QStringLiteral("%1:%2%3").arg(item->order()).arg(item->text(), item->done() ? QStringLiteral(":x") : QString());
        return out;
    }

    QString toastText() const { return model.toast() ? model.toast()->text : QString(); }
};

TEST_F(TodayResurfaceTest, addingTrimsSpacesAndTabsAndAppendsAfterTheLargestOrder)
{
    model.todayOps().addTodayItem(QStringLiteral("  Water plants  "));
    EXPECT_EQ(lines(), QStringList{"1:Water plants"}) << "the first line of an empty list gets order 1";
    model.todayOps().addTodayItem(QStringLiteral(" \t "));
    model.todayOps().addTodayItem(QString());
    EXPECT_EQ(lines().size(), 1) << "blank text adds nothing";
    // With a single item moved to order 7, the next must get 8. Numbering by count would give 2
    // and put it ahead of the older line.
    model.withoutUndo([&] { model.today().first()->setOrder(7); });
    model.todayOps().addTodayItem(QStringLiteral("\tCall Mum\t"));
    // Line breaks are not spaces or tabs: they stay.
    model.todayOps().addTodayItem(QStringLiteral("Pack\n"));
    EXPECT_EQ(lines(), (QStringList{"7:Water plants", "8:Call Mum", "9:Pack\n"}));
    EXPECT_FALSE(model.undoManager()->canUndo()) << "no undo step";
    EXPECT_TRUE(toastText().isEmpty());
}

TEST_F(TodayResurfaceTest, tickingTheLastOpenLineSaysTheListIsCleared)
{
    for (const char* text : {"A", "B", "C"})
        model.todayOps().addTodayItem(QString::fromLatin1(text));
    // The pointers are taken once and used for the rest of the test, so toggling has to change the
    // items in place.
    QList<TodayItem*> items = model.today();
    model.todayOps().toggleTodayItem(*items[0]);
    model.todayOps().toggleTodayItem(*items[1]);
    EXPECT_TRUE(toastText().isEmpty()) << "another line is still open";
    EXPECT_TRUE(model.savePending());
    model.todayOps().toggleTodayItem(*items[2]);
    EXPECT_EQ(toastText(), "Today’s list cleared. Nice.");
    EXPECT_EQ(lines(), (QStringList{"1:A:x", "2:B:x", "3:C:x"}));

    // A different toast is put up first, so the check below catches both a new message and a
    // cleared one.
    model.showToast(QStringLiteral("other"));
    model.todayOps().toggleTodayItem(*items[2]);
    EXPECT_EQ(toastText(), "other") << "un-ticking never toasts";
    EXPECT_FALSE(model.undoManager()->canUndo());

    // Removing the middle line leaves a gap: C keeps order 3 and nothing is renumbered.
    model.todayOps().removeTodayItem(*items[1]);
    EXPECT_EQ(lines(), (QStringList{"1:A:x", "3:C"}));
}

struct CandidateCase {
    const char* name;
    int openedDaysAgo;
    std::optional<int> resurfaceInDays; // negative: passed
    bool locked;
    bool emptyText;
    bool candidate;
};

class ResurfaceCandidate : public TodayResurfaceTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(ResurfaceCandidate, followsTheRule)
{
    const CandidateCase& c = GetParam();
    // A divider and an empty paragraph make a note that has blocks but no text to preview, which
    // must rule it out just as having no blocks would.
    const QList<BlockData> blocks = c.emptyText
        ? QList<BlockData>{BlockData::make(BlockKind::divider, QString()), paragraph(QString())}
        : QList<BlockData>{paragraph(QStringLiteral("Some text"))};
    Note* made = note(QStringLiteral("N"), c.openedDaysAgo, blocks);
    // The later date is written only when the case has one. An unset date means the age rule
    // decides, which differs from 0, a date of exactly now.
    model.withoutUndo([&] {
        made->setLocked(c.locked);
        if (c.resurfaceInDays)
            made->setResurfaceAt(cal.addDays(now, *c.resurfaceInDays));
    });
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), c.candidate ? made : nullptr);
}

// Without a later date, a note must have been opened more than 21 days ago: 22 qualifies, exactly
// 21 does not. A later date replaces that rule both ways: once it has come, 3 days is enough, and
// while it is ahead even 40 days is not. A lock or missing text excludes the note regardless. The
// case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ResurfaceCandidate,
    ::testing::Values(CandidateCase{"opened22DaysAgo", 22, {}, false, false, true},
        CandidateCase{"opened20DaysAgo", 20, {}, false, false, false},
        CandidateCase{"opened21DaysAgoToTheMinute", 21, {}, false, false, false},
        CandidateCase{"locked", 40, {}, true, false, false},
        CandidateCase{"nothingToPreview", 40, {}, false, true, false},
        CandidateCase{"laterDateHasCome", 3, -1, false, false, true},
        CandidateCase{"laterDateIsToday", 14, 0, false, false, true},
        CandidateCase{"laterDateStillAhead", 40, 2, false, false, false},
        CandidateCase{"lockedWithLaterDate", 3, -1, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both Thirty and Forty are old enough, and the longer wait wins although Forty was made second.
// Archiving it hands the offer to Thirty.
TEST_F(TodayResurfaceTest, theNoteOpenedLongestAgoComesFirst)
{
    note(QStringLiteral("Thirty"), 30);
    Note* forty = note(QStringLiteral("Forty"), 40);
    note(QStringLiteral("Recent"), 2);
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), forty);
    model.todayOps().archiveNote(*forty);
    EXPECT_EQ(model.todayOps().resurfaceCandidate()->title(), "Thirty");
}

TEST_F(TodayResurfaceTest, stickItCopiesTheNoteOntoALilacSticky)
{
    Note* trip = note(QStringLiteral("Trip"), 30, {paragraph(QStringLiteral("Flights")), paragraph(QStringLiteral("Hotel"))});
    // Starts with a step and a date already passed, so the checks below can tell that sticking
    // clears both and does not merely leave them unset.
    model.withoutUndo([&] { trip->setResurfaceStep(2); trip->setResurfaceAt(daysAgo(1)); });
    model.todayOps().stickResurfaced(*trip);
    ASSERT_EQ(model.stickies().size(), 1);
    const Sticky* sticky = model.stickies().first();
    EXPECT_EQ(sticky->kind(), StickyKind::text);
    EXPECT_EQ(sticky->color(), PaperColor::lilac);
    EXPECT_EQ(sticky->plainText(), "Trip\nFlights · Hotel");
    EXPECT_EQ(sticky->size(), QSizeF(236, 130));
    // 330 right of and 300 below the top left of the main screen's visible frame.
    const StoredFrame frame = model.device().frames.value(sticky->uuid());
    // The stored y is the bottom edge, so the top is y + h: 875 - 300 = 575.
    EXPECT_EQ(QPointF(frame.x, frame.y + frame.h), QPointF(330, 875 - 300));
    EXPECT_EQ(toastText(), "Stuck “Trip” to your desktop");
    EXPECT_FALSE(model.toast()->hasButton());
    // Sticking counts as opening the note. The fresh opened date is what keeps it from being
    // offered again straight away, now that the later date is gone.
    EXPECT_EQ(trip->opened(), now);
    EXPECT_EQ(trip->resurfaceStep(), 0);
    EXPECT_EQ(trip->resurfaceAt(), std::nullopt);
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), nullptr);
}

TEST_F(TodayResurfaceTest, laterComesBackAfterTwoWeeksAndOpeningAnswersIt)
{
    Note* old = note(QStringLiteral("Old"), 30);
    model.todayOps().resurfaceLater(*old);
    EXPECT_EQ(toastText(), "Will resurface in 2 weeks");
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), nullptr);
    // Putting it off sets a date 14 days ahead, and that date hides the note until it comes.
    EXPECT_EQ(old->resurfaceAt(), cal.addDays(now, 14));

    clock.set(cal.addDays(now, 13));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), nullptr);
    // Two weeks on it is back, although it was "opened" by the answer only 14 days before,
    // and it stays back until it is answered or opened.
    clock.set(cal.addDays(now, 14));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), old);
    clock.set(cal.addDays(now, 15));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), old);

    // Opening after the date has passed answers the offer: the date is cleared and opened moves to
    // day 15, so the 21 day rule starts over.
    model.noteOps().showNote(old->uuid());
    EXPECT_EQ(old->resurfaceAt(), std::nullopt);
    EXPECT_EQ(old->opened(), cal.addDays(now, 15));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), nullptr);
    EXPECT_EQ(harness.window.shows, 1);
}

// Counterpart to the test above: the date is 14 days ahead when the note is opened, so it has not
// come yet and must stay. Clearing it here would lose the promised reminder.
TEST_F(TodayResurfaceTest, openingKeepsALaterDateStillAhead)
{
    Note* old = note(QStringLiteral("Old"), 30);
    model.todayOps().resurfaceLater(*old);
    model.noteOps().showNote(old->uuid());
    EXPECT_EQ(old->resurfaceAt(), cal.addDays(now, 14));
}

TEST_F(TodayResurfaceTest, letGoArchivesTheNoteAndUndoBringsItBack)
{
    Note* old = note(QStringLiteral("Old"), 30);
    // Empties the undo stack, so the step named below can only come from archiving and not from
    // making the note.
    model.undoManager()->removeAllActions();
    model.todayOps().archiveNote(*old);
    EXPECT_TRUE(old->archived());
    EXPECT_FALSE(model.notes().contains(old));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), nullptr);
    EXPECT_EQ(toastText(), "Archived. You can always search for it.");
    EXPECT_EQ(model.undoManager()->undoActionName(), "Archive Note");
    ASSERT_TRUE(model.toast()->hasButton());
    // The toast's button undoes the archiving. The note returns with its old opened date, 30 days
    // back, and is therefore offered again at once.
    model.toast()->action();
    model.deskChanged();
    EXPECT_FALSE(old->archived());
    EXPECT_TRUE(model.notes().contains(old));
    EXPECT_EQ(model.todayOps().resurfaceCandidate(), old);
}

} // namespace
