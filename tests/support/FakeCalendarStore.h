#pragma once

#include "CalendarStore.h"

// Calendars held in memory: the test sets the status and the events, answers access requests
// (at once or when it chooses) and announces changes; every query is counted.
class FakeCalendarStore : public CalendarStore {
public:
    using CalendarStore::CalendarStore;

    Status current = Status::notDetermined;
    QList<Event> stored;
    int queries = 0;
    int requests = 0;
    bool observing = false;
    // How a request is answered: granted or not, or an error; held back while `holdAnswers`.
    bool grants = true;
    std::optional<QString> failure;
    bool holdAnswers = false;
    QList<std::function<void(bool, std::optional<QString>)>> held;

    Status status() const override { return current; }
    void requestFullAccess(std::function<void(bool, std::optional<QString>)> answer) override
    {
        ++requests;
        if (holdAnswers) {
            held << std::move(answer);
            return;
        }
        answerNow(std::move(answer));
    }
    QList<Event> events(const QDateTime& from, const QDateTime& to, const QTimeZone&) override
    {
        ++queries;
        QList<Event> found;
        for (const Event& event : std::as_const(stored)) {
            if (event.start < to && (event.end > from || (event.end == event.start && event.start >= from)))
                found << event;
        }
        return found;
    }
    void startObserving() override { observing = true; }

    void releaseAnswers()
    {
        const auto answers = std::exchange(held, {});
        for (const auto& answer : answers)
            answerNow(answer);
    }
    void announceChange() { Q_EMIT changed(); }

private:
    void answerNow(const std::function<void(bool, std::optional<QString>)>& answer)
    {
        if (!failure)
            current = grants ? Status::fullAccess : Status::denied;
        answer(grants && !failure, failure);
    }
};
