/*
 * Exercises the capture panel in-process, from the typed or pasted line to what it becomes. Tests
 * on the fixture put a line in through show, the view's state or the field itself, then commit
 * with a key or a direct call, and read the result from the model's context, its toast and two
 * recording services. Plain tests call the parsing, chip, placement and clipboard functions with
 * hand-made input, and drive a bare key panel with synthetic events. Time is fixed throughout the
 * fixture, so due dates and timer ends compare exactly. Some of the panel's work, such as
 * selecting text, is checked only after the event loop has run.
 */
#include "FakeStickyServices.h"
#include "QtPrint.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Alerts/AlertCenter.h"
#include "Capture/CapturePanel.h"
#include "Capture/CaptureView.h"
#include "Capture/CheatSheetView.h"
#include "CheatSheet.h"
#include "Model/OnboardingService.h"
#include "Shell/HelpWindow.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/Components.h"
#include "UI/KeyPanel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keeps the step number of each tick in call order, so a test can check both how many ticks a run
// of commits made and which step they named.
class RecordingOnboarding : public OnboardingService {
public:
    QList<int> steps;
    void tick(int step) override { steps << step; }
};

// Stands in for the day plan: a call is stored and nothing else happens, so a plan line shows up
// here and not among the stickies or notes.
class RecordingPlans : public PlanCaptureService {
public:
    QList<std::pair<QDateTime, QList<CheckItem>>> added;
    void addPlanItems(const QDateTime& day, const QList<CheckItem>& items) override { added.append({day, items}); }
};

// The order of the members matters. The calendar comes before the clock and the harness, which are
// built from it, and the panel comes last, so it is destroyed first, while the model and both
// recorders it was given still exist.
class CapturePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setOnboarding(&onboarding);
        capture.setPlanCapture(&plans);
        capture.build();
    }
    // The recorder is declared after the harness and so is destroyed before the harness's model;
    // clearing the pointer here keeps the model from holding a dead one.
    void TearDown() override { model.setOnboarding(nullptr); }

    // Returns what the context fetches, in its order and without a filter. Tests take last() as
    // the newest sticky, so they depend on new ones coming at the end.
    QList<Sticky*> live() const
    {
        QList<Sticky*> stickies;
        for (Sticky* sticky : model.context().fetch<Sticky>())
            stickies << sticky;
        return stickies;
    }
    QList<Note*> notes() const { return model.context().fetch<Note>(); }
    CaptureField* field() const { return capture.view()->field(); }

    QTemporaryDir folder;
    Calendar calendar = TestTime::calendar();
    // Now is 11 March 2026, 2:00 PM: "tomorrow 9am" is expected on 12 March, and 3600 seconds
    // later reads as "Today 3:00 PM". No test names this member, but exact checks such as the
    // timer's end need it alive.
    Clock::Fixed clock{TestTime::worked(calendar)};
    StickyHarness harness{folder.path(), calendar};
    AppModel& model = harness.model;
    RecordingOnboarding onboarding;
    RecordingPlans plans;
    CapturePanel capture{model};
};

// ---- Chips ----

struct ChipCase {
    const char* line;
    // Pad titles offered to the parser; a token need not be the whole title, as "@lisbon" finds
    // "Lisbon trip".
    QStringList pads;
    QStringList chips; // "symbol|text|on"; the colour chip as "dot|Lemon|off"
};

// Flattens a chip to one string so that a whole row compares in a single check. A colour chip
// gives "dot" in place of its symbol, so that symbol is not checked.
QString describe(const CapChip& chip)
{
    // The three values go into one arg call, which fills the places in a single pass. Chained
    // calls would treat the "%1" in the text of "sale 20%1 off" as another place to fill.
    return QStringLiteral("%1|%2|%3").arg(chip.dot ? QStringLiteral("dot") : chip.symbol, chip.text,
                                          chip.on ? QStringLiteral("on") : QStringLiteral("off"));
}

TEST(CaptureChips, matchTheTable)
{
    const Calendar calendar = TestTime::calendar();
    const QDateTime now = TestTime::worked(calendar);
    const QString desk = QStringLiteral("note.text|Desktop sticky|on");
    const QString lemon = QStringLiteral("dot|Lemon|off");
    // The order of the chips is part of each expectation. The bell follows the level: "bell" for a
    // plain time, "bell.badge" with !!, "alarm" with !!!. Relative values come from the fixed now:
    // on 11 March the next 1st is "Apr 1", and ~90m reads 1:30:00.
    const ChipCase cases[] = {
        {"buy milk", {}, {desk, lemon}},
        // Only spaces still yield the destination and the colour.
        {"   ", {}, {desk, lemon}},
        {"call mom tomorrow 9am !! -15 ~25m #home",
         {},
         {desk, "dot|Mint|off", "bell.badge|Tomorrow 9:00 AM|on", "exclamationmark.2|Stays until clicked|on",
          "clock|Warns 15m early|on", "timer|25:00 timer · starts now|on", "number|home|on"}},
        {"standup tomorrow 9am", {}, {desk, lemon, "bell|Tomorrow 9:00 AM|on", "exclamationmark.2|Banner|on"}},
        {"fire drill tomorrow 9am !!!",
         {},
         {desk, lemon, "alarm|Tomorrow 9:00 AM|on", "light.beacon.max|Alarm · repeats every 5 min|on"}},
        // A level without a time is "Important"; a warning without a time shows nothing.
        {"taxes !!", {}, {desk, lemon, "exclamationmark.2|Important|on"}},
        {"taxes -15", {}, {desk, lemon}},
        {"tea ~90m", {}, {desk, lemon, "timer|1:30:00 timer · starts now|on"}},
        {"pay rent every 1st 9a",
         {},
         {desk, lemon, "bell|Apr 1 9:00 AM|on", "exclamationmark.2|Banner|on", "repeat|Monthly on the 1st|on"}},
        {"pack socks @lisbon", {"Lisbon trip"}, {"square.stack|Onto “Lisbon trip” pad|on", lemon}},
        {"milk, eggs, bread", {}, {desk, lemon, "checklist|3-item checklist|on"}},
        {"Trip: socks, passport", {}, {desk, lemon, "list.bullet.indent|“Trip” + 2 subtasks|on"}},
        // The user's own "%1" stays theirs.
        {"sale 20%1 off: milk, eggs", {}, {desk, lemon, "list.bullet.indent|“sale 20%1 off” + 2 subtasks|on"}},
        {"#work #home note", {}, {desk, "dot|Sky|off", "number|work|on", "number|home|on"}},
    };
    for (const ChipCase& c : cases) {
        // The result refers to a pad by its index, so the parser and captureChips must be given
        // the same list of pads.
        const CaptureResult result = Capture::parse(QString::fromUtf8(c.line), c.pads, now, calendar);
        QStringList got;
        for (const CapChip& chip : captureChips(result, c.pads, now, calendar))
            got << describe(chip);
        EXPECT_EQ(got, c.chips) << c.line;
    }

    // A banner without a time, a time without a level, one subtask: as the table says.
    CaptureResult made = Capture::parse(QStringLiteral("x"), {}, now, calendar);
    // Setting only the due time leaves the level unset, so the Banner chip is expected "off". In
    // the table a time that was parsed from the line gives the same chip "on".
    made.when.due = now.addSecs(3600);
    made.list = QStringList{QStringLiteral("socks")};
    made.parent = QStringLiteral("Trip");
    QStringList got;
    for (const CapChip& chip : captureChips(made, {}, now, calendar))
        got << describe(chip);
    EXPECT_EQ(got, QStringList({desk, lemon, "bell|Today 3:00 PM|on", "exclamationmark.2|Banner|off",
                                "list.bullet.indent|“Trip” + 1 subtasks|on"}));

    // A pad index past the pads shows the desktop; a titled pasted list names its title.
    CaptureResult stray = Capture::parse(QStringLiteral("x"), {}, now, calendar);
    // With the single pad "A" the only valid index is 0, so 2 must fall back to the desktop chip
    // and not read past the list.
    stray.padIndex = 2;
    EXPECT_EQ(describe(captureChips(stray, {QStringLiteral("A")}, now, calendar).first()), desk);
    const std::optional<CaptureResult> pasted = Capture::pasted(QStringLiteral("Groceries:\n- milk\n- eggs"));
    ASSERT_TRUE(pasted);
    // The heading line "Groceries:" loses its colon and becomes the title; the two dashed lines
    // are the items that are counted.
    EXPECT_EQ(describe(captureChips(*pasted, {}, now, calendar).last()), "checklist|“Groceries” · 2-item checklist|on");
}

TEST(CaptureViewMiddle, followsTheLine)
{
    using M = CaptureView::Middle;
    // Only a truly empty line gives the hint; spaces already count as a line. Around a question
    // mark spaces and tabs are ignored, but a line break is not, so "?\n" is treated as ordinary
    // text.
    const std::pair<const char*, M> cases[] = {
        {"", M::hint}, {"   ", M::chips}, {"?", M::cheatSheet}, {" \t? ", M::cheatSheet},
        {"??", M::chips}, {"? x", M::chips}, {"?\n", M::chips},
    };
    for (const auto& [text, middle] : cases)
        EXPECT_EQ(CaptureView::middleFor(QString::fromUtf8(text)), middle) << text;
}

// ---- Commit ----

TEST_F(CapturePanelTest, returnStickShiftSavesCtrlOpens)
{
    capture.show(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home"));
    ASSERT_TRUE(capture.isVisible());
    // The key goes to the field itself, so this covers the path from the key press through the
    // field's commit to the panel, which the tests calling commit directly leave out.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_FALSE(capture.isVisible());
    // A commit empties the line, unlike Escape or the toggle, which keep it for the next show.
    EXPECT_EQ(capture.state().text(), QString());
    ASSERT_EQ(live().size(), 1);
    const Sticky* sticky = live().first();
    EXPECT_EQ(sticky->plainText(), "call mom");
    EXPECT_EQ(sticky->due(), calendar.make(2026, 3, 12, 9, 0));
    EXPECT_EQ(sticky->level(), AlertLevel::stays);
    EXPECT_EQ(sticky->early(), 15);
    // ~25m counts from the moment of capture, not from the due time: 2:00 PM plus 1500 seconds is
    // 2:25 PM today, while the sticky is due tomorrow.
    EXPECT_EQ(sticky->timerEnd(), TestTime::worked(calendar).addSecs(25 * 60));
    EXPECT_EQ(sticky->tag(), QStringLiteral("home"));
    EXPECT_TRUE(model.toast()->text.startsWith(QStringLiteral("Stuck")));

    capture.show(QStringLiteral("read later #ideas"));
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_EQ(notes().size(), 1);
    EXPECT_EQ(notes().first()->title(), "read later");
    EXPECT_EQ(notes().first()->space(), "Inbox");
    EXPECT_EQ(model.toast()->text, "Saved to Drawer");

    // Ctrl wins over Shift; Alt changes nothing.
    capture.show(QStringLiteral("Trip: socks, passport"));
    QTest::keyClick(field(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(notes().size(), 2);
    // Committing as a note also selects the new note in the model, which is how this case differs
    // from the Drawer one above.
    EXPECT_EQ(model.selectedNote(), notes().last()->uuid());
    capture.show(QStringLiteral("walk"));
    QTest::keyClick(field(), Qt::Key_Enter, Qt::AltModifier);
    // The two stickies are "call mom" and "walk"; the Drawer and note commits in between added
    // none.
    EXPECT_EQ(live().size(), 2);
    // Four commits, four ticks of step 0: the step is the same whether the line became a sticky, a
    // Drawer note or an opened note.
    EXPECT_EQ(onboarding.steps, QList<int>({0, 0, 0, 0}));
}

TEST_F(CapturePanelTest, theCapturedTimerIsTheNextAlert)
{
    AlertCenter centre{AlertCenter::Services{}};
    centre.start(model);
    // The spy's wait counts only a signal that arrives after it is called. The check below
    // therefore expects the rebuild to come later from the event loop, not from inside commit.
    QSignalSpy rebuilt(&centre, &AlertCenter::rescheduled);
    model.setAlerts(&centre);
    capture.show(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home"));
    capture.commit(CapturePanel::Mode::desktop);
    ASSERT_EQ(live().size(), 1);
    // The notifications are rebuilt for it, and the clock's next pass names its timer.
    EXPECT_TRUE(rebuilt.wait(2000));
    // One second on, the timer ending at 2:25 PM is nearer than tomorrow's 9:00 and its warning at
    // 8:45, so the timer must be the next alert.
    centre.tick(TestTime::worked(calendar).addSecs(1));
    EXPECT_EQ(centre.nextUp().kind, AlertEngine::NextUp::Kind::timer);
    EXPECT_EQ(centre.nextUp().id, live().first()->uuid());
    // The centre is a local and is gone before the fixture's model, so the model is pointed back
    // at the harness's alerts first.
    model.setAlerts(&harness.alerts);
}

TEST(CaptureFieldModes, byModifiers)
{
    using C = CaptureField::Commit;
    EXPECT_EQ(CaptureField::modeFor(Qt::NoModifier), C::desktop);
    EXPECT_EQ(CaptureField::modeFor(Qt::ShiftModifier), C::drawer);
    EXPECT_EQ(CaptureField::modeFor(Qt::ControlModifier), C::note);
    EXPECT_EQ(CaptureField::modeFor(Qt::ControlModifier | Qt::ShiftModifier), C::note);
    EXPECT_EQ(CaptureField::modeFor(Qt::AltModifier), C::desktop);
    // Meta has no meaning of its own here and does not mask Shift, so Shift still decides and the
    // line goes to the Drawer.
    EXPECT_EQ(CaptureField::modeFor(Qt::MetaModifier | Qt::ShiftModifier), C::drawer);
}

TEST_F(CapturePanelTest, blankAndQuestionMarkCommitNothing)
{
    // A refused commit must leave the panel open and the line as it was, spaces included. From the
    // second round on, show is called on a panel that is already visible and must still replace
    // the line.
    for (const char* line : {"", "   ", " ? "}) {
        capture.show(QString::fromUtf8(line));
        capture.commit(CapturePanel::Mode::desktop);
        EXPECT_TRUE(capture.isVisible()) << line;
        EXPECT_EQ(capture.state().text(), QString::fromUtf8(line));
    }
    EXPECT_TRUE(live().isEmpty());
    EXPECT_TRUE(onboarding.steps.isEmpty());
}

TEST_F(CapturePanelTest, planLinesGoToThePlanOnlyOnReturn)
{
    capture.show(QStringLiteral("today: 9 standup, 10 review"));
    capture.commit(CapturePanel::Mode::desktop);
    // Both entries arrive in one call: one recorded day with two items, not one call for each
    // item.
    ASSERT_EQ(plans.added.size(), 1);
    EXPECT_EQ(plans.added.first().second.size(), 2);
    EXPECT_TRUE(live().isEmpty());
    EXPECT_FALSE(capture.isVisible());

    capture.show(QStringLiteral("today: 9 standup"));
    capture.commit(CapturePanel::Mode::drawer);
    // The same "today:" prefix means nothing special for the Drawer: the count stays at the one
    // call from before, and the line becomes a note.
    EXPECT_EQ(plans.added.size(), 1);
    EXPECT_EQ(notes().size(), 1);
}

TEST_F(CapturePanelTest, aPastedListStaysAListUntilEdited)
{
    capture.show(std::nullopt);
    field()->insert(QStringLiteral("- milk\n- eggs\n- bread"));
    // One line in the field, the list kept beside it.
    EXPECT_FALSE(CaptureField::hasLineBreak(field()->text()));
    // The list stays current only while the line is still the joined text of the paste; the edit
    // further down shows it dropped.
    ASSERT_TRUE(capture.state().currentPasted());
    EXPECT_EQ(capture.state().text(), field()->text());
    EXPECT_EQ(capture.view()->chips().last().text, "“Pasted list” · 3-item checklist");
    capture.commit(CapturePanel::Mode::desktop);
    ASSERT_EQ(live().size(), 1);
    EXPECT_EQ(live().first()->items().size(), 3);

    // An edit drops the list: the line is parsed as typed.
    capture.show(std::nullopt);
    field()->insert(QStringLiteral("- milk\n- eggs\n- bread"));
    // The typed x lands at the end of the joined line. Parsing that line still gives a list, but
    // its last item is now "breadx", which proves that the kept list was not used.
    QTest::keyClick(field(), Qt::Key_X);
    EXPECT_FALSE(capture.state().currentPasted());
    capture.commit(CapturePanel::Mode::desktop);
    ASSERT_EQ(live().size(), 2);
    EXPECT_EQ(live().last()->kind(), StickyKind::list);
    EXPECT_EQ(live().last()->items().last().text, "breadx");

    // A single word and a line break is just the word.
    capture.show(QString());
    field()->insert(QStringLiteral("word\r\n"));
    EXPECT_EQ(field()->text(), "word");
    EXPECT_FALSE(capture.state().pasted());
}

TEST_F(CapturePanelTest, aClipboardPasteKeepsItsLineBreaksForTheJoin)
{
    capture.show(QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("• apples\n• pears"));
    // Reading the text back tells whether the platform has a working clipboard; without one the
    // paste below would test nothing.
    if (QGuiApplication::clipboard()->text() != QStringLiteral("• apples\n• pears"))
        GTEST_SKIP() << "no clipboard on this platform";
    field()->paste();
    EXPECT_EQ(field()->text(), capture.state().currentPasted()->text);
}

// A paste with line breaks goes into the field already joined, within the field's length: the
// field never holds (nor lays out) the paste as it came.
TEST_F(CapturePanelTest, aPastedListGoesInJoinedWithinTheFieldsLength)
{
    capture.show(QString());
    field()->setFocus();
    QString list = QStringLiteral("Errands:\n");
    for (int i = 0; list.size() < 40000; ++i)
        list += QStringLiteral("- pick up parcel %1\n").arg(i);
    QGuiApplication::clipboard()->setText(list);
    if (QGuiApplication::clipboard()->text() != list)
        GTEST_SKIP() << "no clipboard on this platform";
    // Records each text the field takes on. Exactly one change, without a line break, shows that
    // the raw paste was not put in first and replaced afterwards.
    QSignalSpy texts(field(), &QLineEdit::textChanged);
    QTest::keySequence(field(), QKeySequence::Paste);
    for (const QList<QVariant>& text : texts)
        EXPECT_FALSE(CaptureField::hasLineBreak(text.at(0).toString()));
    EXPECT_EQ(texts.count(), 1);
    // The expected text is cut to the field's length first and joined afterwards. Joining first
    // and then cutting could end at another item.
    const std::optional<CaptureResult> kept = Capture::pasted(list.left(CaptureField::maxLength));
    ASSERT_TRUE(kept);
    EXPECT_EQ(field()->text(), kept->text);
    EXPECT_EQ(capture.state().text(), kept->text);
    ASSERT_TRUE(capture.state().currentPasted());
    EXPECT_EQ(capture.state().currentPasted()->list, kept->list);
    EXPECT_EQ(field()->cursorPosition(), field()->text().size());

    // A paste without line breaks goes in at the caret as it is.
    QGuiApplication::clipboard()->setText(QStringLiteral(" and milk"));
    // Setting the text leaves the caret at its end, so the paste is appended to "buy bread".
    field()->setText(QStringLiteral("buy bread"));
    QTest::keySequence(field(), QKeySequence::Paste);
    EXPECT_EQ(field()->text(), "buy bread and milk");
    EXPECT_EQ(capture.state().text(), "buy bread and milk");
}

// A chip whose text is wider than the chip row (a pasted list's long title) is cut to the row.
TEST_F(CapturePanelTest, aLongChipIsCutToTheRow)
{
    capture.show(QString());
    QString title;
    while (title.size() < 20000)
        title += QStringLiteral("pack the bags ");
    field()->insert(title + QStringLiteral(":\n- tickets\n- passports"));
    ASSERT_TRUE(capture.state().currentPasted());
    // The chip's data and accessible name keep the whole text, and only the widget's width is
    // limited. That is why the widget can be found below by the full text.
    const QString text = capture.view()->chips().last().text;
    EXPECT_TRUE(text.endsWith(QStringLiteral("” · 2-item checklist")));
    QWidget* chip = nullptr;
    for (QWidget* widget : capture.view()->findChildren<QWidget*>()) {
        if (widget->accessibleName() == text)
            chip = widget;
    }
    ASSERT_TRUE(chip);
    EXPECT_LE(chip->width(), CaptureView::columnWidth - 24);
    // The lower bound catches a chip that shrinks to almost nothing, which would pass the check
    // against the row's width as well.
    EXPECT_GT(chip->width(), (CaptureView::columnWidth - 24) / 2);
    saveGrab(capture.view()->grab(), QStringLiteral("capture-long-chip"));
}

// ---- Cheat sheet ----

TEST_F(CapturePanelTest, questionMarkShowsTheCheatSheetAndATokenClickFillsTheField)
{
    capture.show(QStringLiteral(" ? "));
    // Lets work queued by show run before the sheet is looked at.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(capture.view()->middle(), CaptureView::Middle::cheatSheet);
    ASSERT_TRUE(capture.view()->cheatSheet());
    EXPECT_TRUE(capture.view()->cheatSheet()->isVisible());
    const QList<HoverButton*> buttons = capture.view()->cheatSheet()->findChildren<HoverButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    const CheatSheet::Row& row = CheatSheet::groups().first().rows.first();
    HoverButton* first = buttons.first();
    ASSERT_EQ(first->accessibleName(), row.token);

    // Both are counters of requests, so the test compares them before and after the click: one
    // more request for focus, none to select all, since selected text would be lost at the next
    // key.
    const int focus = capture.state().focus();
    const int selectAll = capture.state().selectAll();
    // A click in the gap between the token and the meaning counts.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 2, first->height() / 2));
    // A token alone is no useful line, so the sheet puts it after a sample title; the examples at
    // the end of this test go in without one.
    EXPECT_EQ(capture.state().text(), QStringLiteral("call dentist ") + row.token);
    EXPECT_EQ(capture.state().focus(), focus + 1);
    EXPECT_EQ(capture.state().selectAll(), selectAll);
    EXPECT_EQ(capture.view()->middle(), CaptureView::Middle::chips);
    EXPECT_FALSE(capture.view()->cheatSheet()->isVisible());
    // The caret goes to the end, nothing selected.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->text(), capture.state().text());
    EXPECT_FALSE(field()->hasSelectedText());
    EXPECT_EQ(field()->cursorPosition(), field()->text().size());

    // An example replaces the line as it is.
    capture.state().setText(QStringLiteral("?"));
    const QString example = CheatSheet::examples().first();
    for (HoverButton* button : capture.view()->cheatSheet()->findChildren<HoverButton*>()) {
        if (button->accessibleName() == example) {
            QTest::mouseClick(button, Qt::LeftButton);
            // The click has changed the line and with it the view, so the search stops there and
            // does not go on through the other buttons.
            break;
        }
    }
    EXPECT_EQ(capture.state().text(), example);
}

// A row too narrow for its alternative beside the token gives it a line of its own, in the capture
// panel and in the help window alike, so "tmr: 8a run · plan: noon lunch" is never cut.
TEST_F(CapturePanelTest, aCheatSheetRowTooNarrowForItsAlternativeWrapsItInsteadOfCuttingIt)
{
    // Shared by the panel's sheet and the help window. Hidden buttons are skipped, as their sizes
    // need not have been laid out.
    const auto checkRows = [](QWidget* sheet) {
        QCoreApplication::processEvents();
        int rowsWithAlternative = 0;
        for (const CheatSheet::Group& group : CheatSheet::groups()) {
            for (const CheatSheet::Row& row : group.rows) {
                if (row.alt.isEmpty())
                    continue;
                for (HoverButton* button : sheet->findChildren<HoverButton*>()) {
                    if (button->accessibleName() != row.token || !button->isVisible())
                        continue;
                    ++rowsWithAlternative;
                    // A button at least as wide as its hint has room for token and alternative
                    // side by side. A narrower one must be more than 8 taller than its hint: with
                    // a hint 24 high, 32 still fails and 33 passes.
                    const bool beside = button->width() >= button->sizeHint().width();
                    EXPECT_TRUE(beside || button->height() > button->sizeHint().height() + 8)
                        << qPrintable(row.alt) << " in " << button->width() << "x" << button->height();
                }
            }
        }
        // Without this count the test would pass even if no visible row with an alternative had
        // been found.
        EXPECT_GT(rowsWithAlternative, 0);
    };
    capture.show(QStringLiteral(" ? "));
    QTest::qWait(0);
    checkRows(capture.view()->cheatSheet());
    HelpWindow help(nullptr, &capture, nullptr, nullptr);
    help.show();
    checkRows(help.window());
}

TEST_F(CapturePanelTest, aTokenClickedInTheHelpWindowLandsInTheField)
{
    HelpWindow help(nullptr, &capture, nullptr, nullptr);
    help.show();
    // value(0) gives null for an empty list, so a window without buttons fails the assertion below
    // and does not crash.
    HoverButton* token = help.window()->findChildren<HoverButton*>().value(0);
    ASSERT_TRUE(token);
    QTest::mouseClick(token, Qt::LeftButton);
    EXPECT_TRUE(capture.isVisible());
    // From the help window the token goes in alone, without the "call dentist" that the panel's
    // own sheet puts before it.
    EXPECT_EQ(capture.state().text(), token->accessibleName());
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->text(), token->accessibleName());
    EXPECT_TRUE(help.window()->isVisible());
}

// ---- Showing, hiding, fitting ----

TEST_F(CapturePanelTest, theHotKeyTogglesAndKeepsTheLineSelected)
{
    capture.toggle();
    EXPECT_TRUE(capture.isVisible());
    QTest::keyClicks(field(), QStringLiteral("half a thought"));
    capture.toggle();
    EXPECT_FALSE(capture.isVisible());
    EXPECT_EQ(capture.state().text(), "half a thought");
    capture.toggle();
    // The selection is looked at after the event loop has run. With the whole line selected, the
    // first key typed replaces the old thought, while an arrow key keeps it.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->selectedText(), "half a thought");

    // A show with a text replaces the unfinished line and selects it.
    capture.show(QStringLiteral("buy stamps"));
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(field()->selectedText(), "buy stamps");
}

TEST_F(CapturePanelTest, fitKeepsTheTopAndIgnoresHalfPoints)
{
    KeyPanel* panel = capture.panel();
    panel->setGeometry(100, 50, CapturePanel::width, 200);
    capture.fit(QSizeF(712, 212.3));
    // 212.3 becomes 213: a fractional height is rounded up, as 212 would cut the content. Left
    // edge and top stay at 100 and 50.
    EXPECT_EQ(panel->geometry(), QRect(100, 50, 712, 213));
    panel->setGeometry(100, 50, CapturePanel::width, 200);
    // 199.6 is within half a point of the present 200, so the panel keeps its height.
    capture.fit(QSizeF(712, 199.6));
    EXPECT_EQ(panel->height(), 200);
}

TEST_F(CapturePanelTest, theViewsHeightFollowsItsMiddle)
{
    CaptureView* view = capture.view();
    // Shown, as while the user types: new chips count at once.
    capture.show(QString());
    QCoreApplication::processEvents();
    const int hint = capture.panel()->height();
    capture.state().setText(QStringLiteral("buy milk"));
    // Read straight after setText, without running the event loop, so the panel must already have
    // its new height when the call returns.
    const int chips = capture.panel()->height();
    EXPECT_NE(chips, hint);
    capture.state().setText(QStringLiteral("call mom tomorrow 9am !! -15 ~25m every monday #home #family #call"));
    const int twoRows = capture.panel()->height();
    capture.state().setText(QStringLiteral("?"));
    const int sheet = capture.panel()->height();
    EXPECT_GT(twoRows, chips);
    EXPECT_GT(sheet, twoRows);
    EXPECT_NE(hint, sheet);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the extra 1.
    EXPECT_EQ(view->cardRect().bottom(), capture.panel()->height() - CaptureView::marginBottom - 1);
}

TEST(CapturePanelPlace, onTheScreenUnderThePointer)
{
    const QList<CapturePanel::ScreenArea> screens{
        {QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)},
        {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1000)},
    };
    const auto second = CapturePanel::screenUnder(screens, 0, QPoint(2000, 500));
    ASSERT_TRUE(second);
    // Centred on the second screen: 1440 + 960 - 356 = 2044, where 356 is half of 712. The top is
    // 18 % of the visible 1000, less 40, which is 140; the full height of 1080 would give about
    // 154.
    EXPECT_EQ(CapturePanel::frameFor(second->visibleFrame, 200), QRect(1440 + 960 - 356, 140, 712, 200));
    // Off every screen: the primary one; without one, the first.
    EXPECT_EQ(CapturePanel::screenUnder(screens, 1, QPoint(-5, -5))->frame, screens.at(1).frame);
    EXPECT_EQ(CapturePanel::screenUnder(screens, -1, QPoint(-5, -5))->frame, screens.at(0).frame);
    EXPECT_FALSE(CapturePanel::screenUnder({}, 0, QPoint()));
}

// ---- Key panel ----

TEST(KeyPanelKeys, plainEscapeCancelsOnceAndNothingElse)
{
    KeyPanel panel(QSize(300, 100), KeyPanel::Level::modalPanel, false);
    auto* edit = new QLineEdit;
    panel.setContent(edit);
    int cancels = 0;
    panel.onCancel = [&] { ++cancels; };
    panel.makeKeyAndOrderFront();
    edit->setFocus();
    QSignalSpy edits(edit, &QLineEdit::textEdited);

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    // The keypad flag only says where the key sits, so this is still a plain Escape, unlike the
    // four real modifiers in the loop below.
    QTest::keyClick(edit, Qt::Key_Escape, Qt::KeypadModifier);
    EXPECT_EQ(cancels, 2);
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QTest::keyClick(edit, Qt::Key_Escape, modifier);
        EXPECT_EQ(cancels, 2) << modifier;
    }

    // While an input method composes, Escape is its own.
    QInputMethodEvent composing(QStringLiteral("にほ"), {});
    // A non-empty preedit text marks the composition as running. The panel must leave Escape alone
    // then, or cancelling a word in the input method would close the panel as well.
    QCoreApplication::sendEvent(edit, &composing);
    EXPECT_TRUE(panel.composing());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 2);
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("日本"));
    // This event carries a commit string and an empty preedit text, which ends the composition,
    // and the next Escape cancels again.
    QCoreApplication::sendEvent(edit, &done);
    EXPECT_FALSE(panel.composing());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 3);

    // Hidden, it takes no keys at all.
    panel.orderOut();
    // The event is sent straight to the edit, so it arrives although the panel is hidden; the
    // count staying at 3 shows that the panel itself ignores it.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 3);
}

TEST(KeyPanelKeys, losingTheKeyboardRunsOnResign)
{
    KeyPanel panel(QSize(300, 100), KeyPanel::Level::popUpMenu, false);
    int resigns = 0;
    panel.onResign = [&] { ++resigns; };
    panel.makeKeyAndOrderFront();
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event is sent by hand, so the test does not depend on a window manager moving the focus.
    QCoreApplication::sendEvent(&panel, &deactivate);
    EXPECT_EQ(resigns, 1);
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(CapturePanelTest, escapeHidesAndKeepsTheLine)
{
    capture.show(QStringLiteral("draft"));
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(capture.isVisible());
    EXPECT_EQ(capture.state().text(), "draft");
}

// ---- Clipboard ----

TEST(CaptureClipboard, refusesSecretsAndCapsTheText)
{
    QString text;
    QMimeData secret;
    secret.setText(QStringLiteral("hunter2"));
    secret.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    // A returned message means refusal; nullopt means that the text was written to the second
    // argument. Refusals leave that argument alone, as the check for empty text after both of them
    // shows.
    EXPECT_EQ(CapturePanel::readClipboard(&secret, &text), "That looks like a password — not pasted");
    QMimeData concealed;
    concealed.setText(QStringLiteral("hunter2"));
    // For this type its presence is enough, even with no data. The KDE hint counts only when its
    // value is "secret", as the "other" case below shows.
    concealed.setData(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
    EXPECT_EQ(CapturePanel::readClipboard(&concealed, &text), "That looks like a password — not pasted");
    EXPECT_TRUE(text.isEmpty());

    // Another hint is no secret.
    QMimeData hinted;
    hinted.setText(QStringLiteral("groceries"));
    hinted.setData(QStringLiteral("x-kde-passwordManagerHint"), "other");
    EXPECT_EQ(CapturePanel::readClipboard(&hinted, &text), std::nullopt);
    EXPECT_EQ(text, "groceries");

    const QString nothing = QStringLiteral("Nothing to paste — copy some text first");
    QMimeData blank;
    blank.setText(QStringLiteral(" \n\t "));
    EXPECT_EQ(CapturePanel::readClipboard(&blank, &text), nothing);
    QMimeData image;
    image.setData(QStringLiteral("image/png"), "PNG");
    EXPECT_EQ(CapturePanel::readClipboard(&image, &text), nothing);
    EXPECT_EQ(CapturePanel::readClipboard(nullptr, &text), nothing);

    // 25000 characters as the user sees them, each a flag of two code points (four units),
    // after leading blanks that count too.
    QString many = QStringLiteral("  ");
    for (int i = 0; i < 24998; ++i)
        many += QStringLiteral("🇵🇹");
    QMimeData big;
    big.setText(many);
    EXPECT_EQ(CapturePanel::readClipboard(&big, &text), std::nullopt);
    // The limit is 20000 visible characters: 2 blanks and 19998 flags, 79994 units in all. A limit
    // counted in units would keep far fewer flags and could cut one in half.
    EXPECT_EQ(text.size(), 2 + 19998 * 4);
    EXPECT_TRUE(many.startsWith(text));

    // One character of a hundred thousand marks once made a sticky of all of them and held up the
    // app for seconds: it keeps its first few.
    QMimeData marks;
    marks.setText(QStringLiteral("a") + QString(100000, QChar(0x0301)));
    // The letter and its 100000 marks count as one visible character, so the limit on characters
    // alone would let them all through; the length of a single character needs its own bound.
    EXPECT_EQ(CapturePanel::readClipboard(&marks, &text), std::nullopt);
    EXPECT_TRUE(text.startsWith(QStringLiteral("a\u0301")));
    EXPECT_LE(text.size(), 40);
}

TEST_F(CapturePanelTest, thePasteHotKeyMakesAStickyOrSaysWhyNot)
{
    QMimeData list;
    list.setText(QStringLiteral("Packing:\n- socks\n- passport\n- charger"));
    CapturePanel::pasteSticky(model, &list);
    ASSERT_EQ(live().size(), 1);
    // The heading "Packing:" is the title and is not counted, so four lines make three items.
    EXPECT_EQ(model.toast()->text, "Pasted 3 items as a checklist");

    QMimeData secret;
    secret.setText(QStringLiteral("hunter2"));
    secret.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    CapturePanel::pasteSticky(model, &secret);
    EXPECT_EQ(live().size(), 1);
    EXPECT_EQ(model.toast()->text, "That looks like a password — not pasted");
    // A refusal has made nothing, so its toast offers no button.
    EXPECT_FALSE(model.toast()->hasButton());
}

// ---- Looks ----

TEST_F(CapturePanelTest, looksInLightAndDark)
{
    for (bool dark : {false, true}) {
        capture.panel()->setPalette(Theme::palette(dark));
        // The palette is set on the panel only; this confirms that the field inherits it before
        // any picture is taken.
        ASSERT_EQ(Theme::isDark(Theme::appearanceOf(field())), dark);
        capture.state().setText(QStringLiteral("call mom tomorrow 9am !! -15 ~25m #home"));
        // The panel is not shown in this test, so the view is given the panel's new size by hand
        // after each change of text; otherwise the picture could have the size of the previous
        // state.
        capture.view()->resize(capture.panel()->size());
        saveGrab(capture.view()->grab(), dark ? QStringLiteral("capture-chips-dark") : QStringLiteral("capture-chips-light"));
        capture.state().setText(QStringLiteral("?"));
        capture.view()->resize(capture.panel()->size());
        saveGrab(capture.view()->grab(), dark ? QStringLiteral("capture-sheet-dark") : QStringLiteral("capture-sheet-light"));
        capture.state().setText(QString());
        capture.view()->resize(capture.panel()->size());
        saveGrab(capture.view()->grab(), dark ? QStringLiteral("capture-hint-dark") : QStringLiteral("capture-hint-light"));
    }
}

} // namespace
