/*
 * Builds the objects of a starter workspace in memory and hands them to the caller, who owns them
 * and has to insert them. The order of calls matters: notes() needs the two databases and
 * deskStickies() needs the plan note, because the results refer to them by identifier alone. Times
 * are worked out from the `now` passed in, so one value should serve a whole run. The small
 * helpers at the top fill in identifiers and defaults, and the functions in Seed put the content
 * together from them.
 */
#include "Model/Seed.h"

#include "Identifier.h"
#include "Model/StickyText.h"
#include "Store/Database.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Seconds in 24 hours. Steps made with it are elapsed time, not calendar days, so across a clock
// change the local time of day shifts. In sampleDate the parameter `day` hides this constant.
constexpr qint64 day = 86400;
constexpr quint32 sketchInk = 0x2E2050;
constexpr quint32 ringInk = 0xFF3B30;

// Without an argument this is an empty paragraph, which three of the notes have as their last
// block.
BlockData paragraph(const QString& text = {})
{
    return BlockData::make(BlockKind::paragraph, text);
}

BlockData heading(const QString& text)
{
    return BlockData::make(BlockKind::heading, text);
}

// Blocks form a flat list: a subtask is simply a later block with a larger indent, so the order of
// the calls is what puts it under its parent.
BlockData todo(const QString& text, bool done = false, int indent = 0, bool folded = false)
{
    return BlockData::make(BlockKind::todo, text, done, indent, folded);
}

// The block stores the database's identifier and not its rows. The object passed here must
// therefore be the very one that is inserted later, or the block would refer to nothing.
BlockData databaseBlock(const Database& database, const QString& view)
{
    BlockData data = BlockData::make(BlockKind::database);
    data.databaseID = database.uuid();
    data.databaseView = view;
    return data;
}

// Each call draws a new identifier, so two lists built from the same texts never share rows.
CheckItem item(const QString& text, bool done = false, int indent = 0)
{
    return CheckItem{newIdentifier(), text, done, indent};
}

// Leaving out the two counts means 0 of 0 subtasks, as for "Partner outreach"; "App Store listing"
// has 2 of 5.
DBRow row(const QString& name, int status, const QString& owner, const QDateTime& due, int subDone = 0,
    int subTotal = 0)
{
    return DBRow{newIdentifier(), name, status, owner, due, subDone, subTotal};
}

// The text goes through stickyRichText, the same conversion StickyOps uses for a new text sticky,
// so seeded and user-made stickies start out alike.
std::unique_ptr<Sticky> textSticky(PaperColor color, const QSizeF& size, const QString& text)
{
    auto sticky = std::make_unique<Sticky>(StickyKind::text, color);
    sticky->setSize(size);
    sticky->setAttributedText(stickyRichText(text));
    return sticky;
}

std::unique_ptr<Sticky> listSticky(PaperColor color, const QSizeF& size, const QString& title,
    const QList<CheckItem>& items)
{
    auto sticky = std::make_unique<Sticky>(StickyKind::list, color);
    sticky->setSize(size);
    sticky->setListTitle(title);
    sticky->setItems(items);
    return sticky;
}

// Five points for four corners: the first is repeated so that the line closes. box(14, 70) runs
// from (14, 70) to (64, 112), which puts its middle at height 91.
QList<QPointF> box(double left, double top)
{
    return {{left, top}, {left + 50, top}, {left + 50, top + 42}, {left, top + 42}, {left, top}};
}

} // namespace

// `month` must be 1 to 12. For any other value daysInMonth() is 0, the bounds of the clamp would
// be reversed, and that is undefined behaviour.
QDateTime sampleDate(int month, int day, const Calendar& calendar, const QDateTime& now)
{
    const int year = calendar.dateOf(now).year();
    // The length of the month depends on the year: day 31 of month 2 becomes 28 in 2025 and 29 in
    // 2028. The year is never moved on, so the result can lie before `now`.
    const int lastDay = QDate(year, month, 1).daysInMonth();
    return calendar.startOfDay(QDate(year, month, std::clamp(day, 1, lastDay)));
}

// All points lie between 14 and 200 across and between 65 and 117 down, which fits the 220 by 190
// sticky that deskStickies() gives them.
QList<Stroke> sampleSketchStrokes()
{
    QList<Stroke> strokes;
    // Boxes 50 wide that start 64 apart leave gaps of 14, from 64 to 78 and from 128 to 142.
    for (double left : {14.0, 78.0, 142.0})
        strokes.append(Stroke{sketchInk, box(left, 70), std::nullopt, std::nullopt});
    // The two connecting lines fill exactly those gaps at height 91, half way down the boxes.
    // Moving a box means moving these ends too.
    strokes.append(Stroke{sketchInk, {{64, 91}, {78, 91}}, std::nullopt, std::nullopt});
    strokes.append(Stroke{sketchInk, {{128, 91}, {142, 91}}, std::nullopt, std::nullopt});
    QList<QPointF> ring;
    // 24 steps of 15 degrees need 25 points: the last one, at a full turn, meets the first and
    // closes the ring.
    for (int i = 0; i <= 24; ++i) {
        // The conversion to double comes before the division; in whole numbers i / 24 would be 0
        // for every point but the last. At i = 6 the angle is a quarter turn and the point is
        // (168, 117).
        const double a = double(i) / 24 * 2 * std::numbers::pi;
        // The radii of 32 and 26 take the ring outside the sides of the third box, which spans 142
        // to 192 and 70 to 112, while the corners of the box stick out through it.
        ring.append(QPointF(168 + 32 * std::cos(a), 91 + 26 * std::sin(a)));
    }
    strokes.append(Stroke{ringInk, ring, std::nullopt, std::nullopt});
    return strokes;
}

namespace Seed {

// A caller tells the two apart by position when passing them on to notes(): index 0 is the tracker
// and index 1 the books.
std::vector<std::unique_ptr<Database>> databases(const Calendar& calendar, const QDateTime& now)
{
    // Fixes the calendar and `now` for the rows below. The days used here all exist in their
    // months, so sampleDate never has to shorten one.
    const auto date = [&](int month, int dayOfMonth) { return sampleDate(month, dayOfMonth, calendar, now); };
    const QString me = QStringLiteral("ME");
    std::vector<std::unique_ptr<Database>> result;
    result.push_back(std::make_unique<Database>(QStringLiteral("Launch tracker"),
        QList<DBRow>{
            row(QStringLiteral("Landing page"), 2, QStringLiteral("AK"), date(11, 12), 4, 4),
            row(QStringLiteral("App Store listing"), 1, me, date(11, 20), 2, 5),
            row(QStringLiteral("Feedback form"), 1, QStringLiteral("JM"), date(11, 21), 1, 3),
            row(QStringLiteral("Launch email"), 0, QStringLiteral("SR"), date(11, 28), 0, 4),
            row(QStringLiteral("Partner outreach"), 0, me, date(12, 2)),
        }));
    result.push_back(std::make_unique<Database>(QStringLiteral("Books"),
        QList<DBRow>{
            row(QStringLiteral("Make Time"), 2, me, date(10, 31)),
            row(QStringLiteral("Deep Work"), 2, me, date(10, 31)),
            row(QStringLiteral("Four Thousand Weeks"), 1, me, date(11, 30)),
            row(QStringLiteral("The Design of Everyday Things"), 0, me, date(12, 31)),
            row(QStringLiteral("Shape Up"), 0, me, date(12, 31)),
        }));
    return result;
}

// The ages count back from `now`: 1, 3, 4, 8 and 10 days, then 35 and 21. The order of the list is
// thus not strictly by age, and sorting by date would give another one. The first note gets no
// date here and keeps what its constructor set.
std::vector<std::unique_ptr<Note>> notes(const Database& tracker, const Database& books, const QDateTime& now)
{
    const auto note = [](const QString& title, const QString& space, const QList<BlockData>& blocks) {
        return std::make_unique<Note>(title, space, blocks);
    };
    const QString work = QStringLiteral("Work");
    std::vector<std::unique_ptr<Note>> result;

    // The name in double brackets spells the title of the next note, so the two strings must
    // change together. The three to-dos at indent 1 after "Record 30-sec demo video" are its
    // subtasks, and those after "Press kit + screenshots" belong to that folded row.
    result.push_back(note(QStringLiteral("Q4 launch plan"), work,
        QList<BlockData>{
            paragraph(QStringLiteral("Goal: launch the new product and reach **500 customers** before the holidays. "
                                     "See [[Pricing experiments]] for the price tests.")),
            BlockData::make(BlockKind::callout,
                QStringLiteral("Send the first version to 50 people by Friday — everything else is secondary.")),
            heading(QStringLiteral("This week")),
            todo(QStringLiteral("Finish onboarding flow"), true),
            todo(QStringLiteral("Record 30-sec demo video")),
            todo(QStringLiteral("Write the script"), true, 1),
            todo(QStringLiteral("Screen-record the capture flow"), false, 1),
            todo(QStringLiteral("Edit + captions"), false, 1),
            todo(QStringLiteral("Write the launch post")),
            todo(QStringLiteral("Press kit + screenshots"), false, 0, true),
            todo(QStringLiteral("Logo + icon files"), true, 1),
            todo(QStringLiteral("5 product screenshots"), false, 1),
            todo(QStringLiteral("Press one-pager"), false, 1),
            heading(QStringLiteral("Tracker")),
            databaseBlock(tracker, QStringLiteral("board")),
            BlockData::make(BlockKind::quote, QStringLiteral("Make the simple thing fast, and the powerful thing possible.")),
            paragraph(),
        }));
    // result.back() is the note just added, so each of these follow-up calls has to stay directly
    // below its own push_back.
    result.back()->setPinned(true);

    result.push_back(note(QStringLiteral("Pricing experiments"), work,
        QList<BlockData>{
            paragraph(QStringLiteral(
                "Hypothesis: a one-time price converts better than a subscription for this audience. #pricing")),
            heading(QStringLiteral("Variants")),
            todo(QStringLiteral("A — one-time price, small free tier"), true),
            todo(QStringLiteral("B — monthly or yearly plan")),
            todo(QStringLiteral("C — both, with the one-time price as the anchor")),
            paragraph(),
        }));
    result.back()->setUpdated(now.addSecs(-1 * day));

    result.push_back(note(QStringLiteral("Reading list"), QStringLiteral("Personal"),
        {
            paragraph(QStringLiteral("Everything I want to read this winter. Switch views with the tabs.")),
            databaseBlock(books, QStringLiteral("table")),
            paragraph(),
        }));
    result.back()->setUpdated(now.addSecs(-3 * day));

    result.push_back(note(QStringLiteral("Lisbon trip"), QStringLiteral("Lisbon Trip"),
        {
            paragraph(QStringLiteral("Dec 12 – 18. Stay near Príncipe Real.")),
            heading(QStringLiteral("Packing")),
            todo(QStringLiteral("Passport + adapter")),
            todo(QStringLiteral("Walking shoes"), true),
            todo(QStringLiteral("Camera + 2 batteries")),
            heading(QStringLiteral("Eat")),
            paragraph(QStringLiteral("Pastéis at the bakery near the tram stop, grilled sardines in Alfama.")),
        }));
    result.back()->setPinned(true);
    result.back()->setUpdated(now.addSecs(-4 * day));

    result.push_back(note(QStringLiteral("Morning pages"), QStringLiteral("Personal"),
        {
            paragraph(QStringLiteral("Woke up early, coffee on the balcony. Clear head. The thing I keep avoiding is "
                                     "the hard conversation about scope — do it today.")),
        }));
    result.back()->setUpdated(now.addSecs(-8 * day));

    result.push_back(note(QStringLiteral("Call notes — design review"), QStringLiteral("Inbox"),
        {
            paragraph(QStringLiteral("Stickies should feel like paper, editor should feel like Notes, power should "
                                     "feel like Notion — but never all at once.")),
            todo(QStringLiteral("Try rounded font on stickies"), true),
        }));
    result.back()->setUpdated(now.addSecs(-10 * day));

    result.push_back(note(QStringLiteral("Gift ideas for Maya"), QStringLiteral("Personal"),
        {paragraph(QStringLiteral("Film camera, the ceramics class, that cookbook from the market."))}));
    result.back()->setOpened(now.addSecs(-35 * day));
    // Reads the opened time back, so both times are the same instant, 35 days before `now`.
    result.back()->setUpdated(result.back()->opened());

    result.push_back(note(QStringLiteral("Weekly review template"), work,
        {paragraph(QStringLiteral("Idea: Friday 4pm — what moved, what stalled, what to drop."))}));
    result.back()->setOpened(now.addSecs(-21 * day));
    result.back()->setUpdated(result.back()->opened());

    return result;
}

// The three indented rows are the subtasks of "Groceries". Lemons is still open, so the parent is
// left open as well, and the list has something to tick.
QList<CheckItem> saturdayChecklist()
{
    return {
        item(QStringLiteral("Groceries")),
        item(QStringLiteral("Oat milk"), true, 1),
        item(QStringLiteral("Lemons"), false, 1),
        item(QStringLiteral("Basil"), true, 1),
        item(QStringLiteral("Call landlord")),
        item(QStringLiteral("Bike to repair shop")),
    };
}

// The first three form a column at the right, so their x counts back from the width: 236 wide at w
// - 262 leaves 26 at the edge. Down the column the first ends at 14 + 150 = 164 and the second
// starts at 176; that one ends at 402 and the third starts at 416.
std::vector<DeskSticky> deskStickies(const Note& plan, const QSizeF& visibleSize, const QDateTime& now)
{
    const double w = visibleSize.width();
    const double h = visibleSize.height();
    std::vector<DeskSticky> result;

    auto dentist = textSticky(PaperColor::lemon, {236, 150},
        QStringLiteral("Call dentist\nreschedule cleaning → anything after 3pm"));
    // Due 100 seconds after `now`, so the reminder still lies ahead when the sticky is handed
    // over.
    dentist->setDue(now.addSecs(100));
    dentist->setLevelRaw(rawValue(AlertLevel::stays));
    // The move empties `dentist`, so everything has to be set on it before this line. The same
    // goes for the stickies below.
    result.push_back({std::move(dentist), {w - 262, 14}});

    result.push_back(
        {listSticky(PaperColor::mint, {236, 226}, QStringLiteral("Saturday"), saturdayChecklist()), {w - 262, 176}});

    auto linked = std::make_unique<Sticky>(StickyKind::linked, PaperColor::sky);
    linked->setSize({248, 236});
    // The link is the note's identifier; StickyOps::linkedTodos reads the rows from the note
    // itself. `plan` must be the note that gets inserted.
    linked->setNoteUUID(plan.uuid());
    result.push_back({std::move(linked), {w - 272, 416}});

    auto sketch = std::make_unique<Sticky>(StickyKind::draw, PaperColor::lilac);
    sketch->setSize({220, 190});
    sketch->setListTitle(QStringLiteral("Onboarding idea"));
    sketch->setStrokes(sampleSketchStrokes());
    // For a height of 900 the offset stays 410; for 650 it becomes 350, and the sticky, 190 tall,
    // ends 110 above the bottom.
    result.push_back({std::move(sketch), {30, std::min(410.0, h - 300)}});

    auto tea = textSticky(PaperColor::peach, {220, 112}, QStringLiteral("Tea\nthen reply to Sam"));
    tea->setTimerTotal(180);
    // The end is 170 seconds away out of a total of 180, so the timer starts out as one that has
    // already run for 10 seconds.
    tea->setTimerEnd(now.addSecs(170));
    // For a height of 800 the offset is 650 instead of 698, and the sticky, 112 tall, ends at 762.
    result.push_back({std::move(tea), {320, std::min(698.0, h - 150)}});

    return result;
}

// The sheets carry neither the pad's identifier nor an order number yet. The caller has to set
// both, taking the order from the position in `sheets`.
std::vector<PadWithSheets> pads()
{
    std::vector<PadWithSheets> result;

    PadWithSheets lisbon{std::make_unique<Pad>(QStringLiteral("Lisbon trip")), {}};
    lisbon.sheets.push_back(listSticky(PaperColor::peach, {236, 150}, QStringLiteral("Packing"),
        {item(QStringLiteral("Passport + adapter")), item(QStringLiteral("Walking shoes"), true),
            item(QStringLiteral("Camera + 2 batteries"))}));
    lisbon.sheets.push_back(textSticky(PaperColor::lemon, {236, 150},
        QStringLiteral("Flights\nTAP 1347 · Dec 12 · 08:40\nSeat 14A, bag drop T1")));
    lisbon.sheets.push_back(textSticky(
        PaperColor::mint, {236, 150}, QStringLiteral("Eat\nPastéis by the tram stop · grilled sardines in Alfama")));
    // The struct holds unique pointers and can't be copied; after the move `lisbon` is empty and
    // must not be used.
    result.push_back(std::move(lisbon));

    PadWithSheets studio{std::make_unique<Pad>(QStringLiteral("Studio")), {}};
    studio.pad->setCollapsed(true);
    // One size for all three sheets, as in the pad above, where each is 236 by 150.
    const QSizeF card(236, 110);
    studio.sheets.push_back(textSticky(PaperColor::peach, card, QStringLiteral("Wi-Fi\nBluebird_5G · mint-heron-57")));
    studio.sheets.push_back(textSticky(PaperColor::lemon, card, QStringLiteral("Door code\n8093 then #")));
    studio.sheets.push_back(textSticky(PaperColor::sky, card, QStringLiteral("Printer\nHP-2F · tray 2 has the A4")));
    result.push_back(std::move(studio));

    return result;
}

std::vector<std::unique_ptr<TodayItem>> todayItems()
{
    const std::pair<const char*, bool> list[] = {
        {"Send launch invites", true},
        {"Review pricing page copy", false},
        {"Book Lisbon flights", false},
        {"30 min deep work: onboarding", false},
    };
    std::vector<std::unique_ptr<TodayItem>> result;
    // The position is the size of the list before the item is added, because the arguments are
    // evaluated first: the items get 0, 1, 2 and 3.
    for (const auto& [text, done] : list)
        result.push_back(std::make_unique<TodayItem>(QString::fromUtf8(text), done, qint64(result.size())));
    return result;
}

} // namespace Seed
