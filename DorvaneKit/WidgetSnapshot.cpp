/*
 * Computes what the widgets show from a snapshot and converts the snapshot to and from JSON. The
 * queries are const and return new values, so asking a snapshot something leaves it unchanged.
 * upcoming and selectUpNext share one sort, and raw and fromRaw supply the kind text for writing
 * and reading. Reading is all or nothing: one bad element makes fromJson return none for the whole
 * snapshot.
 */
#include "WidgetSnapshot.h"

#include <QJsonArray>

#include <algorithm>

// These strings are the file form of a kind. Changing one makes snapshots already written with it
// unreadable, since fromRaw no longer finds it.
QString WidgetSnapshot::UpNext::raw(Kind kind)
{
    switch (kind) {
    case Kind::reminder:
        return QStringLiteral("reminder");
    case Kind::timer:
        return QStringLiteral("timer");
    case Kind::plan:
        return QStringLiteral("plan");
    case Kind::ringing:
        return QStringLiteral("ringing");
    }
    // Reached only by a value outside the enum, and gives a null string.
    return {};
}

std::optional<WidgetSnapshot::UpNext::Kind> WidgetSnapshot::UpNext::fromRaw(const QString& raw)
{
    // Comparing with raw's own output keeps each spelling in one place. A new kind must be added
    // to this list too, or toJson would write entries that fromJson rejects.
    for (Kind kind : {Kind::reminder, Kind::timer, Kind::plan, Kind::ringing}) {
        if (raw == UpNext::raw(kind))
            return kind;
    }
    return std::nullopt;
}

const WidgetSnapshot& WidgetSnapshot::empty()
{
    // Built once, on the first call; the reference stays valid for the rest of the program.
    static const WidgetSnapshot snapshot{QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()), {}, {}};
    return snapshot;
}

int WidgetSnapshot::doneCount() const
{
    return int(std::count_if(today.begin(), today.end(), [](const TodayItem& item) { return item.done; }));
}

double WidgetSnapshot::progress() const
{
    // Without this an empty list would divide 0 by 0 and give NaN.
    if (today.isEmpty())
        return 0;
    // Converted before dividing, so 1 of 3 gives 0.333 and not the integer 0.
    return double(doneCount()) / double(today.size());
}

namespace {

void sortByAt(QList<WidgetSnapshot::UpNext>& entries)
{
    // Stable, so entries with the same time keep the order they came in.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
}

} // namespace

QList<WidgetSnapshot::UpNext> WidgetSnapshot::upcoming(const QDateTime& at, int limit) const
{
    QList<UpNext> kept;
    for (const UpNext& entry : upNext) {
        // A ringing entry started in the past, so it is judged by age: one that began at 08:00
        // stays until just before 14:00, as 21600 s is six hours. Other kinds drop out at the very
        // instant they fall due.
        const bool current = entry.kind == UpNext::Kind::ringing
            ? entry.at.msecsTo(at) < ringingLifetime * 1000
            : entry.at > at;
        if (current)
            kept.append(entry);
    }
    // Sorting comes before the cut so that the limit keeps the earliest entries.
    sortByAt(kept);
    // The clamp keeps the count within what first() accepts: a limit of -1 becomes 0, and 5 with
    // three entries becomes 3.
    return kept.first(std::clamp<qsizetype>(limit, 0, kept.size()));
}

QList<QDateTime> WidgetSnapshot::refreshDates(const QDateTime& after, const Calendar& calendar, int limit) const
{
    // The next midnight is the start of the following calendar day, not 24 hours on, so it holds
    // for days of other lengths too.
    QDateTime tomorrow = calendar.addDays(after, 1);
    if (!tomorrow.isValid())
        tomorrow = after;
    const QDateTime midnight = calendar.startOfDay(tomorrow);

    QList<QDateTime> due;
    for (const UpNext& entry : upNext) {
        // Both bounds are strict because `after` and midnight are added to the result separately;
        // an entry at either instant would otherwise appear twice.
        if (entry.at > after && entry.at < midnight)
            due.append(entry.at);
    }
    // std::unique drops only neighbouring equals, so the sort must come first: 10:00, 09:00, 10:00
    // becomes 09:00, 10:00.
    std::sort(due.begin(), due.end());
    due.erase(std::unique(due.begin(), due.end()), due.end());

    // The limit covers only the entries' times, so a limit of 12 gives up to 14 dates. The result
    // has at least two elements, which SnapshotProvider::timeline needs when it calls last().
    QList<QDateTime> dates{after};
    dates.append(due.first(std::clamp<qsizetype>(limit, 0, due.size())));
    dates.append(midnight);
    return dates;
}

WidgetSnapshot WidgetSnapshot::applying(const QList<WidgetAction>& actions) const
{
    WidgetSnapshot copy = *this;
    QList<WidgetAction> ordered = actions;
    // Later actions overwrite earlier ones, so ticked at 10:00 and unticked at 10:05 ends as not
    // done. With equal times the one later in the given list wins, which keeps the mailbox scan's
    // finer ordering.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.made < b.made; });
    for (const WidgetAction& action : ordered) {
        // An action whose item is no longer on the list matches nothing and is skipped.
        const auto item = std::find_if(copy.today.begin(), copy.today.end(),
                                       [&](const TodayItem& candidate) { return candidate.id == action.id; });
        if (item != copy.today.end())
            item->done = action.done;
    }
    return copy;
}

QList<WidgetSnapshot::UpNext> WidgetSnapshot::selectUpNext(const QList<UpNext>& candidates, const QDateTime& on,
                                                           const QDateTime& now, const Calendar& calendar)
{
    // `on` chooses the day and `now` the cut-off within it; the calendar decides which day an
    // instant belongs to.
    const QDate day = calendar.dateOf(on);
    QList<UpNext> kept;
    for (const UpNext& entry : candidates) {
        // Ringing entries skip both tests: their `at` is when the ringing started, so `entry.at >
        // now` would discard them, and it may lie on the previous day.
        if (entry.kind == UpNext::Kind::ringing || (calendar.dateOf(entry.at) == day && entry.at > now))
            kept.append(entry);
    }
    sortByAt(kept);
    return kept;
}

std::optional<QJsonObject> WidgetSnapshot::toJson() const
{
    // A single date without a file form, here or in an entry below, abandons the whole object, so
    // no partial snapshot is returned.
    const std::optional<QString> generatedText = ContainerJson::dateText(generated);
    if (!generatedText)
        return std::nullopt;
    QJsonArray todayArray;
    for (const TodayItem& item : today) {
        todayArray.append(QJsonObject{
            {QStringLiteral("id"), ContainerJson::uuidText(item.id)},
            {QStringLiteral("text"), item.text},
            {QStringLiteral("done"), item.done},
        });
    }
    QJsonArray upNextArray;
    for (const UpNext& entry : upNext) {
        const std::optional<QString> atText = ContainerJson::dateText(entry.at);
        if (!atText)
            return std::nullopt;
        // The keys must match those upNextFromJson looks up; a key renamed on one side alone makes
        // the snapshot unreadable.
        upNextArray.append(QJsonObject{
            {QStringLiteral("id"), ContainerJson::uuidText(entry.id)},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("at"), *atText},
            {QStringLiteral("kind"), UpNext::raw(entry.kind)},
            {QStringLiteral("sticky"), ContainerJson::uuidText(entry.sticky)},
        });
    }
    return QJsonObject{
        {QStringLiteral("generated"), *generatedText},
        {QStringLiteral("today"), todayArray},
        {QStringLiteral("upNext"), upNextArray},
    };
}

namespace {

std::optional<WidgetSnapshot::TodayItem> todayItemFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = ContainerJson::readUuid(object.value(QLatin1StringView("id")));
    const auto text = ContainerJson::readString(object.value(QLatin1StringView("text")));
    const auto done = ContainerJson::readBool(object.value(QLatin1StringView("done")));
    // Tests whether each value was read, not the value itself: a `done` of false or an empty text
    // is accepted.
    if (!id || !text || !done)
        return std::nullopt;
    return WidgetSnapshot::TodayItem{*id, *text, *done};
}

std::optional<WidgetSnapshot::UpNext> upNextFromJson(const QJsonValue& value)
{
    using UpNext = WidgetSnapshot::UpNext;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = ContainerJson::readUuid(object.value(QLatin1StringView("id")));
    const auto title = ContainerJson::readString(object.value(QLatin1StringView("title")));
    const auto at = ContainerJson::readDate(object.value(QLatin1StringView("at")));
    const auto kindText = ContainerJson::readString(object.value(QLatin1StringView("kind")));
    // An unknown kind ends up as none, just like a missing one, so the entry is refused rather
    // than given a default kind.
    const auto kind = kindText ? UpNext::fromRaw(*kindText) : std::nullopt;
    const auto sticky = ContainerJson::readUuid(object.value(QLatin1StringView("sticky")));
    if (!id || !title || !at || !kind || !sticky)
        return std::nullopt;
    return UpNext{*id, *title, *at, *kind, *sticky};
}

// Every element must decode, or the whole list is unreadable.
template <typename Element, typename Decode>
std::optional<QList<Element>> listFromJson(const QJsonValue& value, Decode decode)
{
    // A missing key yields an undefined value, which is not an array, so it fails here; an empty
    // array is valid and gives an empty list.
    if (!value.isArray())
        return std::nullopt;
    QList<Element> list;
    for (const QJsonValue& element : value.toArray()) {
        std::optional<Element> decoded = decode(element);
        if (!decoded)
            return std::nullopt;
        list.append(std::move(*decoded));
    }
    // Elements keep the order of the file; nothing is sorted on reading.
    return list;
}

} // namespace

std::optional<WidgetSnapshot> WidgetSnapshot::fromJson(const QJsonObject& object)
{
    const auto generated = ContainerJson::readDate(object.value(QLatin1StringView("generated")));
    auto today = listFromJson<TodayItem>(object.value(QLatin1StringView("today")), todayItemFromJson);
    auto upNext = listFromJson<UpNext>(object.value(QLatin1StringView("upNext")), upNextFromJson);
    if (!generated || !today || !upNext)
        return std::nullopt;
    // The lists are moved out only after all three parts are known to be present. The values are
    // matched to the members by position, so they must follow the declaration order.
    return WidgetSnapshot{*generated, std::move(*today), std::move(*upNext)};
}
