/*
 * Answers questions about alert states without changing them. snoozeDate and doneDate work out
 * where a reminder moves to, leaving it to the caller to store the result. nextUp picks the one
 * alert worth showing and upcomingFires lists the moments ahead. Both nextUp and upcomingFires
 * walk the states in list order, which settles ties, and nextUp passes its titles through
 * shortTitle.
 */
#include "AlertEngine.h"

#include "Calendar.h"
#include "Shorthand.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

using Stage = AlertState::Stage;

bool present(const std::optional<QDateTime>& date)
{
    return date && date->isValid();
}

} // namespace

namespace AlertEngine {

QString shortTitle(const QString& title)
{
    if (title.isEmpty())
        return QStringLiteral("Sticky");
    // User-perceived characters: an emoji sequence or a letter with its marks is one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    qsizetype cut = 0;
    int characters = 0;
    while (finder.toNextBoundary() != -1) {
        ++characters;
        // The cut is noted at 17 but used only once a 19th character turns up. A title of 18 comes
        // back whole, since 17 plus the ellipsis would be just as long.
        if (characters == 17)
            cut = finder.position();
        else if (characters == 19)
            return title.left(cut) + QChar(0x2026);
    }
    return title;
}

QDateTime snoozeDate(const Snooze& snooze, const QDateTime& now, const Calendar& calendar)
{
    switch (snooze.kind) {
    case Snooze::Kind::minutes:
        return now.addSecs(qint64(snooze.count) * 60);
    case Snooze::Kind::evening: {
        const QDateTime candidate = calendar.settingTime(now, 18, 0, 0);
        // At exactly 18:00 the candidate equals now and so moves on to tomorrow.
        return candidate <= now ? calendar.addDays(candidate, 1) : candidate;
    }
    case Snooze::Kind::tomorrowMorning:
        return calendar.settingTime(calendar.addDays(now, 1), 9, 0, 0);
    }
    return {};
}

std::optional<QDateTime> doneDate(const AlertState& state, const QDateTime& now, const Calendar& calendar)
{
    if (!state.repeatRule || !present(state.due))
        return std::nullopt;
    const Repeat& rule = *state.repeatRule;
    // Steps on from the old due date before rolling, so finishing a reminder ahead of time does
    // not bring the same occurrence back.
    return Shorthand::roll(Shorthand::nextOccurrence(*state.due, rule, calendar), now, rule, calendar);
}

NextUp nextUp(const QList<AlertState>& states, const QDateTime& now, const Calendar& calendar, const QLocale& locale)
{
    if (!now.isValid())
        return NextUp::none();
    // One pass for all three questions; only the winner's label is formatted.
    const AlertState* timer = nullptr;
    const AlertState* upcoming = nullptr;
    qint64 timerEnd = 0;
    qint64 upcomingDue = 0;
    const qint64 at = now.toMSecsSinceEpoch();
    constexpr qint64 window = 43200 * 1000;

    for (const AlertState& state : states) {
        // Ringing returns at once and so beats a timer found earlier in the list; among several
        // ringing reminders the first wins. Reminders at banner level or with no level are passed
        // over here even when fired.
        if (present(state.due) && state.stage == Stage::fired
            && (state.level == AlertLevel::stays || state.level == AlertLevel::alarm))
            return NextUp::ringing(state.id, shortTitle(state.title) + QStringLiteral(" · now"));

        if (present(state.timerEnd)) {
            const qint64 end = state.timerEnd->toMSecsSinceEpoch();
            if (!timer || end < timerEnd) {
                timer = &state;
                timerEnd = end;
            }
        }
        // A timer outranks a coming reminder, so once one is found the remaining due dates need no
        // look. A reminder picked before that loses to the timer below.
        if (!timer && present(state.due)) {
            const qint64 due = state.due->toMSecsSinceEpoch();
            // Both ends are exclusive: a reminder due right now or exactly 12 hours ahead is not
            // upcoming.
            if (due > at && due - at < window && (!upcoming || due < upcomingDue)) {
                upcoming = &state;
                upcomingDue = due;
            }
        }
    }

    if (timer)
        return NextUp::timer(timer->id, shortTitle(timer->title) + u' ' + Shorthand::duration((timerEnd - at) / 1000.0));
    if (upcoming) {
        const qint64 ahead = upcomingDue - at;
        // Minutes round up, so the text never says 0m: 61 seconds ahead gives (61000 + 59999) /
        // 60000 = 2, and 1 ms gives 1. From a full hour on, the clock time is shown instead.
        const QString when = ahead < 3600 * 1000
            ? QStringLiteral("in ") + QString::number((ahead + 59999) / 60000) + u'm'
            : Shorthand::time(*upcoming->due, calendar, locale);
        return NextUp::upcoming(upcoming->id, shortTitle(upcoming->title) + QStringLiteral(" · ") + when);
    }
    return NextUp::none();
}

QList<UpcomingFire> upcomingFires(const QList<AlertState>& states, const QDateTime& now, const Calendar& calendar,
                                  qsizetype limit)
{
    QList<UpcomingFire> fires;
    if (limit <= 0)
        return fires;
    for (const AlertState& state : states) {
        if (present(state.timerEnd) && *state.timerEnd > now)
            fires.append({state.id, *state.timerEnd, AlertEvent::timerDone(state.id)});
        if (!present(state.due))
            continue;
        const QDateTime& due = *state.due;
        if (state.early && state.stage == Stage::pending) {
            const QDateTime warning = due.addSecs(-qint64(*state.early) * 60);
            if (warning > now)
                fires.append({state.id, warning, AlertEvent::early(state.id)});
        }
        if (due > now)
            fires.append({state.id, due, AlertEvent::due(state.id)});
        if (state.repeatRule) {
            QDateTime occurrence = due;
            // Occurrences already past use up a step too, so a long overdue reminder may add none.
            // One state adds at most six fires: timer, warning, due and three repeats.
            for (int i = 0; i < 3; ++i) {
                occurrence = Shorthand::nextOccurrence(occurrence, *state.repeatRule, calendar);
                // The next step would start from this date, so an invalid one ends the series.
                if (!occurrence.isValid())
                    break;
                if (occurrence > now)
                    fires.append({state.id, occurrence, AlertEvent::due(state.id)});
            }
        }
    }
    // Sorting comes before the cut to limit because the soonest fire may belong to the last state.
    // It must be stable to keep list order among equal dates.
    std::stable_sort(fires.begin(), fires.end(),
                     [](const UpcomingFire& a, const UpcomingFire& b) { return a.date < b.date; });
    if (fires.size() > limit)
        fires.resize(limit);
    return fires;
}

} // namespace AlertEngine
