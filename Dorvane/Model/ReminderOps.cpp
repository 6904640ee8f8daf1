/*
 * Carries out reminder and timer changes on a sticky and keeps the alert schedule, delivered
 * notifications, panel cards and saved store in step with them. Edits the user can take back run
 * inside an undo step, while engine progress, added timer minutes and pause or resume run as quiet
 * changes. Snoozing a reminder and finishing a repeating one both go through the same setting
 * code; finishing any other goes through the removal code. The desk, alert, panel, widget and
 * onboarding services may each be absent, so they are checked before use.
 */
#include "Model/ReminderOps.h"

#include "Capture.h"
#include "Model/AppModel.h"
#include "Model/HintBox.h"
#include "Model/NotificationPanelService.h"
#include "Model/OnboardingService.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Sticky.h"
#include "When.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<int> minutesOf(const std::optional<qint64>& stored)
{
    if (!stored)
        return std::nullopt;
    // The store holds 64 bits and the engine takes an int. Clamping keeps the sign and order of an
    // oversized value: 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    return int(std::clamp<qint64>(*stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double secondsOf(int minutes)
{
    // Widened before the multiplication, because 40000000 minutes are 2400000000 seconds, which no
    // longer fit an int.
    return double(qint64(minutes) * 60);
}

} // namespace

ReminderOps::ReminderOps(AppModel& model) : m_model(model) {}

AlertState ReminderOps::alertState(const Sticky& sticky) const
{
    AlertState state = tickState(sticky);
    state.title = m_model.displayTitle(sticky);
    state.repeatRule = sticky.repeatRule();
    return state;
}

AlertState ReminderOps::tickState(const Sticky& sticky)
{
    AlertState state;
    state.id = sticky.uuid();
    state.due = sticky.due();
    state.level = sticky.level();
    state.early = minutesOf(sticky.early());
    state.stage = sticky.stage();
    state.lastRing = sticky.lastRing();
    state.timerTotal = sticky.timerTotal();
    state.timerEnd = sticky.timerEnd();
    state.timerLeft = sticky.timerLeft();
    state.timerRang = sticky.timerRang();
    return state;
}

void ReminderOps::applyAlertState(const AlertState& state, Sticky& sticky)
{
    // Compared before the writes below, after which both sides would be equal. A change of only
    // the last ring or the timer's end or rest publishes nothing.
    const bool changed = sticky.stage() != state.stage || sticky.timerRang() != state.timerRang;
    m_model.quietChange([&] {
        sticky.setStageRaw(AlertState::rawValue(state.stage));
        sticky.setLastRing(state.lastRing);
        sticky.setTimerEnd(state.timerEnd);
        sticky.setTimerLeft(state.timerLeft);
        sticky.setTimerRang(state.timerRang);
    });
    // The widgets show the ringing and finished states.
    if (changed && m_model.widgetPublisher())
        m_model.widgetPublisher()->schedulePublish();
}

void ReminderOps::removeCard(const QString& key)
{
    if (NotificationPanelService* panel = m_model.notificationPanel())
        panel->remove(key);
}

void ReminderOps::clearDelivered(const Sticky& sticky)
{
    if (AlertService* alerts = m_model.alerts())
        alerts->clearDelivered(NotificationPanelService::uuidText(sticky.uuid()));
}

void ReminderOps::remindersChanged()
{
    if (AlertService* alerts = m_model.alerts())
        alerts->scheduleReschedule();
    m_model.scheduleSave();
}

quint64 ReminderOps::setReminderStep(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level)
{
    if (OnboardingService* onboarding = m_model.onboarding())
        onboarding->tick(3);
    const quint64 step = m_model.undoStep(QStringLiteral("Set Reminder"), [&] {
        sticky.setDue(due);
        // Stage and last ring describe the ringing of the old date. Left in place, they would
        // carry its progress over to the new one.
        sticky.setStageRaw(AlertState::rawValue(AlertState::Stage::pending));
        sticky.setLastRing(std::nullopt);
        if (level)
            sticky.setLevelRaw(rawValue(*level));
        else if (!sticky.level())
            sticky.setLevelRaw(rawValue(AlertLevel::banner));
        // The repeat rule and the heads-up stay, so snoozing and finishing keep them.
    });
    removeCard(NotificationPanelService::reminderKey(sticky.uuid()));
    remindersChanged();
    return step;
}

void ReminderOps::setReminder(Sticky& sticky, const QDateTime& due, std::optional<AlertLevel> level)
{
    setReminderStep(sticky, due, level);
}

// Returns the undo step's number so that completeReminder can tie its Undo button to exactly this
// step.
quint64 ReminderOps::removeReminderStep(Sticky& sticky)
{
    clearDelivered(sticky);
    const quint64 step = m_model.undoStep(QStringLiteral("Remove Reminder"), [&] {
        sticky.setDue(std::nullopt);
        sticky.setRepeatData(std::nullopt);
        sticky.setEarly(std::nullopt);
        // With the level gone too, a later setReminder without a level starts again at banner
        // instead of reviving the old choice.
        sticky.setLevelRaw(std::nullopt);
        sticky.setLastRing(std::nullopt);
        sticky.setStageRaw(AlertState::rawValue(AlertState::Stage::pending));
    });
    removeCard(NotificationPanelService::reminderKey(sticky.uuid()));
    remindersChanged();
    return step;
}

void ReminderOps::removeReminder(Sticky& sticky)
{
    removeReminderStep(sticky);
}

void ReminderOps::snoozeSticky(Sticky& sticky, const AlertEngine::Snooze& choice)
{
    clearDelivered(sticky);
    const Calendar& calendar = m_model.calendar();
    const QDateTime now = Clock::now();
    const QDateTime date = AlertEngine::snoozeDate(choice, now, calendar);
    // The snoozed time overwrites the due date itself; no separate field keeps the earlier one, so
    // only undo brings it back. Passing no level keeps the sticky's own.
    setReminder(sticky, date, std::nullopt);
    m_model.showToast(QStringLiteral("Snoozed · ") + Shorthand::when(date, now, calendar, calendar.locale()));
}

void ReminderOps::completeReminder(Sticky& sticky)
{
    clearDelivered(sticky);
    const Calendar& calendar = m_model.calendar();
    const QDateTime now = Clock::now();
    // Needs the full alertState: tickState leaves the repeat rule out, and without it a repeating
    // reminder would look like a single one.
    const std::optional<QDateTime> next = AlertEngine::doneDate(alertState(sticky), now, calendar);
    if (next && next->isValid()) {
        setReminder(sticky, *next, std::nullopt);
        m_model.showToast(QStringLiteral("Done · next one ") + Shorthand::when(*next, now, calendar, calendar.locale()));
        return;
    }
    // Reached when there is no next date or it is invalid, so the reminder is cleared.
    const quint64 step = removeReminderStep(sticky);
    m_model.showToast(QStringLiteral("Done · reminder cleared"), QStringLiteral("Undo"), m_model.undoStepAction(step));
}

void ReminderOps::setAlertLevel(Sticky& sticky, AlertLevel level)
{
    m_model.undoStep(QStringLiteral("Alert Level"), [&] { sticky.setLevelRaw(rawValue(level)); });
    // The alert centre reads the level on every tick and notifications do not show it: nothing
    // to rebuild and no card to remove.
    m_model.scheduleSave();
    m_model.showToast(label(level));
}

void ReminderOps::startTimer(Sticky& sticky, int minutes)
{
    const double seconds = secondsOf(minutes);
    const QDateTime now = Clock::now();
    // A running timer has an end and no time left; a paused one has time left and no end. Writers
    // set one and clear the other, since toggleTimer tells the two apart by the end alone. For 25
    // minutes the total is 1500 and the end lies 1500 seconds from now.
    m_model.undoStep(QStringLiteral("Start Timer"), [&] {
        sticky.setTimerTotal(seconds);
        sticky.setTimerEnd(now.addSecs(qint64(seconds)));
        sticky.setTimerLeft(std::nullopt);
        sticky.setTimerRang(false);
    });
    removeCard(NotificationPanelService::timerKey(sticky.uuid()));
    remindersChanged();
}

void ReminderOps::addTimerMinutes(Sticky& sticky, int minutes)
{
    const QDateTime now = Clock::now();
    // The total is left as it was. A 25-minute timer that rang and got 5 more minutes still
    // restarts at 25 when toggled after its next ring.
    m_model.quietChange([&] {
        sticky.setTimerRang(false);
        sticky.setTimerEnd(now.addSecs(qint64(minutes) * 60));
        sticky.setTimerLeft(std::nullopt);
    });
    removeCard(NotificationPanelService::timerKey(sticky.uuid()));
    remindersChanged();
}

void ReminderOps::removeTimer(Sticky& sticky)
{
    clearDelivered(sticky);
    m_model.undoStep(QStringLiteral("Remove Timer"), [&] {
        sticky.setTimerTotal(std::nullopt);
        sticky.setTimerEnd(std::nullopt);
        sticky.setTimerLeft(std::nullopt);
        sticky.setTimerRang(false);
    });
    removeCard(NotificationPanelService::timerKey(sticky.uuid()));
    remindersChanged();
}

void ReminderOps::toggleTimer(Sticky& sticky)
{
    // The total marks that a timer exists at all; removeTimer clears it, and toggling then does
    // nothing.
    const std::optional<double> total = sticky.timerTotal();
    if (!total)
        return;
    if (sticky.timerRang()) {
        // The total is in seconds and startTimer takes whole minutes: 1500 gives 25, 90 gives 1,
        // and 30 gives 0, which is raised to 1. The upper limit of 35791394 keeps the conversion
        // to int in range.
        const double wholeMinutes = std::trunc(*total / 60);
        startTimer(sticky, int(std::clamp(wholeMinutes, 1.0, double(std::numeric_limits<int>::max() / 60))));
        return;
    }
    const QDateTime now = Clock::now();
    m_model.quietChange([&] {
        if (const std::optional<QDateTime> end = sticky.timerEnd()) {
            // Pausing keeps fractions of a second: 90500 ms to go are stored as 90.5. An end that
            // has already passed gives 0, not a negative rest.
            sticky.setTimerLeft(std::max(0.0, double(now.msecsTo(*end)) / 1000.0));
            sticky.setTimerEnd(std::nullopt);
        } else {
            // Resuming counts from now, so the time spent paused costs nothing: 90.5 seconds left
            // put the end 90500 ms ahead. Without a stored rest the timer runs its full total.
            const double left = sticky.timerLeft().value_or(*total);
            sticky.setTimerEnd(now.addMSecs(qint64(std::llround(left * 1000))));
            sticky.setTimerLeft(std::nullopt);
        }
    });
    remindersChanged();
}

void ReminderOps::applyShorthandReminder(Sticky& sticky, const When& when, const QStringList& tags)
{
    if (OnboardingService* onboarding = m_model.onboarding())
        onboarding->tick(4);
    // A new date or timer replaces what a card or a delivered notification still offers to act on.
    if (when.due || when.timer)
        clearDelivered(sticky);
    const QDateTime now = Clock::now();
    const quint64 step = m_model.undoStep(QStringLiteral("Shorthand"), [&] {
        // Without a date, a level changes only the level; the existing date, repeat rule and
        // heads-up stay.
        if (!when.due) {
            if (when.level)
                sticky.setLevelRaw(rawValue(*when.level));
        } else {
            sticky.setDue(*when.due);
            sticky.setStageRaw(AlertState::rawValue(AlertState::Stage::pending));
            sticky.setLastRing(std::nullopt);
            // The shorthand describes the whole reminder, so what it omits is reset. Unlike
            // setReminder, a missing level becomes banner even on a sticky that had another, and
            // an old repeat rule or heads-up is cleared.
            sticky.setLevelRaw(rawValue(when.level.value_or(AlertLevel::banner)));
            sticky.setRepeatRule(when.repeatRule);
            sticky.setEarly(when.early ? std::optional<qint64>(*when.early) : std::nullopt);
        }
        // Independent of the date: one shorthand can set both, and a single Undo takes both back.
        if (when.timer) {
            const double seconds = secondsOf(*when.timer);
            sticky.setTimerTotal(seconds);
            sticky.setTimerEnd(now.addSecs(qint64(seconds)));
            sticky.setTimerLeft(std::nullopt);
            sticky.setTimerRang(false);
        }
        // Only the first tag counts, and only on a sticky without one. The paper colour changes
        // just when that tag maps to a colour, so a plain tag leaves it alone.
        if (!tags.isEmpty() && !sticky.tag()) {
            sticky.setTag(tags.first());
            if (const std::optional<PaperColor> color = Capture::color({tags.first()}))
                sticky.setColor(*color);
        }
    });
    if (HintBox* hint = m_model.existingHintBox(sticky.uuid()); hint && hint->text())
        hint->setText(std::nullopt);
    if (when.due)
        removeCard(NotificationPanelService::reminderKey(sticky.uuid()));
    if (when.timer)
        removeCard(NotificationPanelService::timerKey(sticky.uuid()));
    remindersChanged();
    const Calendar& calendar = m_model.calendar();
    m_model.showToast(QStringLiteral("Set · ") + Shorthand::summary(when, now, calendar, calendar.locale()),
        QStringLiteral("Undo"), m_model.undoStepAction(step));
}

void ReminderOps::addReminder()
{
    DeskService* desk = m_model.desk();
    if (desk) {
        const std::optional<QUuid> key = desk->keyStickyID();
        // The desk may name a sticky the model no longer finds; the command then falls through to
        // the selected note.
        if (key && m_model.sticky(*key)) {
            desk->showReminderMenu(*key);
            return;
        }
    }
    const Note* selected = m_model.note(m_model.selectedNote());
    if (!selected)
        return;
    const QUuid noteID = selected->uuid();
    // The first sticky pinned to the note wins. Once one is found the command ends, even without a
    // desk to show the menu, because the closing toast would wrongly ask to pin a note that is
    // pinned already.
    for (Sticky* candidate : m_model.stickies()) {
        if (candidate->noteUUID() == noteID) {
            if (desk)
                desk->showReminderMenu(candidate->uuid());
            return;
        }
    }
    m_model.showToast(QStringLiteral("Pin the note to your desktop (Ctrl+P) to give it a reminder"));
}
