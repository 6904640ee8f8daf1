#include "Model/RoutineOps.h"

#include "Checklist.h"
#include "Model/AppModel.h"
#include "Sweep.h"
#include "Store/ArchivedItem.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"

#include <QPointer>

#include <memory>

namespace {

const QString kAutoSweep = QStringLiteral("autoSweep");
const QString kWeeklyReset = QStringLiteral("weeklyReset");
const QString kLastSweep = QStringLiteral("lastSweep");
const QString kLastWeeklyReset = QStringLiteral("lastWeeklyReset");

// One list after another leaves the desk, this far apart.
constexpr int kPeelSpacingMs = 140;

// A stored date; anything else, or nothing, reads as never.
std::optional<QDateTime> storedDate(const Prefs& prefs, const QString& key)
{
    if (!prefs.isStored(key))
        return std::nullopt;
    const QVariant value = prefs.value(key);
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

// The first day of the instant's week by the calendar's first weekday.
QDate weekStart(const Calendar& calendar, const QDateTime& instant)
{
    const QDate day = calendar.dateOf(instant);
    const int back = (Calendar::weekdayOf(day) - (calendar.firstWeekday() - 1) + 7) % 7;
    return day.addDays(-back);
}

} // namespace

RoutineOps::RoutineOps(AppModel& model) : m_model(model) {}

void RoutineOps::runMaintenance(const QDateTime& now)
{
    const Prefs& settings = m_model.prefs();
    const Calendar& calendar = m_model.calendar();
    const int hour = calendar.timeOf(now).hour();

    if (settings.boolValue(kAutoSweep) && hour >= 18) {
        const std::optional<QDateTime> last = storedDate(settings, kLastSweep);
        if (!last || calendar.dateOf(*last) != calendar.dateOf(now))
            eveningSweep(true);
    }

    // Weekday 1 is Monday here (0 = Sunday).
    if (settings.boolValue(kWeeklyReset) && calendar.weekday(now) == 1 && hour >= 6) {
        const std::optional<QDateTime> last = storedDate(settings, kLastWeeklyReset);
        if (!last || weekStart(calendar, *last) != weekStart(calendar, now)) {
            m_model.prefs().setValue(kLastWeeklyReset, now);
            // Bookkeeping of the week, not an edit the user could take back.
            m_model.quietChange([&] {
                for (TodayItem* item : std::as_const(m_model.today())) {
                    if (!item->isDeleted() && item->done())
                        item->setDone(false);
                }
            });
            Q_EMIT m_model.todayChanged();
            eveningSweep(true);
            m_model.showToast(QStringLiteral("New week · Today list reset and finished lists swept"));
        }
    }
    // A passed resurface date stays until the note is answered or opened: "Later" promises two weeks.
}

void RoutineOps::eveningSweep(bool automatic)
{
    const QDateTime now = Clock::now();
    QList<QUuid> finished;
    QList<QUuid> overdue;
    for (Sticky* sticky : std::as_const(m_model.stickies())) {
        if (sticky->isDeleted() || sticky->archived())
            continue;
        // A list already on its way off the desk is not handed over twice.
        if (sticky->kind() == StickyKind::list && Checklist::allDone(sticky->items())
            && !m_sweeping.contains(sticky->uuid()))
            finished << sticky->uuid();
        const std::optional<QDateTime> due = sticky->due();
        if (due && *due < now && !sticky->repeatRule())
            overdue << sticky->uuid();
    }

    for (qsizetype i = 0; i < finished.size(); ++i) {
        const QUuid id = finished.at(i);
        m_sweeping.insert(id);
        auto peel = [model = QPointer<AppModel>(&m_model), id] {
            if (model)
                model->routineOps().peelSweptList(id);
        };
        const int delay = int(i) * kPeelSpacingMs;
        if (m_sweepScheduler)
            m_sweepScheduler(delay, std::move(peel));
        else
            QTimer::singleShot(delay, &m_model, std::move(peel));
    }

    m_model.prefs().setValue(kLastSweep, now);

    QStringList parts;
    if (const qsizetype n = finished.size(); n > 0)
        parts << QStringLiteral("%1 finished list%2 archived").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
    if (const qsizetype m = overdue.size(); m > 0)
        parts << QStringLiteral("%1 overdue").arg(m);
    if (parts.isEmpty()) {
        if (!automatic)
            m_model.showToast(QStringLiteral("Nothing to sweep — desk is tidy"));
        return;
    }
    const QString text = QStringLiteral("Evening sweep · ") + parts.join(QStringLiteral(" · "));
    if (overdue.isEmpty()) {
        m_model.showToast(text);
        return;
    }
    m_model.showToast(text, QStringLiteral("Move to tomorrow"), [model = QPointer<AppModel>(&m_model), overdue] {
        if (model)
            model->routineOps().moveOverdueToTomorrow(overdue);
    });
}

void RoutineOps::peelSweptList(const QUuid& id)
{
    Sticky* sticky = m_model.liveSticky(id);
    DeskService* desk = m_model.desk();
    if (!sticky || !desk) {
        // Left on the desk; the next sweep finds it again.
        m_sweeping.remove(id);
        return;
    }
    // The list counts as on its way until the desk is done with the peel, whether the peel ends
    // in the archive or the desk drops it (the sticky went meanwhile).
    auto release = std::shared_ptr<void>(nullptr, [model = QPointer<AppModel>(&m_model), id](void*) {
        if (model)
            model->routineOps().m_sweeping.remove(id);
    });
    desk->peelOff(id, [model = QPointer<AppModel>(&m_model), id, release] {
        if (!model)
            return;
        if (Sticky* swept = model->liveSticky(id))
            model->routineOps().archiveSweptSticky(*swept);
    });
}

void RoutineOps::archiveSweptSticky(Sticky& sticky)
{
    if (sticky.isDeleted() || sticky.archived())
        return;
    m_sweeping.remove(sticky.uuid());
    // The pad gives up its sheet inside the same step, so Undo puts the list back into its pad.
    m_model.undoStep(QStringLiteral("Evening Sweep"), [&] {
        archiveList(sticky);
        if (Pad* owner = m_model.pad(sticky.padUUID())) {
            sticky.setPadUUID(std::nullopt);
            m_model.settlePad(*owner);
        }
    });
    m_model.deskChanged();
}

void RoutineOps::archiveList(Sticky& sticky)
{
    QStringList lines;
    for (const CheckItem& item : sticky.items())
        lines << QStringLiteral("- [x] ") + item.text;
    m_model.context().insert(std::make_unique<ArchivedItem>(sticky.listTitle(), lines.join(QLatin1Char('\n'))));
    sticky.setArchived(true);
}

void RoutineOps::moveOverdueToTomorrow(const QList<QUuid>& stickyIDs)
{
    const QDateTime now = Clock::now();
    QList<Sticky*> moving;
    for (const QUuid& id : stickyIDs) {
        // One deleted or cleared since the sweep is left alone.
        Sticky* sticky = m_model.liveSticky(id);
        if (sticky && !sticky->archived() && sticky->due() && !moving.contains(sticky))
            moving << sticky;
    }
    if (!moving.isEmpty()) {
        m_model.undoStep(QStringLiteral("Move to Tomorrow"), [&] {
            for (Sticky* sticky : std::as_const(moving)) {
                sticky->setDue(Sweep::tomorrowSameTime(*sticky->due(), now, m_model.calendar()));
                sticky->setStageRaw(0);
                sticky->setLastRing(std::nullopt);
            }
        });
        if (AlertService* alerts = m_model.alerts())
            alerts->scheduleReschedule();
        m_model.scheduleSave();
    }
    m_model.showToast(QStringLiteral("Moved %1 to tomorrow").arg(moving.size()));
}
