/*
 * Holds the shorthand help as two constant tables, one of token rows under group titles and one of
 * whole sample lines. Both are function-local statics handed out by const reference, so callers
 * share one copy and must not expect it to change. The hashes cover the same fields as the
 * defaulted equality, so equal rows and groups hash alike.
 */
#include "CheatSheet.h"

namespace {

// The literals are UTF-16, so the middle dots in the second column do not depend on a narrow
// source encoding. No length is passed, so each string must be null-terminated.
CheatSheet::Row row(const char16_t* token, const char16_t* alt, const char16_t* meaning)
{
    return {QString::fromUtf16(token), QString::fromUtf16(alt), QString::fromUtf16(meaning)};
}

} // namespace

const QList<CheatSheet::Group>& CheatSheet::groups()
{
    static const QList<Group> table{
        {QStringLiteral("When"),
         {
             row(u"5p", u"17:30 · noon", u"at a time"),
             row(u"eod", u"tonight", u"5 PM · 8 PM"),
             row(u"tmr", u"fri · next fri", u"a day"),
             row(u"dec 3", u"12/3", u"a date"),
             row(u"+20m", u"+2h · +3d", u"from now"),
         }},
        {QStringLiteral("Nudge"),
         {
             row(u"!", u"", u"banner, then gone"),
             row(u"!!", u"", u"stays until clicked"),
             row(u"!!!", u"", u"alarm, every 5 min"),
             row(u"-15", u"3p -15", u"warn 15 min early"),
         }},
        {QStringLiteral("Repeat"),
         {
             row(u"daily", u"weekdays", u"every day"),
             row(u"every mon", u"every 2w", u"weekly"),
             row(u"every 1st", u"", u"monthly"),
         }},
        {QStringLiteral("Timers & places"),
         {
             row(u"~25m", u"", u"timer on the sticky"),
             row(u"#work", u"", u"tag + colour"),
             row(u"@lisbon", u"", u"into that pad"),
             row(u"a, b, c", u"", u"checklist"),
             row(u"Trip: a, b", u"", u"task + subtasks"),
             row(u"today: 9a a 15m, 2p b", u"tmr: 8a run · plan: noon lunch", u"day plan"),
         }},
    };
    return table;
}

const QStringList& CheatSheet::examples()
{
    static const QStringList lines{
        QStringLiteral("stretch +1m !!"),
        QStringLiteral("tea ~1m"),
        QStringLiteral("pay rent !! every 1st 9a #home"),
        QStringLiteral("standup weekdays 9:30a -5 #work"),
        QStringLiteral("deep work 9a ~90m !!!"),
        QStringLiteral("call mum fri 6p @lisbon"),
        QStringLiteral("today: 9a standup 15m, 9:30 deep work 2h (outline, draft), 2p call Marta"),
    };
    return lines;
}

size_t qHash(const CheatSheet::Row& row, size_t seed) noexcept
{
    return qHashMulti(seed, row.token, row.alt, row.meaning);
}

size_t qHash(const CheatSheet::Group& group, size_t seed) noexcept
{
    // The title's hash seeds the first row, and each row's hash seeds the next, so row order
    // counts and a group without rows hashes as its title alone.
    seed = qHash(group.title, seed);
    for (const CheatSheet::Row& row : group.rows)
        seed = qHash(row, seed);
    return seed;
}
