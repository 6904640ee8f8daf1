#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QUuid>
#include <QWidget>

#include "Store/Sticky.h"

class ChipButton;
class FlowRow;
class ReminderChip;
class SketchInkDots;
class StickyChip;
class TimerChip;

// The strip of chips along a sticky's bottom edge: its reminder, timer, meeting link, tag, list
// progress, planned time left, the way back to a linked note, and a sketch's ink tools. It has no
// content at all when none applies. The chips are rebuilt for the time of each refresh: every
// second while a timer runs or the reminder is within an hour of its time, else every 30 seconds,
// and not at all when nothing shown depends on the time. Which of the two is decided when a field
// the footer reads changes, not by the passing of time.
class StickyFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int fastMs = 1000;
    static constexpr int slowMs = 30000;
    static constexpr qreal spacing = 6;
    static constexpr int sideInset = 10;
    static constexpr int bottomInset = 9;

    explicit StickyFooter(const QUuid& stickyID, QWidget* parent = nullptr);

    static bool hasChips(const Sticky& sticky);
    static bool fastRefresh(const Sticky& sticky, const QDateTime& now);

    // Reads the sticky again: which chips show and the refresh schedule; then the chips for now.
    void rebuild();
    // The chips for that time.
    void chips(const QDateTime& now);
    bool shows() const { return m_shows; }
    // The refresh interval in use; 0 when the footer does not refresh on its own.
    int refreshInterval() const { return m_timeline.isActive() ? m_timelineMs : 0; }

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
    void applyInk();
    // Makes the chips the sticky needs now and has not had yet.
    void ensureChips(const Sticky& sticky);

    QUuid m_id;
    StickyKind m_kind;
    FlowRow* m_flow;
    // A bare timer: most footers of a desk never tick.
    QBasicTimer m_timeline;
    int m_timelineMs = 0;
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
