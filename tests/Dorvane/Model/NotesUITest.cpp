/*
 * Checks the view state of the notes screen and the filter that picks its notes. Setters signal
 * when a value really changes, while a focus request also raises a counter so that a repeat is
 * noticed. The filter test runs a table of notes against filter kinds, with the lock and desk
 * states passed in by the caller.
 */
#include "NotesHarness.h"
#include "QtPrint.h"
#include "QtTestApp.h"

#include "Model/NotesUI.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(NotesUI, settersAnnounceOnlyChanges)
{
    NotesUI ui;
    const QUuid block = QUuid::createUuid();
    // The signal is kept as a member pointer so that one loop can spy on every row, and the name
    // identifies a failing one.
    struct Field {
        const char* name;
        void (NotesUI::*signal)();
        std::function<void()> set; // sets a new value, then the same value again
    };
    // The first call in each row must differ from a fresh NotesUI and the second must not, which
    // makes one signal. A caret of 0 therefore has to count as different from the initial state.
    const QList<Field> fields = {
        {"filter", &NotesUI::filterChanged, [&] { ui.setFilter(NotesFilter::tag("a")); ui.setFilter(NotesFilter::tag("a")); }},
        {"search", &NotesUI::searchChanged, [&] { ui.setSearch("x"); ui.setSearch("x"); }},
        {"showHistory", &NotesUI::showHistoryChanged, [&] { ui.setShowHistory(true); ui.setShowHistory(true); }},
        {"focusBlock", &NotesUI::focusBlockChanged, [&] { ui.setFocusBlock(block); ui.setFocusBlock(block); }},
        {"focusCaret", &NotesUI::focusCaretChanged, [&] { ui.setFocusCaret(0); ui.setFocusCaret(0); }},
        {"focusTitleFor", &NotesUI::focusTitleForChanged, [&] { ui.setFocusTitleFor(block); ui.setFocusTitleFor(block); }},
        {"slashBlock", &NotesUI::slashBlockChanged, [&] { ui.setSlashBlock(block); ui.setSlashBlock(block); }},
        {"slashQuery", &NotesUI::slashQueryChanged, [&] { ui.setSlashQuery("ta"); ui.setSlashQuery("ta"); }},
        {"slashIndex", &NotesUI::slashIndexChanged, [&] { ui.setSlashIndex(2); ui.setSlashIndex(2); }},
    };
    for (const Field& field : fields) {
        QSignalSpy spy(&ui, field.signal);
        field.set();
        EXPECT_EQ(spy.size(), 1) << field.name;
    }
    // The filter's text is part of its value; a tag and a folder of the same text differ.
    QSignalSpy filterSpy(&ui, &NotesUI::filterChanged);
    // The table left the filter at tag "a", so this differs in letter case alone and still
    // signals.
    ui.setFilter(NotesFilter::tag("A"));
    ui.setFilter(NotesFilter::space("A"));
    EXPECT_EQ(filterSpy.size(), 2);
}

TEST(NotesUI, repeatedFocusRequestsEachRaiseTheTick)
{
    NotesUI ui;
    const QUuid block = QUuid::createUuid();
    QSignalSpy tick(&ui, &NotesUI::focusTickChanged);
    QSignalSpy blockSpy(&ui, &NotesUI::focusBlockChanged);
    // The second request changes neither block nor caret, so only the tick can tell a listener to
    // focus again.
    ui.focus(block, 3);
    ui.focus(block, 3);
    EXPECT_EQ(ui.focusTick(), 2);
    EXPECT_EQ(tick.size(), 2);
    EXPECT_EQ(blockSpy.size(), 1);
    EXPECT_EQ(ui.focusCaret(), 3);
    // A request without a caret clears the earlier 3 instead of keeping it.
    ui.focus(block, std::nullopt);
    EXPECT_EQ(ui.focusCaret(), std::nullopt);
}

TEST(NotesFilter, selectsByCaseAndHidesLockedTextFromTagAndToday)
{
    Note work(QStringLiteral("w"), QStringLiteral("Work/Plans"),
        {paragraph(QStringLiteral("about #Work")), todo(QStringLiteral("sub"), false, 1)});
    Note shop(QStringLiteral("s"), QStringLiteral("Workshop"), {todo(QStringLiteral("done"), true)});
    Note inbox(QStringLiteral("i"), QStringLiteral("Inbox"), {});
    // hidden and onDesk are arguments of selects(), not read from the note, so one note can be
    // tried in several states.
    struct Case {
        NotesFilter filter;
        const Note* note;
        bool hidden, onDesk, expected;
    };
    // Hiding the work note turns its tag and Today rows from true to false, because both depend on
    // its text. The folder, desk and all rows still select it while hidden.
    const QList<Case> cases = {
        {NotesFilter::space("Work"), &work, false, false, true},
        {NotesFilter::space("Work"), &shop, false, false, false},
        {NotesFilter::space("Work"), &work, true, false, true},
        {NotesFilter::tag("work"), &work, false, false, true},
        {NotesFilter::tag("work"), &work, true, false, false},
        {NotesFilter::today(), &work, false, false, true},
        {NotesFilter::today(), &work, true, false, false},
        {NotesFilter::today(), &shop, false, false, false},
        {NotesFilter::inbox(), &inbox, false, false, true},
        {NotesFilter::inbox(), &work, false, false, false},
        {NotesFilter::desk(), &work, true, true, true},
        {NotesFilter::desk(), &work, false, false, false},
        {NotesFilter::all(), &work, true, false, true},
        {NotesFilter::canvas(), &shop, false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.selects(*c.note, c.hidden, c.onDesk), c.expected)
            << int(c.filter.kind) << " " << c.note->title().toStdString() << " hidden " << c.hidden;
    // A folder filter gives its folder name; a tag filter with the same text gives none.
    EXPECT_EQ(NotesFilter::space("Work").folder(), QString("Work"));
    EXPECT_EQ(NotesFilter::tag("Work").folder(), std::nullopt);
}

} // namespace
