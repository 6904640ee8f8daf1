/*
 * Turns a typed line such as "tomorrow: gym (bag, towel); 3pm call" into checklist rows for a day.
 * The leading word picks the day, splitParts() cuts the rest into items, and parseItem() reads
 * each item's time, length and text. A bracketed list at the end of an item becomes its sub-items,
 * one indent level down. Text without a known leading word, or with no usable item, gives no
 * result.
 */
#include "DayPlan.h"

#include "Calendar.h"
#include "DayPlanSupport.h"
#include "Identifier.h"
#include "Regex.h"

namespace DayPlan {

using namespace Support;

namespace {

// Splits at "," and ";" outside brackets; parts are trimmed and empty ones dropped.
QStringList splitParts(const QString& text)
{
    QStringList parts;
    QString current;
    int depth = 0;
    const auto finish = [&] {
        const QString part = trimmed(current, isBlank);
        if (!part.isEmpty())
            parts.append(part);
        current.clear();
    };
    for (const QChar c : text) {
        // The brackets stay in the part, since capture() looks for them later. A stray ")" leaves
        // the depth at 0, so later commas still split.
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = std::max(0, depth - 1);
        else if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            finish();
            continue;
        }
        current.append(c);
    }
    finish();
    return parts;
}

} // namespace

std::optional<Captured> capture(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    const auto groups =
        regexGroups(QStringLiteral("^\\s*(today|tomorrow|tmr|plan)\\s*:\\s*(.+)$"), text, /*caseInsensitive=*/true);
    if (!groups || groups->size() < 3 || !(*groups)[2])
        return std::nullopt;
    const QString word = (*groups)[1].value_or(QString()).toLower();

    QDateTime day = calendar.startOfDay(now);
    // "tomorrow" and "tmr" mean the next day; "plan" means today, as "today" does.
    if (word.startsWith(QLatin1Char('t')) && word != QLatin1String("today"))
        day = calendar.addDays(day, 1);

    QList<CheckItem> items;
    for (const QString& part : splitParts(*(*groups)[2])) {
        QString head = part;
        QStringList subParts;
        const qsizetype open = part.indexOf(QLatin1Char('('));
        // For "gym (bag, towel)" open is 4 and the size 16, so the 10 characters from position 5
        // are the sub-items and "gym " is the head. Brackets elsewhere in a part remain ordinary
        // text.
        if (open >= 0 && part.endsWith(QLatin1Char(')'))) {
            head = part.left(open);
            subParts = splitParts(part.mid(open + 1, part.size() - open - 2));
        }
        const Parsed parsed = parseItem(head, day, calendar);
        // A part with only a time is kept as a row without text, while a sub-item needs text.
        // Skipping a part also skips its sub-items.
        if (parsed.text.isEmpty() && !parsed.start)
            continue;
        items.append(CheckItem{newIdentifier(), parsed.text, false, 0, parsed.start, parsed.minutes});
        for (const QString& subPart : subParts) {
            const Parsed sub = parseItem(subPart, day, calendar);
            if (!sub.text.isEmpty())
                items.append(CheckItem{newIdentifier(), sub.text, false, 1, sub.start, sub.minutes});
        }
    }
    if (items.isEmpty())
        return std::nullopt;
    return Captured{day, sorted(items)};
}

} // namespace DayPlan
