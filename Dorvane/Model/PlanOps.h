#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class AppModel;
class CalendarStore;
class ReminderOps;
class Sticky;
class StickyOps;
class UrlOpener;
struct CheckItem;

// Day plans (a list sticky per calendar day, its timed rows and the move to tomorrow) and the
// meeting sticky made from the calendar's next event. Reached through `AppModel::planOps`.
class PlanOps {
public:
    PlanOps(AppModel& model, StickyOps& stickies, ReminderOps& reminders);
    PlanOps(const PlanOps&) = delete;
    PlanOps& operator=(const PlanOps&) = delete;

    // The day-plan stickies, in list order.
    QList<Sticky*> planStickies() const;
    // The first plan sticky of that calendar day; none when there is none.
    Sticky* planSticky(const QDateTime& day) const;
    // "Plan · " and the day as abbreviated weekday, day number and abbreviated month.
    QString planTitle(const QDateTime& day) const;
    // Shows the day's plan, adding the rows to it, or makes it; `quiet` drops the new plan's toast.
    Sticky* openDayPlan(const QDateTime& day, const QList<CheckItem>& items, bool quiet);
    void addToPlan(Sticky& sticky, const QList<CheckItem>& items);
    // A captured plan line: opens or extends the day's plan and says so.
    void capturePlan(const QDateTime& day, const QList<CheckItem>& items);
    // Replaces one row by the reading of its typed line; no step when nothing changes.
    void editPlanItem(Sticky& sticky, const QUuid& id, const QString& text);
    // Moves a timed row and its sub-items later, counted from now when the row is past.
    void movePlanItemLater(Sticky& sticky, const QUuid& id, int minutes);
    // Ticks a row; a ticked row stays ticked.
    void markPlanItemDone(Sticky& sticky, const QUuid& id);
    // The sticky's timer for the row's length, else its sub-items' lengths, else 25 minutes.
    void startPlanTimer(Sticky& sticky, const QUuid& id);
    // Carries the unfinished groups to the next day's plan in one step.
    void movePlanToTomorrow(Sticky& sticky);
    // After undo and redo: rows brought back with a time already past are marked rung, not rung.
    void settlePlanItems();
    // The end of the working day on that day ("workdayEnd", 18 outside 1...23).
    QDateTime workdayEnd(const QDateTime& day) const;

    void setCalendarStore(CalendarStore* store) { m_calendarStore = store; }
    void setUrlOpener(UrlOpener* opener) { m_urlOpener = opener; }
    // Makes the meeting sticky on the next turn of the event loop.
    void startMeetingSticky();
    // A sticky from the next meeting in the coming day, or a toast saying why not; when access must
    // be asked for, the rest follows the answer.
    void makeMeetingSticky();
    // A link to a known meeting service anywhere in the text, else the first https link; none else.
    static std::optional<QUrl> findMeetingLink(const QString& text);
    // "Zoom", "Google Meet", "Teams", "Webex", "FaceTime" by the link's host, else "Link".
    static QString meetingServiceLabel(const QUrl& link);
    // Opens the stored link when it is https; anything else is refused with a toast.
    void openMeetingLink(const Sticky& sticky);

private:
    // Move to Tomorrow's writes, inside its step.
    void carryPlanItems(Sticky& sticky, const QList<CheckItem>& kept, const QDateTime& next,
        const QList<CheckItem>& moved);
    // Asks for notification permission on the next turn of the event loop, without waiting.
    void askForNotificationsLater();
    void buildMeetingSticky(CalendarStore& store);

    AppModel& m_model;
    StickyOps& m_stickies;
    ReminderOps& m_reminders;
    CalendarStore* m_calendarStore = nullptr;
    UrlOpener* m_urlOpener = nullptr;
};
