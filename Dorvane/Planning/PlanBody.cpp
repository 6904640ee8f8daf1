/*
 * Shows one sticky's plan for a day as a scrolling timeline of items, events, gaps and a now line,
 * with a title above and up to two summary lines below. Changed items, a changed day, calendar
 * news, minute ticks and being shown all lead to refresh, which has build read the sticky again.
 * Rows are matched to the previous pass by key, so a row being typed in keeps its widget. Typing
 * runs the other way: a field hands its text to m_editor, whose signals bring drafts and focus
 * back to the rows. Hiding or destroying the body commits the drafts first.
 */
#include "Planning/PlanBody.h"

#include "Calendar.h"
#include "DateText.h"
#include "Model/AppModel.h"
#include "Model/CalendarFeed.h"
#include "Model/ChecklistOperations.h"
#include "Model/PlanOps.h"
#include "Model/StickyOps.h"
#include "Planning/PlanItemEditor.h"
#include "Planning/PlanRows.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"
#include "StoreJson.h"
#include "UI/BodyScroll.h"
#include "UI/Components.h"
#include "UI/FloatingPanel.h"
#include "UI/Icons.h"
#include "UI/InkCheck.h"
#include "UI/MinuteTick.h"
#include "UI/PanelUI.h"
#include "UI/RowOrder.h"
#include "UI/RowTextField.h"
#include "UI/StickyWatch.h"
#include "UI/SymbolLabel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal dayTitleOpacity = 0.65;
constexpr qreal allDayOpacity = 0.7;
constexpr qreal summaryOpacity = 0.7;
constexpr qreal showMeetingsOpacity = 0.7;
constexpr qreal calendarOffOpacity = 0.6;
// Shown only while the plan holds a single item that is empty and not indented.
const QString kPlaceholder = QStringLiteral("9:30 deep work 2h");
// Shares the key map with the timeline's rows, so it must differ from their keys, such as "item-"
// followed by an id.
const QString kMoreKey = QStringLiteral("more-events");

// The events that get a row, the first of each kind in the feed's order, and how many more there are.
struct ShownEvents {
    QList<DayPlan::Event> events;
    // All-day and timed events past their limits, counted together.
    int hidden = 0;
};

// Each kind has its own count, so many all-day events can't push out the timed ones. With a limit
// of 3 timed rows, for example, 5 timed events give the first 3 a row and add 2 to hidden.
ShownEvents boundedEvents(const QList<DayPlan::Event>& events)
{
    ShownEvents shown;
    int timed = 0;
    int allDay = 0;
    for (const DayPlan::Event& event : events) {
        int& count = event.allDay ? allDay : timed;
        if (count < (event.allDay ? PlanBody::maxAllDayRows : PlanBody::maxEventRows)) {
            ++count;
            shown.events << event;
        } else {
            ++shown.hidden;
        }
    }
    return shown;
}

// The calendar switch of the header: a symbol and a word, no bezel.
class SwitchButton : public HoverButton {
public:
    explicit SwitchButton(QWidget* parent) : HoverButton(parent) { setCursor(Qt::PointingHandCursor); }

    // The width depends on the text, so the layout must be told to ask for the size again, not
    // just to repaint.
    void setLook(const QString& symbol, const QString& text, qreal opacity, const QString& tip)
    {
        m_symbol = symbol;
        m_text = text;
        m_opacity = opacity;
        setToolTip(tip);
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    void setInk(const Theme::DynamicColor& ink)
    {
        m_ink = ink;
        update();
    }
    // The symbol gets a square as high as the text line, the same square paintEvent draws it in.
    // Both measures are rounded up and one pixel is spare, so fractional widths don't cut the last
    // letter: a height of 12.3 and a text of 60.2 give 13 + gap + 61 + 1.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const qreal side = std::ceil(metrics.height());
        return QSizeF(side + SymbolLabel::gap + std::ceil(metrics.horizontalAdvance(m_text)) + 1, side).toSize();
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Hovering makes the button stronger by 0.2 but not past opaque: 0.7 becomes 0.9.
        painter.setOpacity(hovering() ? std::min(1.0, m_opacity + 0.2) : m_opacity);
        // Resolved at each paint, so the stored ink can stay independent of the appearance.
        const QColor ink = m_ink.resolve(Theme::appearanceOf(this));
        const QFontMetricsF metrics(font());
        const qreal side = std::ceil(metrics.height());
        Icons::paint(painter, QRectF(0, (height() - side) / 2, side, side), m_symbol, 10.5, ink);
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRectF(side + SymbolLabel::gap, 0, width() - side - SymbolLabel::gap, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_symbol;
    QString m_text;
    qreal m_opacity = 1;
    Theme::DynamicColor m_ink = Theme::text();
};

bool calendarsOn(const AppModel& model)
{
    return model.prefs().boolValue(QStringLiteral("planCalendar"));
}

} // namespace

// ---- Texts ----

QString PlanBody::compactTime(const QDateTime& date, const Calendar& calendar)
{
    return PlanRows::compactTime(date, calendar);
}

QString PlanBody::dayTitleText(const QDateTime& day, const QDateTime& now, const Calendar& calendar)
{
    const QString date = DateText::format(day, QStringLiteral("EEEdMMM"), calendar);
    // Counted from now to the day, so 1 is tomorrow and -1 yesterday; swapped arguments would swap
    // those two words.
    switch (calendar.dayDifference(now, day)) {
    case 0:
        return QStringLiteral("Today · ") + date;
    case 1:
        return QStringLiteral("Tomorrow · ") + date;
    case -1:
        return QStringLiteral("Yesterday · ") + date;
    default:
        return date;
    }
}

// The line for the item the day summary names as next, or nothing when there is none or it has no
// time. The countdown is added only when the item is near.
std::optional<QString> PlanBody::nextText(const QList<CheckItem>& items, const QDateTime& now, const Calendar& calendar)
{
    const DayPlan::Summary summary = DayPlan::summary(items, now);
    // The index comes from the summary, so it is checked against the list before use.
    if (!summary.next || *summary.next < 0 || *summary.next >= items.size())
        return std::nullopt;
    const CheckItem& item = items[*summary.next];
    if (!item.at)
        return std::nullopt;
    // Rounded up from the milliseconds: half a second past a whole minute is one more minute.
    const qint64 ms = now.msecsTo(*item.at);
    // 90,500 ms give 150,499 / 60,000 = 2 minutes, while exactly 60,000 ms stay 1. A time already
    // reached counts as 0.
    const qint64 minutes = ms <= 0 ? 0 : (ms + 59999) / 60000;
    QString text = QStringLiteral("Next ") + compactTime(*item.at, calendar) + QLatin1Char(' ') + item.text;
    // From 120 minutes on, the clock time stands alone. A count of 0 is raised to 1, so an item
    // due right now reads as one minute away.
    if (minutes <= 119)
        text += QStringLiteral(" · in ") + DayPlan::duration(int(std::max<qint64>(minutes, 1)));
    return text;
}

// Compares the planned minutes still to do with the free minutes between a starting point and the
// end of the workday, and answers only when the plan is longer.
std::optional<QString> PlanBody::overText(const QList<CheckItem>& items, const QList<DayPlan::Event>& events,
                                          const QDateTime& day, const QDateTime& now, const QDateTime& end,
                                          const Calendar& calendar)
{
    // Nothing to warn about once the workday's end is reached, nor for a day before today.
    if (!(now < end) || calendar.dateOf(day) < calendar.dateOf(now))
        return std::nullopt;
    QDateTime eight = calendar.make(calendar.dateOf(day), QTime(8, 0));
    // The calendar may have no valid 8:00 for that date; the day's own start time then takes its
    // place.
    if (!eight.isValid())
        eight = day;
    // Free time before 8:00 doesn't count. At 6:30 today the reckoning starts at 8:00, at 10:15 it
    // starts at 10:15, and for a later day it starts at that day's 8:00.
    const QDateTime from = std::max(now, eight);
    const int left = DayPlan::summary(items, from).minutesLeft;
    const int free = DayPlan::available(events, from, end);
    // Taken in 64 bits so the difference of two ints can't overflow. 300 minutes left against 240
    // free give 60 over.
    const qint64 over = qint64(left) - free;
    if (left < 1 || over < 1)
        return std::nullopt;
    return QStringLiteral("Over by ") + DayPlan::duration(int(over)) + QStringLiteral(" before ")
        + Shorthand::time(end, calendar, calendar.locale());
}

// The static string lives as long as the process, which is what allows returning a reference; the
// two tips below work the same way.
const QString& PlanBody::showMeetingsTip()
{
    static const QString tip =
        QStringLiteral("Read today’s calendar so meetings show in your plan (read-only, stays on this computer)");
    return tip;
}

const QString& PlanBody::calendarOffTip()
{
    static const QString tip = QStringLiteral("Dorvane can’t read your calendar. Click to allow it again.");
    return tip;
}

const QString& PlanBody::overTip()
{
    static const QString tip =
        QStringLiteral("More is planned than the free time left before the end of your workday (Settings › Alerts)");
    return tip;
}

// ---- The body ----

PlanBody::PlanBody(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model), m_ui(&ui), m_editor(new PlanItemEditor(model, stickyID, this))
{
    m_scroll = fillWithScroll(*this);

    // Made without a parent: the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(content);
    // Rows reach a little past the text on both sides (the in-progress highlight).
    constexpr int inset = 12 - PlanRows::slack;
    // The header, the all-day labels and the summary add the slack back as their own margin, so
    // their text starts 12 from the edge while the item rows reach further out.
    stack->setContentsMargins(inset, 2, inset, 8);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(PlanRows::slack, 0, PlanRows::slack, 4);
    header->setSpacing(6);
    m_dayTitle = new SymbolLabel(QStringLiteral("sun.horizon"), QString(), SymbolLabel::captionFont(), dayTitleOpacity, content);
    m_dayTitle->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(m_dayTitle, 1);
    header->addSpacing(4);
    auto* calendarSwitch = new SwitchButton(content);
    calendarSwitch->setFont(Theme::systemFont(10.5, QFont::Medium));
    // Stays hidden until syncHeader finds that calendar access still has to be asked for.
    calendarSwitch->hide();
    m_switch = calendarSwitch;
    header->addWidget(m_switch);
    stack->addLayout(header);

    m_allDayStack = new QVBoxLayout;
    m_allDayStack->setContentsMargins(PlanRows::slack, 0, PlanRows::slack, 0);
    m_allDayStack->setSpacing(2);
    stack->addLayout(m_allDayStack);

    m_rowStack = new QVBoxLayout;
    m_rowStack->setContentsMargins(0, 0, 0, 0);
    m_rowStack->setSpacing(0);
    stack->addLayout(m_rowStack);

    m_summary = new QWidget(content);
    auto* summary = new QVBoxLayout(m_summary);
    summary->setContentsMargins(PlanRows::slack, 6, PlanRows::slack, 0);
    summary->setSpacing(2);
    const QFont summaryFont = Theme::systemFont(11, QFont::Medium);
    m_next = new SymbolLabel(QStringLiteral("arrow.turn.down.right"), QString(), summaryFont, summaryOpacity, m_summary);
    m_over = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), QString(), summaryFont, summaryOpacity, m_summary);
    m_over->setToolTip(overTip());
    summary->addWidget(m_next);
    summary->addWidget(m_over);
    m_next->hide();
    m_over->hide();
    m_summary->hide();
    stack->addWidget(m_summary);
    // Takes up the spare height, so a short plan stays at the top instead of spreading out.
    stack->addStretch(1);
    m_scroll->setWidget(content);
    // QScrollArea::setWidget turns the background fill on for its widget, so this has to come
    // after it; otherwise the content would cover the paper.
    content->setAutoFillBackground(false);

    connect(m_switch, &QAbstractButton::clicked, this, &PlanBody::switchClicked);
    connect(m_editor, &PlanItemEditor::focusWanted, this, &PlanBody::focusRow);
    connect(m_editor, &PlanItemEditor::draftChanged, this, &PlanBody::showDraft);

    // Only these attributes affect what is drawn here. A new colour needs no rebuilt rows, just
    // new ink.
    StickyWatch::watch(m_model, stickyID, this, [this](int attribute) {
        switch (attribute) {
        case Sticky::Attr::itemsData:
        case Sticky::Attr::planDay:
            refresh();
            break;
        case Sticky::Attr::colorRaw:
            applyColours();
            break;
        default:
            break;
        }
    });
    // There may be no feed at all; the plan then shows its items without events.
    if (CalendarFeed* feed = CalendarFeed::shared()) {
        connect(feed, &CalendarFeed::revisionChanged, this, &PlanBody::refresh);
        connect(feed, &CalendarFeed::accessChanged, this, &PlanBody::refresh);
    }
    // The notice object is shared by the whole process, so emptyRowBackspace has to pick out the
    // notices for this sticky.
    connect(&PanelNotices::shared(), &PanelNotices::emptyRowBackspace, this, &PlanBody::emptyRowBackspace);
    followFocusRequests(ui, m_editor, [editor = m_editor] { editor->focusLast(); });

    // The rows must exist before the colours go on; build itself leaves the title, the switch and
    // the two summary lines without ink.
    refresh();
    applyColours();
}

PlanBody::~PlanBody()
{
    // Done while m_dying is still false, so a model change this causes can still be drawn in the
    // normal way.
    m_editor->commitAllDrafts();
    // The rows go first, while the body can still take their last focus events.
    m_dying = true;
    // Deleted here and not left to QWidget's destructor, which runs after this class's members,
    // such as m_rows, are gone. With m_dying set, focus and text signals from the dying rows are
    // ignored.
    delete m_scroll;
}

QList<SymbolLabel*> PlanBody::allDayLabels() const
{
    QList<SymbolLabel*> out;
    for (int i = 0; i < m_allDayStack->count(); ++i) {
        if (auto* label = qobject_cast<SymbolLabel*>(m_allDayStack->itemAt(i)->widget()))
            out << label;
    }
    return out;
}

// Follows m_keys, which holds the order on screen; m_rows serves only for lookup by key.
QList<QWidget*> PlanBody::rows() const
{
    QList<QWidget*> out;
    for (const QString& key : m_keys)
        out << m_rows.value(key);
    return out;
}

// The key must be spelled just as DayPlan::Row::key spells it for items, or no row is found. Null
// when the item has no row.
PlanItemRow* PlanBody::itemRow(const QUuid& id) const
{
    return qobject_cast<PlanItemRow*>(m_rows.value(QStringLiteral("item-") + StoreJson::uuidText(id)));
}

void PlanBody::refresh()
{
    if (m_dying)
        return;
    // A write made while drawing (a row letting go of the keyboard) draws again afterwards.
    if (m_refreshing) {
        m_again = true;
        return;
    }
    m_refreshing = true;
    // However many requests arrive during one pass, they lead to a single further pass, and the
    // loop ends with the first pass that nothing interrupts.
    do {
        m_again = false;
        build();
    } while (m_again);
    m_refreshing = false;
}

void PlanBody::build()
{
    AppModel& model = m_model;
    const Sticky* sticky = model.sticky(m_id);
    // With the sticky gone from the model, what was last drawn is left as it is.
    if (!sticky)
        return;
    const Calendar& calendar = model.calendar();
    const QDateTime now = Clock::now();
    // A sticky without a plan day shows today, and so moves on by itself at a refresh after
    // midnight.
    const QDateTime day = sticky->planDay() ? *sticky->planDay() : calendar.startOfDay(now);
    CalendarFeed* feed = CalendarFeed::shared();
    const QList<DayPlan::Event> events = feed ? feed->events(day) : QList<DayPlan::Event>{};
    const QList<CheckItem> items = sticky->items();

    m_dayTitle->setText(dayTitleText(day, now, calendar));
    syncHeader();
    // A calendar can put thousands of events on one day: rows for a bounded number of them, and a
    // "+N more" row; the free time still counts them all.
    const ShownEvents shown = boundedEvents(events);
    syncAllDay(shown.events);
    syncRows(items, shown.events, day, now, calendar, shown.hidden);

    const std::optional<QString> next = nextText(items, now, calendar);
    const std::optional<QString> over = overText(items, events, day, now, model.planOps().workdayEnd(day), calendar);
    m_next->setText(next.value_or(QString()));
    m_over->setText(over.value_or(QString()));
    m_next->setVisible(next.has_value());
    m_over->setVisible(over.has_value());
    // The container is hidden along with its lines, so its top margin takes no room when both are
    // empty.
    m_summary->setVisible(next || over);
}

// The switch appears only while the calendar preference is on and access is not granted: as an
// offer when access is unknown, as a notice otherwise.
void PlanBody::syncHeader()
{
    // The cast holds because the constructor puts a SwitchButton into m_switch.
    auto* calendarSwitch = static_cast<SwitchButton*>(m_switch);
    CalendarFeed* feed = CalendarFeed::shared();
    if (!feed || !calendarsOn(m_model) || feed->access() == CalendarFeed::Access::granted) {
        m_switch->hide();
        return;
    }
    if (feed->access() == CalendarFeed::Access::unknown) {
        calendarSwitch->setLook(QStringLiteral("calendar.badge.plus"), QStringLiteral("Show meetings"),
                                showMeetingsOpacity, showMeetingsTip());
    } else {
        calendarSwitch->setLook(QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("Calendar off"),
                                calendarOffOpacity, calendarOffTip());
    }
    m_switch->show();
}

// A refusal takes a different route from a first request. The result isn't awaited here: the
// feed's accessChanged signal leads to refresh, which updates or hides the switch.
void PlanBody::switchClicked()
{
    CalendarFeed* feed = CalendarFeed::shared();
    if (!feed)
        return;
    if (feed->access() == CalendarFeed::Access::denied)
        feed->askAgain();
    else
        requestCalendarAccessTask();
}

// Builds the labels anew, but only when the ids, titles or their order differ from the last pass,
// so a minute tick leaves them alone.
void PlanBody::syncAllDay(const QList<DayPlan::Event>& events)
{
    QList<std::pair<QString, QString>> shown;
    for (const DayPlan::Event& event : events) {
        if (event.allDay)
            shown.append({event.id, event.title});
    }
    if (shown == m_allDayShown)
        return;
    m_allDayShown = shown;
    // takeAt hands over the layout item, and deleting that doesn't delete its widget, so both are
    // deleted.
    while (QLayoutItem* item = m_allDayStack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QFont font = Theme::systemFont(11);
    const Sticky* sticky = m_model.sticky(m_id);
    const Theme::DynamicColor ink = inkColor(sticky ? sticky->color() : PaperColor::lemon);
    for (const auto& [id, title] : shown) {
        auto* label = new SymbolLabel(QStringLiteral("calendar"), title, font, allDayOpacity);
        label->setObjectName(id);
        // Inked on creation, since applyColours reaches only labels that already exist.
        label->setInk(ink);
        label->setAccessibleName(QStringLiteral("All day: ") + title);
        m_allDayStack->addWidget(label);
    }
    m_allDayStack->setContentsMargins(PlanRows::slack, 0, PlanRows::slack, shown.isEmpty() ? 0 : 2);
}

// The handlers keep the item's id, not its index or the sticky's pointer, and look both up when
// they run: the list may have changed since the row was made.
PlanItemRow* PlanBody::makeItemRow(const QUuid& id)
{
    const Sticky* sticky = m_model.sticky(m_id);
    auto* row = new PlanItemRow(sticky ? sticky->color() : PaperColor::lemon);
    connect(row->check(), &QAbstractButton::clicked, this, [this, id] {
        AppModel& model = m_model;
        Sticky* sticky = model.sticky(m_id);
        if (!sticky)
            return;
        // An item deleted in the meantime has no index, and the click then does nothing.
        if (const std::optional<qsizetype> index = ChecklistOperations::indexOf(sticky->items(), id))
            model.stickyOps().toggleItem(*sticky, *index);
    });
    connect(row->timerChip(), &QAbstractButton::clicked, this, [this, id] {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(m_id))
            model.planOps().startPlanTimer(*sticky, id);
    });
    RowTextField* field = row->field();
    connect(field, &RowTextField::edited, this, [this, id](const QString& text) {
        if (!m_dying)
            m_editor->setText(id, text);
    });
    connect(field, &RowTextField::submitted, this, [this, id] { m_editor->submit(id); });
    connect(field, &RowTextField::indentRequested, this, [this, id](int delta) { m_editor->indent(id, delta); });
    connect(row, &PlanItemRow::keyboardTaken, this, [this, id, row] {
        if (m_dying)
            return;
        // The editor learns which row is being edited before the row is scrolled into view with 8
        // pixels to spare above and below.
        m_editor->setFocused(id);
        m_scroll->ensureWidgetVisible(row, 0, 8);
    });
    connect(row, &PlanItemRow::keyboardLeft, this, [this, id] {
        // Clears the focus only if it is still this row's. If another row has already reported
        // taking the keyboard, its id must stay.
        if (!m_dying && m_editor->focused() == id)
            m_editor->setFocused(std::nullopt);
    });
    return row;
}

// Takes the row out of the layout and off the screen; the caller removes its entry from m_rows.
void PlanBody::removeRow(QWidget* row)
{
    m_rowStack->removeWidget(row);
    // A row that goes with the keyboard hands it to the body, not to the next row in the chain.
    if (row->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    row->hide();
    // Deleted later because a refresh can start inside one of this row's own signals, such as a
    // click on its check. It is hidden above because it lives on until then.
    row->deleteLater();
}

// Works in three steps: update or create a widget for each timeline entry, drop the widgets whose
// key didn't come up, then put the rest in order. Reusing widgets by key keeps the keyboard and
// caret in a row while the plan around it changes.
void PlanBody::syncRows(const QList<CheckItem>& items, const QList<DayPlan::Event>& events, const QDateTime& day,
                        const QDateTime& now, const Calendar& calendar, int hiddenEvents)
{
    const QList<DayPlan::Row> timeline = DayPlan::timeline(items, events, day, now, calendar);
    const DayPlan::Summary summary = DayPlan::summary(items, now);
    const Sticky* sticky = m_model.sticky(m_id);
    const PaperColor color = sticky ? sticky->color() : PaperColor::lemon;
    const QColor ink = inkColor(color).resolve(Theme::appearanceOf(this));

    QStringList keys;
    QList<QWidget*> widgets;
    QSet<QString> seen;
    for (const DayPlan::Row& row : timeline) {
        const QString key = row.key(items);
        // Damaged data may repeat an id: the first row with it shows.
        if (seen.contains(key))
            continue;
        // Null for a new key. The casts below then give null too, and a fresh row is made.
        QWidget* widget = m_rows.value(key);
        if (const auto* item = std::get_if<DayPlan::Row::Item>(&row.value)) {
            const int i = item->index;
            if (i < 0 || i >= items.size())
                continue;
            const CheckItem& it = items[i];
            auto* itemRow = qobject_cast<PlanItemRow*>(widget);
            if (!itemRow) {
                itemRow = makeItemRow(it.id);
                widget = itemRow;
            }
            PlanItemRow::State state;
            state.item = it;
            state.time = it.at ? compactTime(*it.at, calendar) : QString();
            state.placeholder = it.indent == 0 && items.size() == 1 && it.text.isEmpty() ? kPlaceholder : QString();
            state.chip = PlanRows::chip(items, i);
            if (!it.done) {
                // A finished item no longer needs its time, so it shows no clash.
                if (const std::optional<DayPlan::Event> clash = DayPlan::clash(it, events))
                    state.clash = clash->title;
            }
            state.current = summary.current == i;
            state.label = PlanRows::itemLabel(it, calendar);
            itemRow->setState(state);
            // The text comes from the editor and not from the item, so a refresh in the middle of
            // typing doesn't put the stored text over the draft. It is set only when different,
            // because setting it disturbs the caret.
            const QString text = m_editor->text(it.id);
            if (itemRow->field()->text() != text)
                itemRow->field()->setText(text);
        } else if (const auto* event = std::get_if<DayPlan::Event>(&row.value)) {
            auto* eventRow = qobject_cast<EventRow*>(widget);
            if (!eventRow) {
                eventRow = new EventRow(*event, calendar);
                widget = eventRow;
            } else if (eventRow->event() != *event) {
                eventRow->setEvent(*event, calendar);
            }
            eventRow->setInk(ink);
        } else if (const auto* gap = std::get_if<DayPlan::Row::Gap>(&row.value)) {
            auto* gapRow = qobject_cast<PlanGapRow*>(widget);
            if (!gapRow) {
                gapRow = new PlanGapRow(gap->minutes);
                widget = gapRow;
            }
            gapRow->setMinutes(gap->minutes);
            gapRow->setInk(ink);
        } else {
            auto* nowLine = qobject_cast<NowLine*>(widget);
            if (!nowLine) {
                nowLine = new NowLine(now, calendar);
                widget = nowLine;
            }
            // Set on each pass, so the minute tick moves the time on without a new widget.
            nowLine->setNow(now, calendar);
        }
        seen.insert(key);
        keys << key;
        widgets << widget;
        m_rows.insert(key, widget);
    }
    // Added after the loop, so it stands below the whole timeline.
    if (hiddenEvents > 0) {
        auto* more = qobject_cast<SymbolLabel*>(m_rows.value(kMoreKey));
        const QString text = QStringLiteral("+%1 more").arg(hiddenEvents);
        if (!more) {
            more = new SymbolLabel(QStringLiteral("calendar"), text, Theme::systemFont(11), allDayOpacity);
            more->setContentsMargins(PlanRows::slack, 0, PlanRows::slack, 0);
        }
        more->setText(text);
        more->setInk(inkColor(color));
        more->setAccessibleName(QStringLiteral("%1 more events").arg(hiddenEvents));
        seen.insert(kMoreKey);
        keys << kMoreKey;
        widgets << more;
        m_rows.insert(kMoreKey, more);
    }

    // Must come before the ordering: with the old rows out of the layout, position i in the layout
    // matches position i in widgets.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        removeRow(it.value());
        it = m_rows.erase(it);
    }
    // With the same keys in the same order the layout isn't touched, which is the usual case for a
    // minute tick.
    if (keys != m_keys) {
        for (int i = 0; i < widgets.size(); ++i)
            placeRow(*m_rowStack, i, widgets[i]);
        m_keys = keys;
    }
}

// Brings a draft that the editor itself changed into the field. When the field already holds that
// text, as after plain typing, nothing happens.
void PlanBody::showDraft(const QUuid& id)
{
    PlanItemRow* row = itemRow(id);
    if (!row)
        return;
    RowTextField* field = row->field();
    const QString before = field->text();
    const QString after = m_editor->text(id);
    if (before == after)
        return;
    // Read before setText, which doesn't keep the position.
    const int caret = field->textCursor().position();
    field->setText(after);
    if (!field->hasFocus())
        return;
    // The caret stays on the words it was in; the time now shown before them moves it along.
    const qsizetype words = before.isEmpty() ? -1 : after.indexOf(before);
    QTextCursor cursor = field->textCursor();
    // With the caret at 4 in "deep work", a change to "9:30 deep work" finds the old words at 5
    // and puts the caret at 9. If the old text was empty or isn't found whole, the caret goes to
    // the end.
    cursor.setPosition(words < 0 ? int(after.size()) : int(words) + caret);
    field->setTextCursor(cursor);
}

// Does nothing for an item without a row, so a new item has to be drawn before the editor asks for
// its focus.
void PlanBody::focusRow(const QUuid& id)
{
    PlanItemRow* row = itemRow(id);
    if (!row)
        return;
    RowTextField* field = row->field();
    // The field takes the editor's text first, so that the caret lands at the end of the final
    // text.
    if (field->text() != m_editor->text(id))
        field->setText(m_editor->text(id));
    field->setFocus(Qt::OtherFocusReason);
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    m_scroll->ensureWidgetVisible(row, 0, 8);
}

// Each plan body hears the notice; only the one showing that sticky, and with a row being edited,
// acts on it.
void PlanBody::emptyRowBackspace(const QUuid& stickyID)
{
    if (stickyID != m_id || !m_editor->focused())
        return;
    m_editor->backspaceOnEmptyRow();
}

void PlanBody::applyColours()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const PaperColor color = sticky->color();
    const Theme::DynamicColor ink = inkColor(color);
    // Event and gap rows take a finished colour and not the dynamic ink, so they must be given it
    // again whenever the appearance changes.
    const QColor resolved = ink.resolve(Theme::appearanceOf(this));
    m_dayTitle->setInk(ink);
    static_cast<SwitchButton*>(m_switch)->setInk(ink);
    m_next->setInk(ink);
    m_over->setInk(ink);
    for (SymbolLabel* label : allDayLabels())
        label->setInk(ink);
    for (QWidget* row : std::as_const(m_rows)) {
        if (auto* item = qobject_cast<PlanItemRow*>(row))
            item->setColor(color);
        else if (auto* event = qobject_cast<EventRow*>(row))
            event->setInk(resolved);
        else if (auto* gap = qobject_cast<PlanGapRow*>(row))
            gap->setInk(resolved);
    }
}

void PlanBody::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // No ticks arrive while the body is hidden, so the times and the now line may be out of date.
    refresh();
    // The window system can show the window again without hideEvent having dropped the tick; the
    // check prevents joining twice.
    if (!m_minute)
        m_minute = MinuteTick::shared().join(this, [this] { refresh(); });
}

void PlanBody::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising; the tick and the
    // drafts then carry on.
    if (event->spontaneous())
        return;
    disconnect(m_minute);
    // Emptied so that the next showEvent joins the minute tick again.
    m_minute = {};
    // Leaving the screen writes what was typed, and the row lets go of the keyboard with it: back on
    // screen, no row is left in the middle of an edit without its line.
    m_editor->commitAllDrafts();
    // Asks the window and not the application, because a window that isn't active still remembers
    // its focus widget and would give it the keyboard back later.
    if (QWidget* focused = window()->focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Also covers the case where no widget in the body had the keyboard but the editor still had a
    // row marked.
    m_editor->setFocused(std::nullopt);
}

void PlanBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance resolves the ink again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

// The new body belongs to the given parent, which deletes it along with its other children.
QWidget* PlanBodies::createPlanBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent)
{
    return new PlanBody(m_model, stickyID, ui, parent);
}
