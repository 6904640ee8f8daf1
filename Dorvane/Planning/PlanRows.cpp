/*
 * Builds the texts and draws the rows of a day plan's timeline: editable items with a timer chip
 * and a clash line, calendar events, free gaps and the now line. The functions in PlanRows turn
 * items, events and times into labels, and the widgets keep those values and paint from them. The
 * rows share the PlanRows column measures, so their times end at one edge, shifted only by an
 * item's indent. PlanItemRow lays out its own children in place(), which depends on applyLook()
 * having shown or hidden the chip and the clash line first.
 */
#include "Planning/PlanRows.h"

#include "Calendar.h"
#include "Shorthand.h"
#include "UI/Icons.h"
#include "UI/InkCheck.h"
#include "UI/RowTextField.h"
#include "UI/SymbolLabel.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace {

// Space above the field and below the row's last line; place() and minimumSizeHint() both count it
// twice.
constexpr int verticalPadding = 2;
constexpr qreal timeOpacity = 0.6;
constexpr qreal doneTimeOpacity = 0.35;
constexpr qreal doneTextOpacity = 0.5;
constexpr qreal clashOpacity = 0.75;
constexpr qreal highlightOpacity = 0.08;
constexpr qreal guideOpacity = 0.18;
constexpr qreal guideWidth = 1.5;
constexpr qreal placeholderOpacity = 0.45;

// The fonts here are made on first use rather than at load time, because a QFont needs the
// application object. They are then kept, so a later change of the system font is not picked up.
const QFont& timeFont()
{
    static const QFont font = Theme::systemFont(11, QFont::Medium);
    return font;
}

const QFont& chipFont()
{
    static const QFont font = Theme::systemFont(10.5, QFont::DemiBold);
    return font;
}

const QFont& clashFont()
{
    static const QFont font = Theme::systemFont(10.5, QFont::Medium);
    return font;
}

const QFont& eventTitleFont()
{
    static const QFont font = Theme::systemFont(13, QFont::Medium);
    return font;
}

const QFont& eventSubtitleFont()
{
    static const QFont font = Theme::systemFont(10.5);
    return font;
}

const QFont& gapFont()
{
    static const QFont font = [] {
        QFont f = Theme::systemFont(10.5);
        f.setItalic(true);
        return f;
    }();
    return font;
}

const QFont& nowFont()
{
    static const QFont font = Theme::systemFont(10, QFont::Bold);
    return font;
}

// The symbol's box for text of a size: as wide as it is tall.
qreal symbolSide(qreal size)
{
    return std::ceil(QFontMetricsF(Theme::systemFont(size)).height());
}

} // namespace

namespace PlanRows {

// Joins a row's own length with what subtaskMinutes() gives for its sub-items; when both exist,
// the timer is offered the own length. An own length of 60 with 90 below it shows 90 "of" 60,
// offers 60 and sets over, since 60 < 90; equal lengths do not set it. Sub-items are asked about
// for top-level rows only. A row with neither length has no chip, and neither has an index out of
// range.
std::optional<Chip> chip(const QList<CheckItem>& items, int index)
{
    if (index < 0 || index >= items.size())
        return std::nullopt;
    const CheckItem& item = items[index];
    const std::optional<int> own = item.minutes;
    const std::optional<int> sub = item.indent > 0 ? std::nullopt : DayPlan::subtaskMinutes(items, index);
    if (own && sub)
        return Chip{DayPlan::duration(*sub) + QStringLiteral(" of ") + DayPlan::duration(*own), *own, *own < *sub};
    if (own)
        return Chip{DayPlan::duration(*own), *own, false};
    if (sub)
        return Chip{DayPlan::duration(*sub), *sub, false};
    return std::nullopt;
}

// Names the offered length, not the chip's text: a chip showing 90 "of" 60 promises a 60 minute
// timer.
QString chipTooltip(const Chip& chip)
{
    return QStringLiteral("Start a ") + DayPlan::duration(chip.offered) + QStringLiteral(" timer");
}

// Time, words, length and state in that order, with a missing time or length left out: an untimed,
// open row without words or length reads "Empty item, not done".
QString itemLabel(const CheckItem& item, const Calendar& calendar)
{
    QStringList parts;
    if (item.at)
        parts << Shorthand::time(*item.at, calendar, calendar.locale());
    parts << (item.text.isEmpty() ? QStringLiteral("Empty item") : item.text);
    if (item.minutes)
        parts << DayPlan::spokenDuration(*item.minutes);
    parts << (item.done ? QStringLiteral("done") : QStringLiteral("not done"));
    return parts.join(QStringLiteral(", "));
}

// Where the time ends in the locale's AM or PM text, that shrinks to one letter and ":00" goes:
// "9:30 AM" becomes "9:30a" and "12:00 PM" becomes "12p". Without such an ending the time is
// returned whole, so "14:00" keeps its zeros and still reads as a time.
QString compactTime(const QDateTime& date, const Calendar& calendar)
{
    const QString t = Shorthand::time(date, calendar, calendar.locale());
    const std::pair<QString, QChar> periods[] = {{calendar.locale().amText(), u'a'}, {calendar.locale().pmText(), u'p'}};
    for (const auto& [symbol, letter] : periods) {
        // A locale without this text would otherwise be matched on a lone trailing space.
        if (symbol.isEmpty())
            continue;
        const QString suffix = QLatin1Char(' ') + symbol;
        if (t.endsWith(suffix)) {
            QString out = t.left(t.size() - suffix.size());
            out.remove(QStringLiteral(":00"));
            return out + letter;
        }
    }
    return t;
}

QString eventSubtitle(const DayPlan::Event& event, const Calendar& calendar)
{
    return Shorthand::time(event.start, calendar, calendar.locale()) + QStringLiteral("–")
        + Shorthand::time(event.end, calendar, calendar.locale()) + QStringLiteral(" · ")
        + DayPlan::duration(event.minutes());
}

QString eventLabel(const DayPlan::Event& event, const Calendar& calendar)
{
    return QStringLiteral("Calendar: ") + event.title + QStringLiteral(", ")
        + Shorthand::time(event.start, calendar, calendar.locale()) + QStringLiteral(" to ")
        + Shorthand::time(event.end, calendar, calendar.locale());
}

QColor nowColor()
{
    return QColor(229, 72, 77);
}

} // namespace PlanRows

// ---- Timer chip ----

PlanTimerChip::PlanTimerChip(QWidget* parent) : HoverButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void PlanTimerChip::setChip(const PlanRows::Chip& chip)
{
    if (chip == m_chip)
        return;
    // True for narrower text as well. A change of over or offered alone leaves the size as it is
    // and needs just the repaint.
    const bool wider = chip.text != m_chip.text;
    m_chip = chip;
    setToolTip(PlanRows::chipTooltip(chip));
    setAccessibleName(QStringLiteral("Start timer, ") + DayPlan::spokenDuration(chip.offered));
    if (wider)
        updateGeometry();
    update();
}

void PlanTimerChip::setInk(const QColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

// Half of the 3 pixels that sizeHint() adds to the text height lie above the text.
// PlanItemRow::place() uses this value to put the chip's text on the same baseline as the field's
// first line.
int PlanTimerChip::baseline() const
{
    return int(std::lround(1.5 + QFontMetricsF(chipFont()).ascent()));
}

QSize PlanTimerChip::sizeHint() const
{
    const QFontMetricsF metrics(chipFont());
    // The 12 is 6 pixels on each side, matching the x of 6 at which paintEvent() starts the text.
    return QSizeF(std::ceil(metrics.horizontalAdvance(m_chip.text)) + 12, std::ceil(metrics.height() + 3)).toSize();
}

void PlanTimerChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2),
                     QColor(0, 0, 0, hovering() ? 30 : 18));
    painter.setFont(chipFont());
    // When the sub-items need more than the row's own length, the text is drawn in full ink
    // instead of 0.8.
    painter.setPen(Theme::withAlpha(m_ink, m_chip.over ? 1.0 : 0.8));
    painter.drawText(QPointF(6, baseline()), m_chip.text);
}

// ---- Item row ----

PlanItemRow::PlanItemRow(PaperColor color, QWidget* parent)
    : QWidget(parent), m_color(color), m_check(new InkCheck(color, this)), m_field(new RowTextField(this)),
      m_chip(new PlanTimerChip(this)),
      m_clash(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), QString(), clashFont(), clashOpacity, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Height for width lets the parent's layout give the row more height as its words wrap.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_field->setFont(Theme::stickyFont());
    m_field->installEventFilter(this);
    // Both start hidden, so place() keeps no room for them until a state brings them in.
    m_chip->hide();
    m_clash->hide();
    m_check->setAccessibleName(QStringLiteral("Mark done: "));
    applyLook();
}

bool PlanItemRow::editing() const
{
    return m_field->hasFocus();
}

// Repeats the sums of place() for the parent's level, indent - 1, so the two must change together:
// a row at indent 2 gets its line under the circle of a row at indent 1.
std::optional<qreal> PlanItemRow::guideX(int indent)
{
    if (indent < 1)
        return std::nullopt;
    // Under the centre of the parent row's circle.
    return PlanRows::slack + (indent - 1) * PlanRows::indentStep + PlanRows::timeWidth + PlanRows::spacing
        + InkCheck::diameter / 2 - guideWidth / 2;
}

// Resolved on each call, so painting follows the widget's current appearance; the children hold
// copies that applyLook() has to renew.
QColor PlanItemRow::ink() const
{
    return inkColor(m_color).resolve(Theme::appearanceOf(this));
}

// Takes over a new picture of the row. The words are not put into the field here: item.text goes
// into the check's accessible name, so a new state cannot overwrite what is being typed.
void PlanItemRow::setState(const State& state)
{
    if (state == m_state)
        return;
    // The old state is kept to tell whether the size hint may have changed. Wrapping of the
    // field's words is not tested here; it arrives as a LayoutRequest in event().
    const State old = std::exchange(m_state, state);
    m_check->setOn(state.item.done);
    m_check->setAccessibleName((state.item.done ? QStringLiteral("Mark not done: ") : QStringLiteral("Mark done: "))
                               + state.item.text);
    m_field->setDone(state.item.done);
    m_field->setAccessibleName(state.label);
    m_field->setPlaceholderText(state.placeholder);
    // Without a chip in the new state the old one stays in the widget, but applyLook() hides it.
    if (state.chip)
        m_chip->setChip(*state.chip);
    m_clash->setText(state.clash ? QStringLiteral("Clashes with ") + *state.clash : QString());
    setAccessibleDescription(state.current ? QStringLiteral("in progress") : QString());
    // Has to run before place(), which reads whether the chip and the clash line are hidden.
    applyLook();
    if (old.item.indent != state.item.indent || old.chip.has_value() != state.chip.has_value()
        || old.clash.has_value() != state.clash.has_value() || (old.chip && state.chip && old.chip->text != state.chip->text))
        updateGeometry();
    place(width(), true);
    update();
}

void PlanItemRow::setColor(PaperColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_check->setColor(color);
    applyLook();
    update();
}

// Hands the colours to the children and decides what shows: while the field has the keyboard, the
// chip and the clash line are hidden and the field gets the chip's room. After a change of
// visibility place() has to run again.
void PlanItemRow::applyLook()
{
    const QColor resolved = ink();
    m_field->setInk(resolved, m_state.item.done ? doneTextOpacity : 1.0);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::withAlpha(resolved, placeholderOpacity));
    m_field->setPalette(palette);
    m_chip->setInk(resolved);
    m_clash->setInk(inkColor(m_color));
    const bool editing = this->editing();
    m_chip->setVisible(m_state.chip.has_value() && !editing);
    m_clash->setVisible(m_state.clash.has_value() && !editing);
}

int PlanItemRow::place(int width, bool apply) const
{
    const int x0 = PlanRows::slack + m_state.item.indent * PlanRows::indentStep;
    const int baseline = verticalPadding + m_field->firstBaseline();
    const int checkX = x0 + PlanRows::timeWidth + PlanRows::spacing;
    const int fieldX = checkX + int(InkCheck::diameter) + PlanRows::spacing;
    int right = width - PlanRows::slack;
    QRect chip;
    // isHidden() tells whether the chip itself was hidden. isVisible() would also be false while
    // the parent is not on screen, and the row would be measured without its chip.
    if (!m_chip->isHidden()) {
        const QSize size = m_chip->sizeHint();
        chip = QRect(right - size.width(), baseline - m_chip->baseline(), size.width(), size.height());
        right = chip.left() - PlanRows::spacing;
    }
    // The field keeps at least 20 pixels, even if it then runs under the chip or past the edge.
    const int fieldWidth = std::max(20, right - fieldX);
    const int fieldHeight = const_cast<RowTextField*>(m_field)->heightFor(fieldWidth);
    int bottom = verticalPadding + fieldHeight;
    QRect clash;
    if (!m_clash->isHidden()) {
        const int x = x0 + PlanRows::textInset;
        clash = QRect(x, bottom + 1, std::max(0, width - PlanRows::slack - x), m_clash->sizeHint().height());
        // QRect::bottom() is top + height - 1, so the 1 is added back.
        bottom = clash.bottom() + 1;
    }
    if (apply) {
        // The circle is centred 4 pixels above the first baseline; subtracting InkCheck::centre()
        // turns that point into the widget's corner.
        const QPointF centre(checkX + InkCheck::diameter / 2, baseline - 4.0);
        m_check->move(int(std::lround(centre.x() - InkCheck::centre().x())),
                      int(std::lround(centre.y() - InkCheck::centre().y())));
        m_field->setGeometry(fieldX, verticalPadding, fieldWidth, fieldHeight);
        if (!m_chip->isHidden())
            m_chip->setGeometry(chip);
        if (!m_clash->isHidden())
            m_clash->setGeometry(clash);
    }
    return bottom + verticalPadding;
}

int PlanItemRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize PlanItemRow::sizeHint() const
{
    // A width of 0 falls back to 260, the width the other rows hint.
    const int w = width() > 0 ? width() : 260;
    return {w, heightForWidth(w)};
}

QSize PlanItemRow::minimumSizeHint() const
{
    // The 20 is the least field width that place() allows.
    return {PlanRows::slack * 2 + m_state.item.indent * PlanRows::indentStep + PlanRows::textInset + 20,
            2 * verticalPadding + m_field->fontMetrics().height()};
}

void PlanItemRow::resizeEvent(QResizeEvent*)
{
    place(width(), true);
}

// The row has no QLayout, so a child's updateGeometry() reaches it as a LayoutRequest and it has
// to place the children itself.
bool PlanItemRow::event(QEvent* event)
{
    // The words wrapped onto another line: the row grows with them.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place(width(), true);
    }
    return QWidget::event(event);
}

bool PlanItemRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus events reach the filter before the field: look again once it has taken them.
        QMetaObject::invokeMethod(this, [this] {
            applyLook();
            updateGeometry();
            place(width(), true);
            update();
        }, Qt::QueuedConnection);
        // Losing focus to a popup, such as a context menu, does not count as leaving the row.
        // keyboardTaken() can therefore come twice with no keyboardLeft() in between.
        if (event->type() == QEvent::FocusIn)
            Q_EMIT keyboardTaken();
        else if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            Q_EMIT keyboardLeft();
    }
    // The event is passed on, since the field still has to handle its own focus.
    return QWidget::eventFilter(watched, event);
}

void PlanItemRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor resolved = ink();
    const bool editing = this->editing();
    if (m_state.current && !editing)
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), 6), Theme::withAlpha(resolved, highlightOpacity));
    // Drawn over the full height, so the guides of rows that touch form one line.
    if (const std::optional<qreal> x = guideX(m_state.item.indent))
        painter.fillRect(QRectF(*x, 0, guideWidth, height()), Theme::withAlpha(resolved, guideOpacity));
    // While editing, the start is part of the line in the field and would show twice.
    if (editing || m_state.time.isEmpty())
        return;
    const int x0 = PlanRows::slack + m_state.item.indent * PlanRows::indentStep;
    const int baseline = verticalPadding + m_field->firstBaseline();
    const QFontMetricsF metrics(timeFont());
    painter.setFont(timeFont());
    painter.setPen(Theme::withAlpha(resolved, m_state.item.done ? doneTimeOpacity : timeOpacity));
    const QString text = metrics.elidedText(m_state.time, Qt::ElideRight, PlanRows::timeWidth);
    // Ends at the right edge of the time column, on the baseline of the field's first line, so it
    // stays at the top when the words wrap.
    painter.drawText(QPointF(x0 + PlanRows::timeWidth - metrics.horizontalAdvance(text), baseline), text);
}

// The ink may resolve differently after such a change, so the children get it again. applyLook()
// sets a palette on the field and not on the row, so it does not lead back here.
void PlanItemRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyLook();
}

// ---- Event row ----

EventRow::EventRow(const DayPlan::Event& e, const Calendar& calendar, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setEvent(e, calendar);
}

// The texts are formatted here and not while painting, so a change in the calendar's locale shows
// once this is called again.
void EventRow::setEvent(const DayPlan::Event& e, const Calendar& calendar)
{
    m_e = e;
    m_time = PlanRows::compactTime(e.start, calendar);
    m_subtitle = PlanRows::eventSubtitle(e, calendar);
    setAccessibleName(PlanRows::eventLabel(e, calendar));
    update();
}

void EventRow::setInk(const QColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QSize EventRow::sizeHint() const
{
    // Two lines of text or the 16 pixel colour bar, whichever is taller, plus 3 pixels above and
    // below.
    const qreal column = QFontMetricsF(eventTitleFont()).height() + QFontMetricsF(eventSubtitleFont()).height();
    return {260, int(std::ceil(std::max<qreal>(column, 16))) + 6};
}

void EventRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The columns are centred on this line while x moves right past them. In a row 40 high, a time
    // font of height 14 and ascent 11 gets its baseline at 20 - 7 + 11 = 24.
    const qreal middle = height() / 2.0;
    qreal x = PlanRows::slack;

    const QFontMetricsF timeMetrics(timeFont());
    painter.setFont(timeFont());
    painter.setPen(Theme::withAlpha(m_ink, timeOpacity));
    const QString time = timeMetrics.elidedText(m_time, Qt::ElideRight, PlanRows::timeWidth);
    painter.drawText(QPointF(x + PlanRows::timeWidth - timeMetrics.horizontalAdvance(time),
                             middle - timeMetrics.height() / 2 + timeMetrics.ascent()),
                     time);
    x += PlanRows::timeWidth + PlanRows::spacing + 6;

    // The mask passes on the low 24 bits alone, so higher bits in the event's colour have no
    // effect.
    const QColor bar = Theme::rgb(m_e.color & 0xFFFFFF);
    painter.fillPath(Theme::continuousRoundedRect(QRectF(x, middle - 8, 3, 16), 1.5), bar);
    x += 3 + 6 + PlanRows::spacing;

    const qreal symbol = symbolSide(10);
    const qreal right = width() - PlanRows::slack;
    Icons::paint(painter, QRectF(right - symbol, middle - symbol / 2, symbol, symbol), u"calendar", 10,
                 Theme::withAlpha(m_ink, 0.45));
    // What is left between the bar and the symbol; a row too narrow for both gets 0 instead of a
    // negative width.
    const qreal columnWidth = std::max<qreal>(0, right - symbol - PlanRows::spacing - x);
    const QFontMetricsF title(eventTitleFont());
    const QFontMetricsF subtitle(eventSubtitleFont());
    // Title and subtitle are centred as one block: heights of 16 and 13 in a row 40 high start at
    // 20 - 14.5 = 5.5.
    const qreal top = middle - (title.height() + subtitle.height()) / 2;
    painter.setFont(eventTitleFont());
    painter.setPen(m_ink);
    painter.drawText(QPointF(x, top + title.ascent()), title.elidedText(m_e.title, Qt::ElideRight, columnWidth));
    painter.setFont(eventSubtitleFont());
    painter.setPen(Theme::withAlpha(m_ink, 0.6));
    painter.drawText(QPointF(x, top + title.height() + subtitle.ascent()),
                     subtitle.elidedText(m_subtitle, Qt::ElideRight, columnWidth));
}

// ---- Gap row ----

PlanGapRow::PlanGapRow(int minutes, QWidget* parent) : QWidget(parent), m_minutes(minutes)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(DayPlan::spokenDuration(minutes) + QStringLiteral(" free"));
}

// Put together from m_minutes at each paint, so setMinutes() has no stored text to renew, just the
// accessible name.
QString PlanGapRow::text() const
{
    return DayPlan::duration(m_minutes) + QStringLiteral(" free");
}

void PlanGapRow::setMinutes(int minutes)
{
    if (minutes == m_minutes)
        return;
    m_minutes = minutes;
    setAccessibleName(DayPlan::spokenDuration(minutes) + QStringLiteral(" free"));
    update();
}

void PlanGapRow::setInk(const QColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QSize PlanGapRow::sizeHint() const
{
    // One pixel above and one below the text, matching the 1 + ascent in paintEvent().
    return {260, int(std::ceil(QFontMetricsF(gapFont()).height())) + 2};
}

void PlanGapRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(gapFont());
    painter.setPen(Theme::withAlpha(m_ink, 0.45));
    const QFontMetricsF metrics(gapFont());
    // The same left edge as the clash line of a top-level item row.
    const qreal x = PlanRows::slack + PlanRows::textInset;
    painter.drawText(QPointF(x, 1 + metrics.ascent()),
                     metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(0, width() - PlanRows::slack - x)));
}

// ---- Now line ----

NowLine::NowLine(const QDateTime& now, const Calendar& calendar, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setNow(now, calendar);
}

void NowLine::setNow(const QDateTime& now, const Calendar& calendar)
{
    m_now = now;
    // The formatted time is compared, not the instant: two calls that both give "9:30a" cause one
    // repaint, while m_now still takes the later value.
    const QString time = PlanRows::compactTime(now, calendar);
    if (time == m_time)
        return;
    m_time = time;
    setAccessibleName(QStringLiteral("Now, ") + Shorthand::time(now, calendar, calendar.locale()));
    update();
}

QSize NowLine::sizeHint() const
{
    // Room for the time or the 6 pixel dot, whichever is taller, plus 3 pixels above and below.
    return {260, int(std::ceil(std::max<qreal>(QFontMetricsF(nowFont()).height(), 6))) + 6};
}

void NowLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red = PlanRows::nowColor();
    const qreal middle = height() / 2.0;
    const QFontMetricsF metrics(nowFont());
    painter.setFont(nowFont());
    painter.setPen(red);
    const QString time = metrics.elidedText(m_time, Qt::ElideRight, PlanRows::timeWidth);
    painter.drawText(QPointF(PlanRows::slack + PlanRows::timeWidth - metrics.horizontalAdvance(time),
                             middle - metrics.height() / 2 + metrics.ascent()),
                     time);
    qreal x = PlanRows::slack + PlanRows::timeWidth + PlanRows::spacing;
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawEllipse(QRectF(x, middle - 3, 6, 6));
    x += 6 + PlanRows::spacing;
    // The line runs from middle - 0.75 to middle + 0.75 and the dot from middle - 3 to middle + 3,
    // so they share a centre. In a row too narrow for it the line gets width 0.
    painter.fillRect(QRectF(x, middle - 0.75, std::max<qreal>(0, width() - PlanRows::slack - x), 1.5), red);
}
