#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QUuid>
#include <QWidget>

#include <optional>

#include "Store/Sticky.h"

class AppModel;
class ChipButton;
class FlowRow;
class ReminderChip;
class SketchInkDots;
class StickyChip;
class TimerChip;

// The strip of chips along a sticky's bottom edge: its reminder, timer, meeting link, tag, list
// progress, planned time left, the way back to a linked note, and a sketch's ink tools. It has no
// content at all when none applies. The chips are rebuilt for the time of each refresh: on every
// whole minute while it shows (with every other footer, one wake-up for the desk), and besides
// that, while a timer runs or the reminder is within an hour of its time, at the whole second at
// or after each moment its countdown or its minutes ahead change. Which of the two is decided when
// a field the footer reads changes, not by the passing of time.
class StickyFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int fastMs = 1000;
    static constexpr int slowMs = 60000;
    static constexpr qreal spacing = 6;
    static constexpr int sideInset = 10;
    static constexpr int bottomInset = 9;

    StickyFooter(AppModel& model, const QUuid& stickyID, QWidget* parent = nullptr);

    static bool hasChips(const Sticky& sticky);
    static bool fastRefresh(const Sticky& sticky, const QDateTime& now);
    // The first whole second at or after the next moment a running timer's countdown or a
    // reminder's minutes ahead change; none when only a later minute can change them.
    static std::optional<QDateTime> nextChange(const Sticky& sticky, const QDateTime& now);

    // Reads the sticky again: which chips show and the refresh schedule; then the chips for now.
    void rebuild();
    // The chips for that time.
    void chips(const QDateTime& now);
    bool shows() const { return m_shows; }
    // The refresh schedule in use: `fastMs` when it follows a countdown or the minutes ahead of a
    // reminder, `slowMs` when only the minute tick refreshes it; 0 when it does not refresh on its own.
    int refreshInterval() const { return m_shows ? (m_fast ? fastMs : slowMs) : 0; }

    ReminderChip* reminderChip() const { return m_reminder; }
    TimerChip* timerChip() const { return m_timer; }
    ChipButton* joinChip() const { return m_join; }
    StickyChip* tagChip() const { return m_tag; }
    StickyChip* progressChip() const { return m_progress; }
    StickyChip* hourglassChip() const { return m_hourglass; }
    ChipButton* openChip() const { return m_open; }
    SketchInkDots* inkDots() const { return m_ink; }
    // The chips that show, in order.
    QList<QWidget*> shownChips() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void scheduleRebuild();
    // Refreshes the chips for now and waits for their next change.
    void refresh();
    void armNextChange(const Sticky& sticky, const QDateTime& now);
    void applyInk();
    // Makes the chips the sticky needs now and has not had yet.
    void ensureChips(const Sticky& sticky);

    QUuid m_id;
    AppModel& m_model;
    StickyKind m_kind;
    FlowRow* m_flow;
    // A bare timer for the next change while the footer follows the time closely: most footers
    // of a desk never use it.
    QBasicTimer m_timeline;
    QMetaObject::Connection m_minute;
    bool m_fast = false;
    bool m_shows = false;
    bool m_rebuildPending = false;
    ReminderChip* m_reminder = nullptr;
    TimerChip* m_timer = nullptr;
    ChipButton* m_join = nullptr;
    StickyChip* m_tag = nullptr;
    StickyChip* m_progress = nullptr;
    StickyChip* m_hourglass = nullptr;
    ChipButton* m_open = nullptr;
    SketchInkDots* m_ink = nullptr;
    // The list's rows as last read, and the stored bytes they were read from.
    bool m_rowsRead = false;
    std::optional<QByteArray> m_rowsData;
    QList<CheckItem> m_rows;
};
