// The Today and Resurfaced cards offscreen: what they show, what their controls do, and grabs of
// both in light and dark for a look.
#include "Model/NoteOps.h"
#include "Model/TodayOps.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "WidgetTestApp.h"

#include "Planning/ResurfaceWidget.h"
#include "Planning/TodayWidget.h"
#include "Planning/WidgetChrome.h"
#include "Store/TodayItem.h"
#include "UI/Indicators.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Puts real card widgets on a model kept in a temporary folder. Members are built from top to
// bottom and destroyed in reverse, so the folder exists before the harness takes its path and
// outlives it.
class WidgetCardsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The same moment that note() counts back from, so a note's age in days is exact whatever the
    // date of the run.
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    NotesHarness harness{folder.path()};
    // Refers into the harness, so it has to be declared after it.
    AppModel& model = harness.model;
    const Calendar cal = TestTime::calendar();

    // A card as the desk shows it: the content in its chrome at its natural height.
    struct Card {
        // Owned here and movable but not copyable, so card() can hand it out by value. A test
        // keeps its Card for as long as it uses the content.
        std::unique_ptr<WidgetChrome> chrome;
        // Changes to the content reach the layout through queued events, which may queue more, so
        // several turns pass before the height is read. The last turn delivers what the resize
        // itself sets off. Call it after a change and before measuring or grabbing.
        void fit()
        {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            chrome->resize(WidgetChrome::cardWidth, chrome->naturalHeight());
            QCoreApplication::processEvents();
        }
    };
    // Both callbacks given to the chrome do nothing, so the card does not follow its content
    // through them: the test calls fit() itself.
    static Card card(QWidget* content)
    {
        Card made{std::make_unique<WidgetChrome>(content, [](int) {}, [] {})};
        // Set before show(), because the window's native surface has to be created with
        // transparency.
        made.chrome->setAttribute(Qt::WA_TranslucentBackground);
        made.chrome->show();
        made.fit();
        return made;
    }

    // A note starts as just opened, so its opened time is set back by hand; doing that outside
    // undo leaves no extra step for a test that undoes something later.
    Note* note(const QString& title, int openedDaysAgo, const QList<BlockData>& blocks)
    {
        Note* made = model.noteOps().newNote(title, std::nullopt, blocks, false);
        model.withoutUndo([&] { made->setOpened(cal.addDays(TestTime::worked(cal), -openedDaysAgo)); });
        return made;
    }

    // Grabs light first and dark second, so the card is left with the dark palette afterwards.
    static void grabBoth(Card& shown, const QString& name)
    {
        for (bool dark : {false, true}) {
            shown.chrome->setPalette(Theme::palette(dark));
            shown.fit();
            // The ring eases to its value; the grab shows where it ends.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                // The rings are looked up again on each poll, so no pointer is held while events
                // run. With no ring in the card the condition is true at once.
                const QList<ProgressRing*> rings = shown.chrome->findChildren<ProgressRing*>();
                return std::none_of(rings.cbegin(), rings.cend(), [](const ProgressRing* ring) { return ring->isAnimating(); });
            }, 3000));
            saveGrab(shown.chrome->grab(), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        }
    }
};

TEST_F(WidgetCardsTest, todayShowsItsCountRingAndStruckDoneLines)
{
    auto* today = new TodayWidget(model);
    Card shown = card(today);
    EXPECT_EQ(today->countText(), "0 of 0");
    // An empty list gives 0 and not the result of dividing 0 by 0.
    EXPECT_EQ(today->progress(), 0);
    EXPECT_TRUE(today->addButton()->isVisible());
    // The baseline for checking later that lines make the card taller.
    const int emptyHeight = shown.chrome->naturalHeight();
    grabBoth(shown, QStringLiteral("today-card-empty"));

    // The last text is long enough to overrun two lines at the card's width, which the ellipsis
    // check below depends on.
    for (const char* text : {"Water the plants", "Call the bank about the new card before the branch closes at four",
                             "Book the dentist for next week and ask about the bill from the last visit too"})
        model.todayOps().addTodayItem(QString::fromUtf8(text));
    model.todayOps().toggleTodayItem(*model.today().first());
    shown.fit();
    EXPECT_EQ(today->countText(), "1 of 3");
    EXPECT_DOUBLE_EQ(today->progress(), 1.0 / 3);
    EXPECT_GT(shown.chrome->naturalHeight(), emptyHeight);

    // The tests keep the id and ask for the circle, text or row anew each time, since a line's
    // widgets can be rebuilt when the list changes.
    const QUuid done = model.today().first()->uuid();
    EXPECT_TRUE(today->circle(done)->on());
    EXPECT_TRUE(today->rowText(done)->struck());
    EXPECT_EQ(today->row(done)->accessibleDescription(), "done");
    const QUuid longest = model.today().last()->uuid();
    EXPECT_FALSE(today->rowText(longest)->struck());
    // Laid out at the width the text really has in the card: a text is cut to two lines, the
    // second ending in an ellipsis.
    const QStringList lines = today->rowText(longest)->lines(today->rowText(longest)->width());
    EXPECT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…"))) << lines.join(u'|').toStdString();
    grabBoth(shown, QStringLiteral("today-card"));

    // The circle ticks through the model; the last open one clears the list.
    QTest::mouseClick(today->circle(model.today()[1]->uuid()), Qt::LeftButton, {}, QPoint(8, 8));
    // Indexes still match after the click before it, because ticking a line leaves it in the list.
    QTest::mouseClick(today->circle(model.today()[2]->uuid()), Qt::LeftButton, {}, QPoint(8, 8));
    // Cleared means that everything is ticked, not removed: the three lines remain and are
    // counted.
    EXPECT_EQ(today->countText(), "3 of 3");
    EXPECT_EQ(model.toast()->text, "Today’s list cleared. Nice.");

    // A line unticked elsewhere (the weekly reset, the widget extension) shows too.
    model.withoutUndo([&] { model.today().first()->setDone(false); });
    // The item was changed directly and not through the card, so the card hears of it on a later
    // turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(today->circle(done)->on());
    EXPECT_FALSE(today->rowText(done)->struck());

    today->removeLine(done);
    EXPECT_EQ(model.today().size(), 2);
    // The removed line was the unticked one, so the two left are both done.
    EXPECT_EQ(today->countText(), "2 of 2");
    // An id without a line gives null, so callers have to check before using the row.
    EXPECT_EQ(today->row(done), nullptr);
}

TEST_F(WidgetCardsTest, theAddFieldCommitsOnReturnAndDropsTheDraftOnEscape)
{
    auto* today = new TodayWidget(model);
    Card shown = card(today);
    today->startAdding();
    EXPECT_TRUE(today->adding());
    EXPECT_TRUE(today->field()->isVisible());
    // The add button and the field take turns: one is hidden while the other shows.
    EXPECT_FALSE(today->addButton()->isVisible());
    EXPECT_EQ(today->field()->placeholderText(), "Add for today…");

    // The spaces around the text are there to be trimmed; the item checked below has none.
    QTest::keyClicks(today->field(), QStringLiteral("  Pack the bag  "));
    QTest::keyClick(today->field(), Qt::Key_Return);
    EXPECT_FALSE(today->adding());
    EXPECT_TRUE(today->addButton()->isVisible());
    ASSERT_EQ(model.today().size(), 1);
    EXPECT_EQ(model.today().first()->text(), "Pack the bag");

    today->startAdding();
    QTest::keyClicks(today->field(), QStringLiteral("   "));
    QTest::keyClick(today->field(), Qt::Key_Return);
    EXPECT_FALSE(today->adding());
    // Whitespace alone trims to nothing, so Return closes the field and leaves the model as it
    // was.
    EXPECT_EQ(model.today().size(), 1) << "a blank draft adds nothing";

    today->startAdding();
    QTest::keyClicks(today->field(), QStringLiteral("Never mind"));
    QTest::keyClick(today->field(), Qt::Key_Escape);
    EXPECT_FALSE(today->adding());
    EXPECT_EQ(model.today().size(), 1);
    today->startAdding();
    EXPECT_EQ(today->draft(), "") << "opened again, the field starts empty";

    // A long line is added whole.
    const QString longLine(500, u'x');
    // The field is still open from the startAdding() above. Setting the draft directly spares 500
    // key events and takes the same text to commit().
    today->setDraft(longLine);
    today->commit();
    EXPECT_EQ(model.today().last()->text(), longLine);
}

// A line's menu opens without a loop of its own: the line can be rebuilt away while its menu is
// open (ticked elsewhere) and takes the menu with it; Remove removes the line.
TEST_F(WidgetCardsTest, aLineMenuGoesWithItsLine)
{
    auto* today = new TodayWidget(model);
    Card shown = card(today);
    for (const char* text : {"Water the plants", "Call the bank"})
        model.todayOps().addTodayItem(QString::fromUtf8(text));
    shown.fit();

    // Opens the line's menu as a right click does and, once the menu is up, runs `step` on it.
    const auto withMenuOpen = [&](const QUuid& id, const std::function<void(QMenu&)>& step) {
        QWidget* line = today->row(id);
        // In a lambda this returns from the lambda alone; the test goes on after a failure here.
        ASSERT_TRUE(line);
        bool stepped = false;
        // Fires on each turn of the event loop, so it finds the menu whether the handler returns
        // at once or runs a loop of its own.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // Stopped before `step` runs, since a step that lets events through could
                // otherwise be entered a second time.
                poll.stop();
                stepped = true;
                step(*menu);
            }
        });
        poll.start(0);
        // Only a menu run in a loop of its own could still be up here: it is not left hanging.
        const QDeadlineTimer bound(5000);
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &guard, [&] {
            // Until the five seconds are over the guard does nothing; after that it closes
            // whatever popup is open, which would end a nested loop and let sendEvent() return.
            if (bound.hasExpired()) {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            }
        });
        guard.start(10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), line->mapToGlobal(QPoint(4, 4)));
        // Delivered synchronously: the line's handler has finished by the time this returns, and
        // the wait below then lets the poll find the menu.
        QApplication::sendEvent(line, &event);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stepped; }, 5000));
    };

    // Ticked elsewhere (the widget extension) while its menu is open: the line is rebuilt and its
    // menu goes with it.
    const QUuid water = model.today().first()->uuid();
    // A QPointer turns null when its widget is destroyed, which tells the old line apart from the
    // rebuilt one that row() gives for the same id.
    QPointer<QWidget> oldLine = today->row(water);
    QPointer<QMenu> shownMenu;
    withMenuOpen(water, [&](QMenu& menu) {
        shownMenu = &menu;
        model.withoutUndo([&] { model.today().first()->setDone(true); });
    });
    // The line and menu need not be destroyed during the change itself, so the check waits for
    // both pointers to turn null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !oldLine && !shownMenu; }, 5000));
    EXPECT_TRUE(today->circle(water)->on());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Remove in the menu removes the line.
    const QUuid bank = model.today().last()->uuid();
    oldLine = today->row(bank);
    withMenuOpen(bank, [](QMenu& menu) {
        ASSERT_EQ(menu.actions().size(), 1);
        EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Remove"));
        // trigger() runs the action but does not close the menu as a click would, so the menu is
        // closed separately.
        menu.actions().first()->trigger();
        menu.close();
    });
    EXPECT_EQ(model.today().size(), 1);
    EXPECT_EQ(today->row(bank), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !oldLine; }, 5000));
}

TEST_F(WidgetCardsTest, resurfacedShowsTheNoteItsAgeAndItsAnswers)
{
    // Counts how often the card asks for the full list of notes; the title click further down
    // should make it exactly one.
    int allNotes = 0;
    auto* resurface = new ResurfaceWidget(model, [&allNotes] { ++allNotes; });
    Card shown = card(resurface);
    EXPECT_EQ(resurface->shownNote(), std::nullopt);
    // The header is drawn in capitals, while headerTitle() gives the text as written.
    EXPECT_EQ(resurface->shownHeaderTitle(), "RESURFACED");
    EXPECT_EQ(resurface->emptyText(), ResurfaceWidget::emptyMessage);
    const int emptyHeight = shown.chrome->naturalHeight();
    grabBoth(shown, QStringLiteral("resurfaced-card-empty"));

    // 23 days hold three full weeks, which is the age the header names.
    Note* trip = note(QStringLiteral("Trip to Lisbon in the spring with the whole family"), 23,
        {paragraph(QStringLiteral("Flights from Gatwick on the Friday evening, back on Monday")),
         paragraph(QStringLiteral("Hotel near the river, two rooms, breakfast included if we can")),
         paragraph(QStringLiteral("Tram 28, the castle, pastries in Belém and a day in Sintra"))});
    // Opened 22 days ago, so it is due as well, but waits behind the trip until that has been
    // answered.
    Note* untitled = note(QString(), 22, {paragraph(QStringLiteral("Loose thought"))});
    shown.fit();
    EXPECT_EQ(resurface->shownNote(), trip->uuid());
    EXPECT_EQ(resurface->headerTitle(), "Resurfaced · 3 weeks ago");
    EXPECT_EQ(resurface->shownHeaderTitle(), "RESURFACED · 3 WEEKS AGO");
    EXPECT_EQ(resurface->snippetText(), trip->snippet());
    EXPECT_GT(shown.chrome->naturalHeight(), emptyHeight);
    grabBoth(shown, QStringLiteral("resurfaced-card"));

    // Each answer brings the next note, then the empty state.
    resurface->button(QStringLiteral("Later"))->click();
    EXPECT_EQ(model.toast()->text, "Will resurface in 2 weeks");
    EXPECT_EQ(resurface->shownNote(), untitled->uuid());
    EXPECT_EQ(resurface->titleText(), "Untitled");
    // Letting go archives the note instead of deleting it, which is why the undo below can bring
    // it back.
    resurface->button(QStringLiteral("Let go"))->click();
    EXPECT_TRUE(untitled->archived());
    EXPECT_EQ(resurface->shownNote(), std::nullopt);
    // The toast's action is the undo. The card is then told by hand that the desk changed and
    // needs a turn of the event loop to pick its note again.
    model.toast()->action();
    model.deskChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(resurface->shownNote(), untitled->uuid()) << "undone";

    // The title opens the note with every note listed.
    resurface->button(QStringLiteral("title"))->click();
    EXPECT_EQ(allNotes, 1);
    // Opening selects the note and shows the window once. It also makes the note freshly opened,
    // so after a turn of the event loop the card has nothing left to offer.
    EXPECT_EQ(model.selectedNote(), untitled->uuid());
    EXPECT_EQ(harness.window.shows, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(resurface->shownNote(), std::nullopt) << "just opened";
}

TEST_F(WidgetCardsTest, stickItReplacesTheCardContent)
{
    note(QStringLiteral("Trip"), 30, {paragraph(QStringLiteral("Flights")), paragraph(QStringLiteral("Hotel"))});
    // The callback can stay empty because this test never clicks the title.
    auto* resurface = new ResurfaceWidget(model, {});
    Card shown = card(resurface);
    resurface->button(QStringLiteral("Stick it"))->click();
    QCoreApplication::processEvents();
    // The sticky gets the title on its first line and the two paragraphs joined by a dot on the
    // second.
    EXPECT_EQ(model.stickies().first()->plainText(), "Trip\nFlights · Hotel");
    EXPECT_EQ(resurface->shownNote(), std::nullopt);
}

} // namespace
