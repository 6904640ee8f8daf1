/*
 * Builds the day's mixed list of checklist rows, events, free gaps and the current time, and works
 * out the figures around it: clashes, progress, work left and time still free. timeline() merges
 * item blocks and events by start in one pass, with a cursor at the latest end so far to find the
 * gaps. overBy() sets the work left from summary() against the free time from available(). Spans
 * are measured in milliseconds and cut down to whole minutes, and totals are clamped to int.
 */
#include "DayPlan.h"

#include "Calendar.h"
#include "Checklist.h"
#include "DayPlanSupport.h"
#include "StoreJson.h"

#include <algorithm>
#include <charconv>

namespace DayPlan {

using namespace Support;

namespace {

// Seconds since 1970 in the shortest text that reads back to the same double, with ".0"
// on whole numbers.
QString secondsText(const QDateTime& instant)
{
    // 1500 ms gives "1.5" and 2000 ms gives "2.0".
    const double seconds = double(instant.toMSecsSinceEpoch()) / 1000.0;
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, error == std::errc() ? end - buffer : 0);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QDateTime> earlier(const std::optional<QDateTime>& a, const QDateTime& b)
{
    return a ? std::min(*a, b) : b;
}

std::optional<QDateTime> later(const std::optional<QDateTime>& a, const QDateTime& b)
{
    return a ? std::max(*a, b) : b;
}

QList<Event> timedByStart(const QList<Event>& events)
{
    QList<Event> timed;
    std::copy_if(events.begin(), events.end(), std::back_inserter(timed), [](const Event& e) { return !e.allDay; });
    std::stable_sort(timed.begin(), timed.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    return timed;
}

} // namespace

int Event::minutes() const
{
    // Part minutes are dropped, so 90 seconds count as 1, and an end before the start counts as 0.
    return saturated(std::max<qint64>(0, start.msecsTo(end) / 60000));
}

QString Row::key(const std::optional<QList<CheckItem>>& rows) const
{
    if (const auto* item = std::get_if<Item>(&value)) {
        // The row's identifier keeps the key the same when rows are reordered. Without rows, or
        // with an index outside them, the key falls back to the position.
        if (rows && item->index >= 0 && item->index < rows->size())
            return QStringLiteral("item-") + StoreJson::uuidText((*rows)[item->index].id);
        return QStringLiteral("item-") + QString::number(item->index);
    }
    if (const auto* event = std::get_if<Event>(&value))
        return QStringLiteral("event-") + event->id;
    if (const auto* gap = std::get_if<Gap>(&value))
        return QStringLiteral("gap-") + secondsText(gap->start);
    return QStringLiteral("now");
}

QList<Row> timeline(const QList<CheckItem>& rows, const QList<Event>& events, const QDateTime& day,
                    const QDateTime& now, const Calendar& calendar)
{
    // A top-level row with its sub-items spans from its earliest row start to its latest row end.
    QList<Block> itemBlocks;
    for (int i = 0; i < rows.size(); ++i) {
        const CheckItem& row = rows[i];
        const auto end = endOf(row);
        // An indented row joins the block above it; with no block yet it opens its own. A row
        // without a start has no end either, so it leaves the block's span alone.
        if (row.indent != 0 && !itemBlocks.isEmpty()) {
            Block& block = itemBlocks.last();
            block.rows.append(Row::item(i));
            if (row.at)
                block.start = earlier(block.start, *row.at);
            if (end)
                block.end = later(block.end, *end);
        } else {
            itemBlocks.append(Block{row.at, end, {Row::item(i)}});
        }
    }

    // Item blocks go before the event blocks that start with them.
    QList<Block> ordered;
    std::copy_if(itemBlocks.begin(), itemBlocks.end(), std::back_inserter(ordered),
                 [](const Block& b) { return b.start.has_value(); });
    for (const Event& event : timedByStart(events))
        ordered.append(Block{event.start, event.end, {Row::event(event)}});
    // The sort must be stable: item blocks were appended first, and that alone puts them ahead of
    // events with an equal start.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Block& a, const Block& b) { return *a.start < *b.start; });

    const bool sameDay = calendar.dateOf(now) == calendar.dateOf(day);
    bool nowPlaced = false;
    // The latest end so far, not the last block's end. After 9:00-12:00 and then 10:00-10:30 it
    // stays at 12:00, so no gap is reported at 10:30.
    std::optional<QDateTime> cursor;
    QList<Row> out;
    for (const Block& block : ordered) {
        // Placed before the gap check so that a gap starting now follows the current-time row. A
        // block starting exactly now still goes above it.
        if (sameDay && !nowPlaced && *block.start > now) {
            out.append(Row::now());
            nowPlaced = true;
        }
        if (cursor && *block.start > *cursor) {
            // On the plan's own day time already past is never free.
            const QDateTime from = sameDay ? std::max(now, *cursor) : *cursor;
            // With now at 10:20, the cursor at 10:00 and the next block at 12:00, the gap runs
            // from 10:20 for 100 minutes. If the block has already started, the count is zero or
            // negative.
            const qint64 minutes = from.msecsTo(*block.start) / 60000;
            if (minutes >= minGap)
                out.append(Row::gap(from, saturated(minutes)));
        }
        out.append(block.rows);
        // An end before the start counts as the start, so a reversed span cannot leave the cursor
        // ahead of its own block.
        cursor = later(cursor, block.end ? std::max(*block.start, *block.end) : *block.start);
    }
    // Each block has started by now, so the current time goes last. A day with nothing timed gets
    // no such row.
    if (sameDay && !nowPlaced && !ordered.isEmpty())
        out.append(Row::now());

    // Blocks without a time come last, in their checklist order.
    for (const Block& block : itemBlocks) {
        if (!block.start)
            out.append(block.rows);
    }
    return out;
}

// Returns the first overlapping event in the order given, which need not be the earliest.
std::optional<Event> clash(const CheckItem& item, const QList<Event>& events)
{
    if (!item.at)
        return std::nullopt;
    const QDateTime start = *item.at;
    const QDateTime end = *endOf(item);
    for (const Event& event : events) {
        if (event.allDay)
            continue;
        // Touching spans do not clash; a row without length clashes with the event it falls in.
        const bool overlaps = end > start ? start < event.end && end > event.start
                                          : start >= event.start && start < event.end;
        if (overlaps)
            return event;
    }
    return std::nullopt;
}

// Finds the totals, the row in progress, the next start and the minutes left in one pass. A
// finished row counts only towards the totals; the lengths of sub-items under a finished top-level
// row are not added either.
Summary summary(const QList<CheckItem>& rows, const QDateTime& now)
{
    Summary result;
    result.total = saturated(rows.size());
    qint64 left = 0;
    std::optional<QDateTime> nextStart;
    for (int i = 0; i < rows.size(); ++i) {
        const CheckItem& row = rows[i];
        if (row.done) {
            ++result.done;
            continue;
        }
        if (row.indent == 0) {
            // A row's own length covers its sub-items; without one its open sub-items count.
            if (row.minutes) {
                // With 60 minutes of its own and open sub-items of 20 and 15, a row adds 60;
                // without its own length it adds 35.
                left += *row.minutes;
            } else {
                for (int j : Checklist::descendants(rows, i)) {
                    if (!rows[j].done && rows[j].minutes)
                        left += *rows[j].minutes;
                }
            }
        }
        if (!row.at)
            continue;
        // A row without length ends at its start, so it is never in progress.
        if (*row.at <= now && now < *endOf(row)) {
            // A sub-item in progress wins over its parent in progress.
            if (!result.current || row.indent > rows[*result.current].indent)
                result.current = i;
        }
        // The strict comparison keeps the first listed of rows with equal starts.
        if (*row.at > now && (!nextStart || *row.at < *nextStart)) {
            result.next = i;
            nextStart = row.at;
        }
    }
    result.minutesLeft = saturated(left);
    return result;
}

// Whole free minutes between from and dayEnd. From 9:00 to 17:00 with events 10:00-12:00 and
// 11:00-13:00, busy time is 120 + 60 minutes, which leaves 300.
int available(const QList<Event>& events, const QDateTime& from, const QDateTime& dayEnd)
{
    if (!(dayEnd > from))
        return 0;
    // Overlapping events are counted once: each adds only what lies past the cursor.
    qint64 busy = 0;
    QDateTime cursor = from;
    // The cursor only works on events sorted by start. One lying inside an earlier event gives a
    // length of zero or less and is skipped, so the cursor never moves back.
    for (const Event& event : timedByStart(events)) {
        if (!(event.end > from && event.start < dayEnd))
            continue;
        const QDateTime partStart = std::max(cursor, event.start);
        const QDateTime partEnd = std::min(dayEnd, event.end);
        const qint64 length = partStart.msecsTo(partEnd);
        if (length > 0) {
            busy += length;
            cursor = partEnd;
        }
    }
    // Rounding happens once, on the final difference, so part minutes of separate events are not
    // lost one by one.
    return saturated(std::max<qint64>(0, (from.msecsTo(dayEnd) - busy) / 60000));
}

std::optional<int> overBy(const QList<CheckItem>& rows, const QList<Event>& events, const QDateTime& now,
                          const QDateTime& dayEnd)
{
    // Held as 64 bits so that the subtraction cannot overflow int.
    const qint64 left = summary(rows, now).minutesLeft;
    const qint64 excess = left - available(events, now, dayEnd);
    // 330 minutes left against 300 free gives 30; work that just fits gives none.
    if (left >= 1 && excess >= 1)
        return saturated(excess);
    return std::nullopt;
}

} // namespace DayPlan
