/*
 * Lays out a sticky's chips in a wrapping row and keeps them right as the sticky and the time
 * change. A watched field queues one rebuild, which decides whether the footer shows, chooses its
 * clocks, recolours the chips and fills them through chips. Time alone arrives by two routes: a
 * shared minute tick, and a precise timer armed for the next moment a shown value changes. Chips
 * are created on first need and afterwards hidden rather than deleted, so a null chip pointer
 * means it was never needed.
 */
#include "Bodies/StickyFooter.h"

#include "Bodies/SketchFooter.h"
#include "DayPlan.h"
#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Model/StickyOperations.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"
#include "UI/FlowRow.h"
#include "UI/MinuteTick.h"
#include "UI/StickyChips.h"
#include "UI/StickyWatch.h"

#include <QEvent>
#include <QLayout>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

// Within this many seconds of the due time, before or after, the time shown moves every second.
constexpr qint64 nearDueSeconds = 3600;

// Lists the fields whose change can alter which chips show, their text or their ink. Writes to
// other fields cause no rebuild, so a chip that starts to read a new field needs it added here.
bool readsAttribute(int attribute)
{
    switch (attribute) {
    case Sticky::Attr::due:
    case Sticky::Attr::levelRaw:
    case Sticky::Attr::early:
    case Sticky::Attr::repeatData:
    case Sticky::Attr::timerTotal:
    case Sticky::Attr::timerEnd:
    case Sticky::Attr::timerLeft:
    case Sticky::Attr::timerRang:
    case Sticky::Attr::tag:
    case Sticky::Attr::meetURL:
    case Sticky::Attr::planDay:
    case Sticky::Attr::noteUUID:
    case Sticky::Attr::kindRaw:
    case Sticky::Attr::itemsData:
    case Sticky::Attr::colorRaw:
        return true;
    default:
        return false;
    }
}

} // namespace

StickyFooter::StickyFooter(AppModel& model, const QUuid& stickyID, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The chips wrap, so the height depends on the width; this makes the parent's layout ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_flow = new FlowRow(spacing, this);
    m_flow->setContentsMargins(sideInset, 0, sideInset, bottomInset);

    const Sticky* sticky = model.sticky(stickyID);
    m_kind = sticky ? sticky->kind() : StickyKind::text;
    // The ink tools are the sketch's footer from the start; the chips come when first needed.
    if (m_kind == StickyKind::draw) {
        m_ink = new SketchInkDots(m_model, stickyID, this);
        // The flow row already applies the footer's insets; the ink row's own margins would add to
        // them.
        m_ink->layout()->setContentsMargins(0, 0, 0, 0);
        m_flow->addWidget(m_ink);
    }

    StickyWatch::watch(model, stickyID, this, [this](int attribute) {
        if (readsAttribute(attribute))
            scheduleRebuild();
    });
    rebuild();
}

// Decides whether the footer takes any space. A level counts by itself when it is stays or alarm;
// another level without a due time does not. Every kind but text has something to show, so this
// can be false for a text sticky alone.
bool StickyFooter::hasChips(const Sticky& sticky)
{
    if (sticky.due())
        return true;
    if (const std::optional<AlertLevel> level = sticky.level(); level == AlertLevel::stays || level == AlertLevel::alarm)
        return true;
    return sticky.timerTotal() || sticky.meetURL() || sticky.tag() || sticky.kind() != StickyKind::text;
}

bool StickyFooter::fastRefresh(const Sticky& sticky, const QDateTime& now)
{
    if (sticky.timerEnd())
        return true;
    // The bound is strict on both sides of the due time: 3,599,999 ms away is fast, 3,600,000 ms
    // is not.
    if (const std::optional<QDateTime> due = sticky.due())
        return std::abs(now.msecsTo(*due)) < nearDueSeconds * 1000;
    return false;
}

// Gives the next moment at which a shown time would read differently, or nothing when neither the
// countdown nor the reminder has a change ahead. An overdue reminder adds no moment, so it is left
// to the minute tick.
std::optional<QDateTime> StickyFooter::nextChange(const Sticky& sticky, const QDateTime& now)
{
    const qint64 at = now.toMSecsSinceEpoch();
    std::optional<qint64> next;
    // Keeps the earliest moment strictly after now; one at or before now would make the timer wake
    // again at once.
    const auto consider = [&](qint64 moment) {
        if (moment > at && (!next || moment < *next))
            next = moment;
    };
    // The countdown shows whole seconds left, rounded up: one less from each whole second before the end.
    if (const std::optional<QDateTime> end = sticky.timerEnd(); end && end->isValid()) {
        const qint64 left = end->toMSecsSinceEpoch() - at;
        // With 90,500 ms left, 90,499 / 1000 * 1000 is 90,000, so the change comes 500 ms from
        // now, as 91 turns to 90. Taking off 1 first matters on exact seconds: 90,000 left gives
        // 89,000, a full second ahead, instead of now.
        if (left > 0)
            consider(end->toMSecsSinceEpoch() - (left - 1) / 1000 * 1000);
    }
    // Within the hour the reminder shows whole minutes ahead, rounded up, and at its time turns late.
    if (const std::optional<QDateTime> due = sticky.due(); due && due->isValid()) {
        const qint64 ahead = due->toMSecsSinceEpoch() - at;
        // With 150,000 ms ahead, the whole minutes below it make 120,000, so the change is 30
        // seconds away. In the last minute the division gives 0 and the moment is the due time
        // itself.
        if (ahead > 0 && ahead < nearDueSeconds * 1000)
            consider(due->toMSecsSinceEpoch() - (ahead - 1) / 60'000 * 60'000);
        else if (ahead >= nearDueSeconds * 1000)
            consider(due->toMSecsSinceEpoch() - nearDueSeconds * 1000 + 1);
    }
    if (!next)
        return std::nullopt;
    // On the whole second, with the alert tick that moves the tray's countdown: one wake-up for both.
    const qint64 intoSecond = ((*next % 1000) + 1000) % 1000;
    return QDateTime::fromMSecsSinceEpoch(intoSecond ? *next - intoSecond + 1000 : *next, Qt::UTC);
}

void StickyFooter::scheduleRebuild()
{
    // One rebuild for all the fields one change writes.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // Queued, so it runs after the current writes are done. If a direct rebuild has run by then,
    // the flag is already clear and this call does nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (m_rebuildPending)
            rebuild();
    }, Qt::QueuedConnection);
}

void StickyFooter::rebuild()
{
    m_rebuildPending = false;
    const Sticky* sticky = m_model.sticky(m_id);
    const bool shows = sticky && hasChips(*sticky);
    // m_shows has to be settled before chips runs, which reads it, and the size hints return zero
    // while it is false, so a flip must be announced to the parent's layout.
    if (shows != m_shows) {
        m_shows = shows;
        updateGeometry();
    }
    const QDateTime now = Clock::now();
    // A footer that shows chips keeps the minute tick even when nothing in it moves with the time.
    if (!shows) {
        m_fast = false;
        m_timeline.stop();
        disconnect(m_minute);
        // Cleared so that the test below joins the minute tick again when chips return; while the
        // connection holds, further rebuilds do not join twice.
        m_minute = {};
    } else {
        m_fast = fastRefresh(*sticky, now);
        if (!m_minute)
            m_minute = MinuteTick::shared().join(this, [this] { chips(Clock::now()); });
        if (m_fast)
            armNextChange(*sticky, now);
        else
            m_timeline.stop();
    }
    // Recolours the chips that already exist; those that chips creates next take the current ink
    // when they are built.
    applyInk();
    chips(now);
}

void StickyFooter::armNextChange(const Sticky& sticky, const QDateTime& now)
{
    const std::optional<QDateTime> next = nextChange(sticky, now);
    if (!next) {
        m_timeline.stop();
        return;
    }
    // At least 1 ms, so a moment already reached still goes through the event loop, and at most an
    // hour, which also keeps the value within int. Waking before the moment does no harm, since
    // refresh works out the next one again.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*next), 1, nearDueSeconds * 1000);
    m_timeline.start(int(wait), Qt::PreciseTimer, this);
}

// Runs when the precise timer fires. That timer repeats by itself, so each pass must either arm it
// for a new moment or stop it.
void StickyFooter::refresh()
{
    const QDateTime now = Clock::now();
    chips(now);
    const Sticky* sticky = m_model.sticky(m_id);
    if (sticky && m_fast)
        armNextChange(*sticky, now);
    else
        m_timeline.stop();
}

// Creates the chips the sticky now needs and leaves existing ones alone, even if their field has
// since been emptied; chips decides what is visible.
void StickyFooter::ensureChips(const Sticky& sticky)
{
    const Theme::DynamicColor ink = inkColor(sticky.color());
    const QUuid id = m_id;
    bool made = false;
    if (!m_reminder && (sticky.due() || sticky.level())) {
        m_reminder = new ReminderChip(m_model, id, ink, this);
        made = true;
    }
    if (!m_timer && sticky.timerTotal()) {
        m_timer = new TimerChip(m_model, id, ink, this);
        made = true;
    }
    if (!m_join && sticky.meetURL()) {
        m_join = new ChipButton(QStringLiteral("video"), QStringLiteral("Join"), ink, [this, id] {
            // Looked up at the click rather than captured, since the sticky may be gone by then.
            Sticky* sticky = m_model.sticky(id);
            PlanOperations* plans = PlanOperations::shared();
            if (sticky && plans)
                plans->openMeetingLink(*sticky);
        }, this);
        m_join->setToolTip(QStringLiteral("Join the meeting"));
        made = true;
    }
    if (!m_tag && sticky.tag()) {
        m_tag = new StickyChip({}, ink, this);
        made = true;
    }
    if (!m_progress && sticky.kind() == StickyKind::list) {
        m_progress = new StickyChip({}, ink, this);
        // Always made together with m_progress, which is why other code tests m_progress alone
        // before using either.
        m_hourglass = new StickyChip({}, ink, this);
        m_hourglass->hide();
        made = true;
    }
    if (!m_open && sticky.kind() == StickyKind::linked) {
        m_open = new ChipButton(QStringLiteral("arrow.up.right"), QStringLiteral("Open"), ink, [this, id] {
            AppModel& model = m_model;
            const Sticky* sticky = model.sticky(id);
            model.noteOps().showNote(sticky ? sticky->noteUUID() : std::nullopt);
        }, this);
        made = true;
    }
    if (!made)
        return;
    // The chips in their order, whichever came first.
    while (m_flow->count() > 0)
        delete m_flow->takeAt(0);
    for (QWidget* chip : std::initializer_list<QWidget*>{m_reminder, m_timer, m_join, m_tag, m_progress, m_hourglass,
                                                          m_open, m_ink}) {
        if (chip)
            m_flow->addWidget(chip);
    }
}

void StickyFooter::chips(const QDateTime& now)
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky || !m_shows) {
        for (QWidget* chip : shownChips()) {
            // The ink tools stay as they are; the other chips are hidden here.
            if (chip != m_ink)
                chip->hide();
        }
        return;
    }
    ensureChips(*sticky);
    // Asks isHidden rather than isVisible, because a chip also counts as not visible while its
    // window is hidden. Null chips are passed over, so callers need not check.
    const auto show = [](QWidget* chip, bool visible) {
        if (chip && chip->isHidden() == visible)
            chip->setVisible(visible);
    };
    if (m_reminder)
        show(m_reminder, m_reminder->refresh(now));
    const bool timer = sticky->timerTotal().has_value();
    // Needs no null check: ensureChips has just made the chip for the same timerTotal. The tag
    // chip below relies on this too.
    if (timer)
        m_timer->refresh(now);
    show(m_timer, timer);
    show(m_join, sticky->meetURL().has_value());
    if (const std::optional<QString> tag = sticky->tag())
        m_tag->setLook({std::nullopt, QStringLiteral("#") + *tag, StickyChip::Style::plain});
    show(m_tag, sticky->tag().has_value());
    if (m_progress) {
        // The rows are read again only when they changed; the time alone never changes the count.
        const std::optional<QByteArray> data = sticky->itemsData();
        // m_rowsRead forces the first read even when the sticky has no item data, where comparing
        // the data alone could find no difference.
        if (!m_rowsRead || data != m_rowsData) {
            m_rowsRead = true;
            m_rowsData = data;
            m_rows = sticky->items();
        }
        const auto done = std::count_if(m_rows.begin(), m_rows.end(), [](const CheckItem& row) { return row.done; });
        m_progress->setLook({QStringLiteral("checkmark.circle"),
                             QString::number(done) + QStringLiteral("/") + QString::number(m_rows.size()),
                             StickyChip::Style::plain});
        show(m_progress, sticky->kind() == StickyKind::list);
        int left = 0;
        // Worked out on every pass, even with cached rows, because the summary also depends on the
        // time.
        if (sticky->kind() == StickyKind::list && sticky->planDay())
            left = DayPlan::summary(m_rows, now).minutesLeft;
        if (left >= 1) {
            m_hourglass->setLook({QStringLiteral("hourglass"), DayPlan::duration(left) + QStringLiteral(" left"),
                                  StickyChip::Style::plain});
            m_hourglass->setAccessibleName(DayPlan::spokenDuration(left) + QStringLiteral(" planned still to do"));
        }
        show(m_hourglass, left >= 1);
    }
    show(m_open, sticky->kind() == StickyKind::linked);
}

// Goes by the layout, so the chips come in display order, and leaves out those that are explicitly
// hidden.
QList<QWidget*> StickyFooter::shownChips() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < m_flow->count(); ++i) {
        QWidget* chip = m_flow->itemAt(i)->widget();
        if (chip && !chip->isHidden())
            shown << chip;
    }
    return shown;
}

void StickyFooter::applyInk()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const Theme::DynamicColor ink = inkColor(sticky->color());
    if (m_reminder)
        m_reminder->setInk(ink);
    if (m_timer)
        m_timer->setInk(ink);
    if (m_join)
        m_join->setInk(ink);
    if (m_tag)
        m_tag->setInk(ink);
    if (m_progress) {
        m_progress->setInk(ink);
        m_hourglass->setInk(ink);
    }
    if (m_open)
        m_open->setInk(ink);
    if (m_ink)
        m_ink->setTint(ink);
}

int StickyFooter::heightForWidth(int width) const
{
    // Zero height while nothing shows, so that a plain text sticky gives no room to the row's
    // margins.
    return m_shows ? m_flow->heightForWidth(width) : 0;
}

QSize StickyFooter::sizeHint() const
{
    return m_shows ? m_flow->sizeHint() : QSize(0, 0);
}

void StickyFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}

void StickyFooter::timerEvent(QTimerEvent* event)
{
    // Other timer ids belong to the base class and are passed on to it.
    if (event->timerId() == m_timeline.timerId()) {
        refresh();
        return;
    }
    QWidget::timerEvent(event);
}

bool StickyFooter::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A chip came, went or changed its width: the paper asks again how tall the footer is.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return handled;
}
