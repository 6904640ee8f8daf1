/*
 * Keeps day plans as list stickies tagged with a plan day, and builds a reminder sticky from the
 * next calendar meeting. Plans are found by that day, so opening, capturing and moving to tomorrow
 * all go through the same lookup and extend an existing plan before making another. Row edits copy
 * the list, change the copy, sort it and write it back whole, then ask the alerts to reschedule
 * where times may have changed. The meeting path checks calendar access first, possibly waiting
 * for an answer, then filters events, picks a link and fills the sticky. Alerts, desk, screens,
 * calendar store and link opener may each be null.
 */
#include "Model/PlanOps.h"

#include "CalendarStore.h"
#include "Checklist.h"
#include "DateText.h"
#include "DayPlan.h"
#include "Identifier.h"
#include "Model/AppModel.h"
#include "Model/CalendarFeed.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOps.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/UndoManager.h"
#include "UrlOpener.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Shared by planTitle, which puts it in front, and capturePlan, which strips it again to get the
// bare day for its toast. Lookup goes by plan day, so a changed title doesn't detach a plan.
const QString kPlanPrefix = QStringLiteral("Plan · ");

// The placeholder that gives an empty list one row to type into. It gets an id at once because
// rows are looked up by id; withoutBlanks drops it when real rows arrive.
CheckItem blankRow()
{
    CheckItem row;
    row.id = newIdentifier();
    return row;
}

// A row with a time but no text still counts as content and is kept. Only text and time are looked
// at, so a length or a tick alone doesn't save a row.
bool isBlank(const CheckItem& row)
{
    return row.text.isEmpty() && !row.at;
}

QList<CheckItem> withoutBlanks(const QList<CheckItem>& rows)
{
    QList<CheckItem> kept;
    for (const CheckItem& row : rows) {
        if (!isBlank(row))
            kept << row;
    }
    return kept;
}

// Callers hold a row's id, not its position, because sorting after each edit can move rows.
// Returns -1 for an unknown id, which every caller must check before indexing.
qsizetype indexOf(const QList<CheckItem>& rows, const QUuid& id)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == id)
            return i;
    }
    return -1;
}

// Toasts count groups, not rows: one item with two indented sub-items counts as 1.
qsizetype topLevelCount(const QList<CheckItem>& rows)
{
    return std::count_if(rows.begin(), rows.end(), [](const CheckItem& row) { return row.indent == 0; });
}

} // namespace

PlanOps::PlanOps(AppModel& model, StickyOps& stickies, ReminderOps& reminders)
    : m_model(model)
    , m_stickies(stickies)
    , m_reminders(reminders)
{
}

// Compares calendar dates, not instants, so any time within the day finds its plan. Deleted
// stickies are passed over, so a deleted plan doesn't stop a new one being made for the same day.
Sticky* PlanOps::planSticky(const QDateTime& day) const
{
    const QDate wanted = m_model.calendar().dateOf(day);
    for (Sticky* sticky : m_model.stickies()) {
        if (sticky->isDeleted())
            continue;
        const std::optional<QDateTime> planDay = sticky->planDay();
        if (planDay && m_model.calendar().dateOf(*planDay) == wanted)
            return sticky;
    }
    return nullptr;
}

QString PlanOps::planTitle(const QDateTime& day) const
{
    return kPlanPrefix + DateText::format(day, QStringLiteral("EEEdMMM"), m_model.calendar());
}

// The zero timer lets the caller finish its change and toast before the question comes up. The
// model is the timer's context, so a pending call is dropped if the model is destroyed, and the
// alert service is looked up only when the timer fires.
void PlanOps::askForNotificationsLater()
{
    QTimer::singleShot(0, &m_model, [this] {
        if (AlertService* alerts = m_model.alerts())
            alerts->ensureAuthorization();
    });
}

// An existing plan is extended, revealed and focused, and the method returns there: `quiet` and
// the creation steps below matter only for a new plan. Either way the returned sticky is the plan
// for that day.
Sticky* PlanOps::openDayPlan(const QDateTime& day, const QList<CheckItem>& items, bool quiet)
{
    // The stored plan day is the start of the day, whatever time the caller passed.
    const QDateTime day0 = m_model.calendar().startOfDay(day);
    if (Sticky* plan = planSticky(day0)) {
        if (!items.isEmpty())
            addToPlan(*plan, items);
        if (AlertService* alerts = m_model.alerts())
            alerts->revealSticky(plan->uuid());
        if (DeskService* desk = m_model.desk())
            desk->focus(plan->uuid());
        return plan;
    }

    QList<CheckItem> rows = items;
    DayPlan::settleNew(rows, Clock::now());
    StickyOps::NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::lemon;
    request.title = planTitle(day0);
    // Only the request gets the placeholder; `rows` itself stays empty, because the focus and the
    // toast below test it to tell an empty plan from a filled one.
    request.items = rows.isEmpty() ? QList<CheckItem>{blankRow()} : rows;
    request.size = QSizeF(296, 380);
    request.planDay = day0;
    request.quiet = true;
    if (Screens* screens = m_model.screens()) {
        if (const std::optional<Screens::Screen> main = screens->mainScreen()) {
            request.screen = main;
            request.at = QPointF(40, 40);
        }
    }
    Sticky* plan = m_stickies.addSticky(request);
    const QUuid id = plan->uuid();
    // Only an empty plan takes the focus, ready for typing.
    if (DeskService* desk = m_model.desk(); rows.isEmpty() && desk)
        desk->focus(id);
    if (!quiet) {
        const QString text = rows.isEmpty()
            ? QStringLiteral("Type “9:30 deep work 2h” — times and durations become chips")
            : QStringLiteral("Plan ready · %1 items").arg(topLevelCount(rows));
        // The toast can outlive both the model and the plan, so the action holds a guarded pointer
        // and an id and looks the sticky up again when pressed. Undo here deletes the new plan
        // instead of stepping back through the undo history.
        m_model.showToast(text, QStringLiteral("Undo"), [model = QPointer<AppModel>(&m_model), id] {
            if (!model)
                return;
            if (Sticky* made = model->liveSticky(id))
                model->stickyOps().deleteSticky(*made, false);
        });
    }
    requestCalendarAccessTask();
    if (std::any_of(rows.begin(), rows.end(), [](const CheckItem& row) { return row.at.has_value(); }))
        askForNotificationsLater();
    return plan;
}

void PlanOps::addToPlan(Sticky& sticky, const QList<CheckItem>& items)
{
    QList<CheckItem> added = items;
    DayPlan::settleNew(added, Clock::now());
    // Placeholders are dropped from the old rows before the new ones are appended, and the joined
    // list is sorted, so callers may pass rows in any order. The alerts are rescheduled only after
    // the rows are written.
    m_stickies.setItems(sticky, DayPlan::sorted(withoutBlanks(sticky.items()) + added), QStringLiteral("Add to Plan"));
    if (AlertService* alerts = m_model.alerts())
        alerts->scheduleReschedule();
}

// Both the wording and the kind of Undo depend on whether the plan was there before: an extended
// plan has its added rows undone, a new plan is deleted whole.
void PlanOps::capturePlan(const QDateTime& day, const QList<CheckItem>& items)
{
    // Must be read before openDayPlan, which creates the plan and would make this true every time.
    const bool existed = planSticky(day) != nullptr;
    UndoManager* manager = m_model.undoManager();
    // The undo serial is taken on both sides of the call. If it didn't move, for example because
    // no rows were passed, 0 is handed to the toast's action in place of a step that belongs to
    // some earlier change.
    const quint64 before = manager ? manager->undoSerial() : 0;
    // Passing `true` leaves the toast to this method, which words it for a captured line.
    Sticky* plan = openDayPlan(day, items, true);
    const quint64 after = manager ? manager->undoSerial() : 0;
    const auto timed = std::count_if(items.begin(), items.end(), [](const CheckItem& row) { return row.at.has_value(); });
    const QString dayText = m_model.calendar().dateOf(day) == m_model.calendar().dateOf(Clock::now())
        ? QStringLiteral("today")
        : planTitle(day).remove(kPlanPrefix);
    QString text = (existed ? QStringLiteral("Added to ") : QStringLiteral("Planned ")) + dayText;
    if (timed > 0)
        text += QStringLiteral(" · %1 timed").arg(timed);
    if (existed) {
        // Undoes the rows just added, and only while that is still the newest step.
        m_model.showToast(text, QStringLiteral("Undo"), m_model.undoStepAction(after != before ? after : 0));
        return;
    }
    const QUuid id = plan->uuid();
    m_model.showToast(text, QStringLiteral("Undo"), [model = QPointer<AppModel>(&m_model), id] {
        if (!model)
            return;
        if (Sticky* made = model->liveSticky(id))
            model->stickyOps().deleteSticky(*made, false);
    });
}

// Does nothing when the row is unknown or the sticky has no plan day, since the typed time has to
// be placed on that day. Fields the parser doesn't supply, such as id, indent and tick, carry over
// from the old row.
void PlanOps::editPlanItem(Sticky& sticky, const QUuid& id, const QString& text)
{
    QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    const std::optional<QDateTime> planDay = sticky.planDay();
    if (index < 0 || !planDay)
        return;
    const DayPlan::Parsed parsed = DayPlan::parseItem(text, *planDay, m_model.calendar());
    const CheckItem old = rows.at(index);
    // Removing a time counts as a change too, since both sides are optional. Rearming is limited
    // to this case so that rewording a row or altering its length leaves its alert state as it
    // was.
    const bool timeChanged = old.at != parsed.start;
    CheckItem row = old;
    row.text = parsed.text;
    row.minutes = parsed.minutes;
    row.at = parsed.start;
    if (timeChanged)
        DayPlan::rearm(row, Clock::now());
    if (row == old)
        return;
    rows[index] = row;
    m_stickies.setItems(sticky, DayPlan::sorted(rows), QStringLiteral("Edit Plan"));
    if (timeChanged) {
        if (AlertService* alerts = m_model.alerts())
            alerts->scheduleReschedule();
        // A row that just lost its time needs the reschedule but no notification permission.
        if (row.at)
            askForNotificationsLater();
    }
}

// One shift is worked out from the chosen row and applied to its timed descendants, so the gaps
// within the group stay the same. Untimed sub-items stay untimed, and a chosen row without a time
// is left alone.
void PlanOps::movePlanItemLater(Sticky& sticky, const QUuid& id, int minutes)
{
    QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    if (rows.isEmpty() || index < 0 || !rows.at(index).at)
        return;
    const QDateTime now = Clock::now();
    const QDateTime old = *rows.at(index).at;
    const QDateTime base = std::max(now, old);
    // A 9:00 row moved by 15 minutes at 10:30 counts from 10:30 and lands on 10:45, a shift of 105
    // minutes; its 9:20 sub-item goes to 11:05. A row still ahead, say at 11:00, simply goes to
    // 11:15.
    const qint64 delta = old.secsTo(base.addSecs(qint64(minutes) * 60));
    // These positions refer to the unsorted copy, so the list must not be sorted until the loop is
    // done.
    QList<int> moving{int(index)};
    moving += Checklist::descendants(rows, int(index));
    for (int j : std::as_const(moving)) {
        CheckItem& row = rows[j];
        if (!row.at)
            continue;
        row.at = row.at->addSecs(delta);
        // A sub-item may be timed before its row and still land in the past: with the 105-minute
        // shift at 10:30, one from 8:40 reaches 10:25 and is marked as rung, while later ones are
        // cleared to ring again.
        row.rang = *row.at <= now;
    }
    m_stickies.setItems(sticky, DayPlan::sorted(rows), QStringLiteral("Move Later"));
    if (AlertService* alerts = m_model.alerts())
        alerts->scheduleReschedule();
}

void PlanOps::markPlanItemDone(Sticky& sticky, const QUuid& id)
{
    const QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    // toggleItem flips the tick, so without the `done` test a second call would untick the row.
    if (index >= 0 && !rows.at(index).done)
        m_stickies.toggleItem(sticky, index);
}

void PlanOps::startPlanTimer(Sticky& sticky, const QUuid& id)
{
    const QList<CheckItem> rows = sticky.items();
    const qsizetype index = indexOf(rows, id);
    if (index < 0)
        return;
    const CheckItem& row = rows.at(index);
    int minutes = 25;
    // The row's own length wins over its sub-items: a 60-minute row with two 10-minute sub-items
    // starts a 60-minute timer. The sum is asked for only when the row has no length.
    if (row.minutes)
        minutes = *row.minutes;
    else if (const std::optional<int> sum = DayPlan::subtaskMinutes(rows, int(index)))
        minutes = *sum;
    const QString name = row.text.isEmpty() ? QStringLiteral("Timer") : row.text;
    m_reminders.startTimer(sticky, minutes);
    m_model.showToast(QStringLiteral("⏱ ") + name + QStringLiteral(" · ") + DayPlan::duration(minutes));
}

// Everything that can end the move early, such as no plan day, an invalid next day or nothing left
// to carry, is settled before the undo step opens, so those cases record no step.
void PlanOps::movePlanToTomorrow(Sticky& sticky)
{
    const std::optional<QDateTime> planDay = sticky.planDay();
    if (!planDay)
        return;
    const QDateTime next = m_model.calendar().addDays(*planDay, 1);
    if (!next.isValid())
        return;
    const DayPlan::Rolled rolled = DayPlan::rollover(sticky.items(), next, m_model.calendar());
    QList<CheckItem> moved = withoutBlanks(rolled.moved);
    DayPlan::settleNew(moved, Clock::now());
    if (moved.isEmpty()) {
        m_model.showToast(QStringLiteral("Nothing left to move — all done"));
        return;
    }
    // Shortening this plan and filling the next one share a single step, so the toast's Undo
    // reverts both together. Desk refresh and rescheduling follow once both stickies are written.
    const quint64 step = m_model.undoStep(QStringLiteral("Move to Tomorrow"),
                                  [&] { carryPlanItems(sticky, rolled.kept, next, moved); });
    m_model.deskChanged();
    if (AlertService* alerts = m_model.alerts())
        alerts->scheduleReschedule();
    m_model.showToast(QStringLiteral("Moved %1 to tomorrow").arg(topLevelCount(moved)), QStringLiteral("Undo"),
              m_model.undoStepAction(step));
}

// Writes straight to the stickies because movePlanToTomorrow has already opened the named step
// around it. The source keeps a blank row when everything moved away, and a newly made plan takes
// over its colour and size.
void PlanOps::carryPlanItems(Sticky& sticky, const QList<CheckItem>& kept, const QDateTime& next,
                              const QList<CheckItem>& moved)
{
    sticky.setItems(kept.isEmpty() ? QList<CheckItem>{blankRow()} : kept);
    // An existing plan for that day is merged into and sorted, losing its placeholder rows; a
    // second plan for the same day is not made.
    if (Sticky* target = planSticky(next)) {
        target->setItems(DayPlan::sorted(withoutBlanks(target->items()) + moved));
        return;
    }
    StickyOps::NewSticky request;
    request.kind = StickyKind::list;
    request.color = sticky.color();
    request.title = planTitle(next);
    request.items = moved;
    request.size = sticky.size();
    request.planDay = next;
    request.quiet = true;
    m_stickies.addSticky(request);
}

// Compares before writing, so plans that are already settled are left untouched. The writes go
// through quietChange instead of a named undo step.
void PlanOps::settlePlanItems()
{
    for (Sticky* sticky : planStickies()) {
        if (sticky->isDeleted())
            continue;
        const QDateTime now = Clock::now();
        const QList<CheckItem> rows = sticky->items();
        QList<CheckItem> settled = rows;
        DayPlan::settleNew(settled, now);
        if (settled != rows)
            m_model.quietChange([&] { sticky->setItems(settled); });
    }
}

QDateTime PlanOps::workdayEnd(const QDateTime& day) const
{
    // Only hours from 1 to 23 are taken from the preference; 0 or 24, for instance, gives 18. If
    // the calendar can't place that hour on the day, the given day comes back unchanged.
    int hour = m_model.prefs().intValue(QStringLiteral("workdayEnd"));
    if (hour < 1 || hour > 23)
        hour = 18;
    const QDateTime end = m_model.calendar().settingTime(day, hour, 0, 0);
    return end.isValid() ? end : day;
}

// Deleted stickies are included as long as they carry a plan day, so callers that want live plans
// must check isDeleted, as settlePlanItems does.
QList<Sticky*> PlanOps::planStickies() const
{
    QList<Sticky*> plans;
    for (Sticky* sticky : m_model.stickies()) {
        if (sticky->value(Sticky::Attr::planDay).isValid())
            plans << sticky;
    }
    return plans;
}

namespace {

const QString kCouldNotRead = QStringLiteral("Couldn’t read your calendar");
const QString kAccessOff =
    QStringLiteral("Calendar access is off — choose Allow when Dorvane asks, here or with “Calendar off” in a day plan");

// Known meeting services in the order their links are tested, each by its meeting domain.
const QStringList& serviceDomains()
{
    static const QStringList domains{
        QStringLiteral("zoom.us"),             // Zoom
        QStringLiteral("meet.google.com"),     // Google Meet
        QStringLiteral("teams.microsoft.com"), // Microsoft Teams
        QStringLiteral("webex.com"),           // Webex
        QStringLiteral("whereby.com"),         // Whereby
        QStringLiteral("facetime.apple.com"),  // FaceTime
    };
    return domains;
}

bool hostEndsWith(const QString& host, const QString& domain)
{
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// Closing marks that end a sentence or wrap a link belong to the text, not to the link.
QString trimLinkEnd(QString link)
{
    static const QString trailing = QStringLiteral(".,;:!?'\"");
    while (!link.isEmpty()) {
        const QChar last = link.back();
        if (trailing.contains(last)) {
            link.chop(1);
            continue;
        }
        // A closing bracket is cut only when it outnumbers its opening partner. "page_(a))." loses
        // the full stop, then one bracket, and stops at "page_(a)" because the counts are now
        // equal.
        const QChar open = last == u')' ? u'(' : last == u']' ? u'[' : last == u'}' ? u'{' : QChar();
        if (!open.isNull() && link.count(open) < link.count(last)) {
            link.chop(1);
            continue;
        }
        break;
    }
    return link;
}

// Every link in the text, in text order: anything written with a scheme and "://", and addresses
// beginning "www." (read as http). Links without a host are left out.
QList<QUrl> linksIn(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"((?:\b[a-z][a-z0-9+.\-]*://|\bwww\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    QList<QUrl> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString found = trimLinkEnd(it.next().captured());
        // Without a scheme the text would parse as a relative address with no host and be dropped
        // by the check below.
        if (found.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            found.prepend(QStringLiteral("http://"));
        const QUrl url(found, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links << url;
    }
    return links;
}

// The agenda: the notes' non-empty lines without links, trimmed of spaces and tabs, at most five.
QList<CheckItem> agendaItems(const QString& notes)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\v\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QList<CheckItem> items;
    // A carriage return and line feed pair splits twice, and the empty piece between them is
    // skipped.
    for (const QString& piece : notes.split(lineBreak, Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && (piece.at(start) == u' ' || piece.at(start) == u'\t'))
            ++start;
        while (end > start && (piece.at(end - 1) == u' ' || piece.at(end - 1) == u'\t'))
            --end;
        const QString line = piece.mid(start, end - start);
        if (line.isEmpty() || line.contains(QLatin1String("http")))
            continue;
        CheckItem item;
        item.id = newIdentifier();
        item.text = line;
        items << item;
        // Counts kept lines only, so skipped blank or link lines don't use up the five places.
        if (items.size() == 5)
            break;
    }
    return items;
}

} // namespace

std::optional<QUrl> PlanOps::findMeetingLink(const QString& text)
{
    const QList<QUrl> links = linksIn(text);
    // A known service anywhere wins over any other link; its scheme is checked only when it is opened.
    for (const QUrl& link : links) {
        // The encoded host in lower case is plain ASCII, which makes it comparable with the domain
        // list.
        const QString host = link.host(QUrl::FullyEncoded).toLower();
        for (const QString& domain : serviceDomains()) {
            if (hostEndsWith(host, domain))
                return link;
        }
    }
    for (const QUrl& link : links) {
        if (link.scheme() == QLatin1String("https"))
            return link;
    }
    return std::nullopt;
}

QString PlanOps::meetingServiceLabel(const QUrl& link)
{
    const QString host = link.host(QUrl::FullyEncoded).toLower();
    static const std::pair<const char*, const char*> labels[] = {
        {"zoom", "Zoom"}, {"meet.google", "Google Meet"}, {"teams", "Teams"}, {"webex", "Webex"}, {"facetime", "FaceTime"},
    };
    // The first part found in the host decides, so the order of the table matters if a host
    // contains more than one.
    for (const auto& [part, label] : labels) {
        if (host.contains(QLatin1String(part)))
            return QString::fromLatin1(label);
    }
    return QStringLiteral("Link");
}

void PlanOps::startMeetingSticky()
{
    QTimer::singleShot(0, &m_model, [this] { makeMeetingSticky(); });
}

// Full access builds the sticky straight away, and an unreadable folder or absent store ends in a
// toast. Denied and undetermined both fall through to the request below, whose callback finishes
// the job.
void PlanOps::makeMeetingSticky()
{
    CalendarStore* store = m_calendarStore;
    if (!store) {
        m_model.showToast(kCouldNotRead);
        return;
    }
    switch (store->status()) {
    case CalendarStore::Status::fullAccess:
        buildMeetingSticky(*store);
        return;
    case CalendarStore::Status::denied:
        // The question is the app's own, so asking again is the way back, as a plan's "Calendar off" does.
        break;
    case CalendarStore::Status::restricted:
        // The calendar folder cannot be read, whatever the user answers.
        m_model.showToast(kCouldNotRead);
        return;
    case CalendarStore::Status::notDetermined:
        break;
    }
    // The answer may come after the model or the store is gone, so both are guarded and checked
    // again. The callback reaches this object through the model instead of capturing `this`.
    store->requestFullAccess([model = QPointer<AppModel>(&m_model), store = QPointer<CalendarStore>(store)](
                                 bool granted, std::optional<QString> error) {
        if (!model)
            return;
        if (error || !store) {
            model->showToast(kCouldNotRead);
            return;
        }
        // A folder that cannot be read stays off whatever the answer.
        if (!granted || store->status() != CalendarStore::Status::fullAccess) {
            model->showToast(granted ? kCouldNotRead : kAccessOff);
            return;
        }
        model->planOps().buildMeetingSticky(*store);
    });
}

void PlanOps::buildMeetingSticky(CalendarStore& store)
{
    const Calendar& calendar = m_model.calendar();
    const QDateTime now = Clock::now();
    // The window opens five minutes back, so a meeting that has just begun can still be picked,
    // and closes one calendar day ahead.
    QList<CalendarStore::Event> events = store.events(now.addSecs(-300), calendar.addDays(now, 1), calendar.timeZone());
    // As day plans do: a cancelled meeting or one the user declined is no meeting to join.
    events.removeIf([](const CalendarStore::Event& event) {
        return event.allDay || event.cancelled || event.declinedByUser;
    });
    // Sorting puts the earliest start first; the stable sort keeps the store's order between
    // meetings that start together.
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarStore::Event& a, const CalendarStore::Event& b) { return a.start < b.start; });
    if (events.isEmpty()) {
        m_model.showToast(QStringLiteral("No meetings in the next 24 hours"));
        return;
    }
    const CalendarStore::Event& event = events.first();

    QStringList fields;
    // The order sets the priority among links of equal rank: the event's own link field, then its
    // location, then its notes. The joining space keeps neighbouring fields from running into one
    // link.
    for (const std::optional<QString>& field : {event.url, event.location, event.notes}) {
        if (field)
            fields << *field;
    }
    const std::optional<QUrl> link = findMeetingLink(fields.join(QLatin1Char(' ')));
    const QString label = link ? meetingServiceLabel(*link) : QStringLiteral("Calendar");

    StickyOps::NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::sky;
    request.title = event.title && !event.title->isEmpty() ? *event.title : QStringLiteral("Meeting");
    request.items = agendaItems(event.notes.value_or(QString()));
    if (request.items.isEmpty()) {
        CheckItem blank;
        blank.id = newIdentifier();
        request.items << blank;
    }
    request.size = QSizeF(248, 190);
    if (Screens* screens = m_model.screens()) {
        // Measured from the right edge: on a 1920-wide visible frame x is 1360, so the 248-wide
        // sticky ends at 1608. Without a screen the position stays unset.
        if (const std::optional<Screens::Screen> main = screens->mainScreen())
            request.at = QPointF(main->visibleFrame.width() - 560, 80);
    }
    request.due = event.start;
    request.level = AlertLevel::stays;
    // Minutes of warning before the start; the closing toast states the same 5, so change both
    // together.
    request.early = 5;
    request.meet = QStringLiteral("Calendar · ") + Shorthand::time(event.start, calendar, calendar.locale())
        + QStringLiteral(" · ") + label;
    // Stored fully encoded because openMeetingLink parses it back in strict mode.
    if (link)
        request.meetURL = link->toString(QUrl::FullyEncoded);
    request.quiet = true;
    m_stickies.addSticky(request);
    askForNotificationsLater();
    m_model.showToast(QStringLiteral("Meeting sticky ready · reminds you 5 min before"));
}

void PlanOps::openMeetingLink(const Sticky& sticky)
{
    if (const std::optional<QString> stored = sticky.meetURL()) {
        const QUrl link(*stored, QUrl::StrictMode);
        if (link.isValid() && link.scheme() == QLatin1String("https") && !link.host().isEmpty()) {
            if (m_urlOpener)
                m_urlOpener->open(link);
            return;
        }
    }
    m_model.showToast(QStringLiteral("No meeting link on this sticky"));
}
