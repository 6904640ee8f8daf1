/*
 * Measures and paints capsule-shaped chips: a plain one, a clickable one, a reminder with a menu
 * and a timer with a filling disc. The static look() functions turn a sticky and a given time into
 * a plain value, and refresh(now) compares it with the stored one, so layout and repainting happen
 * only on a change. Nothing here runs a clock: the caller has to keep calling refresh() for times
 * to move on. Sizes and drawing use the same helpers and constants, so a change to one must be
 * matched in the other.
 */
#include "UI/StickyChips.h"

#include "Calendar.h"
#include "Model/AppModel.h"
#include "Model/ReminderOps.h"
#include "Shorthand.h"
#include "Store/Sticky.h"
#include "UI/Icons.h"
#include "UI/MenuAnchor.h"
#include "UI/StickyMenus.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal outlineWidth = 1;
constexpr qreal repeatGap = 3;
constexpr qreal repeatSize = 9;
constexpr qreal repeatOpacity = 0.6;
constexpr qreal ringSide = 12;
constexpr qreal dimRing = 0.45;

// Linear-light sRGB and back.
double toLinear(double c)
{
    // The curve is a straight line near black and a power above it; a channel of 0.5 becomes about
    // 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    // A colour outside the sRGB range arrives here with a negative channel. It takes the linear
    // branch, so pow() does not see a negative base and return NaN, and the caller's clamp then
    // makes it 0.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Lab {
    double l, a, b;
};

Lab toOklab(const QColor& color)
{
    // Mixes linear channels into three responses, takes cube roots, then splits lightness from the
    // two colour axes. White gives 1, 1, 1 and so l = 1 with a and b at about 0. Alpha is dropped,
    // which is why fromOklab() asks for one.
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromOklab(const Lab& lab, qreal alpha)
{
    // Runs toOklab() backwards: undo the second matrix, cube to undo the roots, then return to
    // linear channels.
    const double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    // A mix of two displayable colours can still fall slightly outside sRGB, so each channel is
    // held to 0 to 1.
    const auto channel = [](double linear) { return std::clamp(fromLinear(linear), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
                            float(channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
                            float(channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)), float(alpha));
}

QFont symbolFont()
{
    return Theme::systemFont(StickyChip::symbolSize, QFont::DemiBold);
}

qreal textWidth(const QString& text)
{
    return QFontMetricsF(Theme::chipFont()).horizontalAdvance(text);
}

qreal chipHeight()
{
    return std::ceil(QFontMetricsF(Theme::chipFont()).height() + 2 * StickyChip::verticalInset);
}

// The symbol's box beside chip text: a square as tall as the text's cap height and a little more.
qreal symbolBox()
{
    return std::ceil(QFontMetricsF(symbolFont()).height());
}

} // namespace

// ---- StickyChip ----

StickyChip::StickyChip(const Look& look, const Theme::DynamicColor& ink, QWidget* parent)
    : QWidget(parent), m_look(look), m_ink(ink)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(look.text);
}

void StickyChip::setLook(const Look& look)
{
    if (look == m_look)
        return;
    // Compared while m_look still holds the old value. Only a new size asks the parent for a new
    // layout; a change of style or equally wide text just repaints.
    const bool resized = idealSize(look) != idealSize(m_look);
    m_look = look;
    setAccessibleName(look.text);
    if (resized)
        updateGeometry();
    update();
}

void StickyChip::setInk(const Theme::DynamicColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QColor StickyChip::lateText(const QColor& ink, Theme::Appearance appearance)
{
    const Lab red = toOklab(Theme::red().resolve(appearance));
    const Lab towards = toOklab(ink);
    // Moves three tenths of the way from red to the ink in each component: a lightness of 0.6
    // going towards 0.2 ends at 0.6 - 0.4 * 0.3 = 0.48. The text stays reddish but takes on some
    // of the paper's ink.
    constexpr double t = 0.3;
    return fromOklab({red.l + (towards.l - red.l) * t, red.a + (towards.a - red.a) * t, red.b + (towards.b - red.b) * t},
                     1.0);
}

StickyChip::Colours StickyChip::colours(Style style, const QColor& ink, Theme::Appearance appearance)
{
    const QColor red = Theme::red().resolve(appearance);
    switch (style) {
    case Style::plain:
        return {ink, Theme::withAlpha(ink, 0.08), std::nullopt};
    case Style::outlined:
        return {ink, Theme::withAlpha(ink, 0.08), Theme::withAlpha(ink, 0.35)};
    case Style::alarm:
    case Style::rang:
        // The ink plays no part in these two styles: white on solid red looks the same on every
        // paper.
        return {Qt::white, red, std::nullopt};
    case Style::late:
        return {lateText(ink, appearance), Theme::withAlpha(red, 0.18), std::nullopt};
    }
    // Reached only when style holds none of the listed values; it then looks plain.
    return {ink, Theme::withAlpha(ink, 0.08), std::nullopt};
}

QSizeF StickyChip::idealSize(const Look& look)
{
    // Static and free of widget state, so setLook() can measure a look before adopting it and
    // ReminderChip can measure one it paints itself.
    qreal width = 2 * sideInset + std::ceil(textWidth(look.text));
    if (look.symbol)
        width += symbolBox() + gap;
    return {width, chipHeight()};
}

void StickyChip::paint(QPainter& painter, const QRectF& box, const Look& look, const QColor& ink,
                       Theme::Appearance appearance)
{
    const Colours tone = colours(look.style, ink, appearance);
    // The painter belongs to the caller, who may go on drawing with it, so pen, brush, font and
    // hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = Theme::continuousRoundedRect(box, box.height() / 2);
    painter.fillPath(capsule, tone.fill);
    if (tone.outline) {
        // A pen is centred on its path, so the path moves in by half the line's width to keep the
        // outline inside the box.
        const QRectF inside = box.adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
        painter.setPen(QPen(*tone.outline, outlineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Theme::continuousRoundedRect(inside, inside.height() / 2));
    }
    qreal x = box.left() + sideInset;
    const qreal right = box.right() - sideInset;
    if (look.symbol) {
        const qreal side = symbolBox();
        Icons::paint(painter, QRectF(x, box.center().y() - side / 2, side, side), *look.symbol, symbolSize, tone.text);
        x += side + gap;
    }
    painter.setFont(Theme::chipFont());
    painter.setPen(tone.text);
    const QFontMetricsF metrics(Theme::chipFont());
    // sizeHint() rounds the ideal width to whole points and can lose up to half a point. The extra
    // 0.5 gives that back, so a chip at its own ideal size is not cut to an ellipsis.
    const QString text = metrics.elidedText(look.text, Qt::ElideRight, std::max<qreal>(0, right - x + 0.5));
    painter.drawText(QRectF(x, box.top(), std::max<qreal>(0, right - x + 1), box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter.restore();
}

QSize StickyChip::sizeHint() const
{
    return idealSize(m_look).toSize();
}

QSize StickyChip::minimumSizeHint() const
{
    // Down to the symbol and an ellipsis.
    Look shortest = m_look;
    shortest.text = QStringLiteral("…");
    return idealSize(shortest).toSize();
}

void StickyChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_look, m_ink.resolve(Theme::appearanceOf(this)), Theme::appearanceOf(this));
}

// ---- ChipButton ----

ChipButton::ChipButton(const QString& symbol, const QString& text, const Theme::DynamicColor& ink,
                       std::function<void()> action, QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_text(text), m_ink(ink), m_action(std::move(action))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A click leaves the keyboard where it is, so someone typing in a text field does not lose the
    // caret.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(text);
    setCursor(Qt::ArrowCursor);
    // The action may be empty; a click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void ChipButton::setInk(const Theme::DynamicColor& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    update();
}

QSize ChipButton::sizeHint() const
{
    return StickyChip::idealSize(look()).toSize();
}

void ChipButton::paintEvent(QPaintEvent*)
{
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const qreal ratio = devicePixelRatioF();
    // The chip is drawn into an image first because the hover effect has to change finished
    // pixels. The image is sized in device pixels: 60 by 20 points at a ratio of 2 makes 120 by
    // 40.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, which would show around the rounded ends.
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the loop below reads and writes the pixels
        // directly.
        QPainter chip(&image);
        StickyChip::paint(chip, QRectF(rect()), look(), m_ink.resolve(appearance), appearance);
    }
    if (const qreal shift = brightness(hovering()); shift != 0) {
        // Brightness moves every channel by the same amount; premultiplied, by that amount times alpha.
        for (int y = 0; y < image.height(); ++y) {
            // The cast relies on the format chosen above, which stores one 32-bit QRgb for each
            // pixel.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                const int d = int(std::lround(shift * a));
                // A premultiplied channel may not exceed its alpha. With shift 0.1 and alpha 128,
                // d is 13, so a red of 120 would reach 133 and is held at 128. Fully transparent
                // pixels stay at zero.
                line[x] = qRgba(std::clamp(qRed(p) + d, 0, a), std::clamp(qGreen(p) + d, 0, a),
                                std::clamp(qBlue(p) + d, 0, a), a);
            }
        }
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
}

// ---- ConicRing ----

double ConicRing::clamped(double progress)
{
    // NaN is caught first because std::clamp would hand it straight back, every comparison with it
    // being false.
    return std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
}

void ConicRing::paint(QPainter& painter, const QRectF& frame, double progress, const QColor& foreground)
{
    const double p = clamped(progress);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(frame);
    // The background and the stroke are both held to the disc, and restore() drops the clip again.
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withAlpha(foreground, 0.22));
    painter.drawEllipse(frame);
    if (p > 0) {
        // A 6-point stroke along a circle inset by 3 covers the disc from its centre to its rim.
        const QRectF path = frame.adjusted(3, 3, -3, -3);
        // The inset of 3 and the width of 6 belong to a 12-point frame, where the path's radius is
        // 3 and the stroke reaches from 0 to 6. Another ringSide needs other numbers here.
        QPen pen(foreground, 6);
        // A round or square cap would spill past both ends of the arc and show more progress than
        // there is.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // From twelve o'clock, clockwise (Qt's angles run counter-clockwise from three o'clock).
        painter.drawArc(path, 90 * 16, -int(std::lround(p * 360 * 16)));
    }
    painter.restore();
}

// ---- ReminderChip ----

ReminderChip::Look ReminderChip::look(const Sticky& sticky, const QDateTime& now, const Calendar& calendar)
{
    Look look;
    // A sticky without a level counts as banner. With no due time either, the look goes back
    // untouched; any other level without a time becomes the flag chip.
    const AlertLevel level = sticky.level().value_or(AlertLevel::banner);
    const std::optional<QDateTime> due = sticky.due();
    if (!due) {
        if (level == AlertLevel::banner)
            return look;
        look.shown = true;
        look.levelOnly = true;
        look.chip = {QStringLiteral("flag"), flaggedText, StickyChip::Style::outlined};
        look.accessibleLabel = flaggedText;
        return look;
    }
    look.shown = true;
    // The order decides: an alarm stays red even when overdue, and lateness wins over the outline
    // of a staying alert. A time equal to now is not late yet.
    StickyChip::Style style = StickyChip::Style::plain;
    if (level == AlertLevel::alarm)
        style = StickyChip::Style::alarm;
    else if (*due < now)
        style = StickyChip::Style::late;
    else if (level == AlertLevel::stays)
        style = StickyChip::Style::outlined;
    // Chosen from the level alone, so an overdue alert that stays has the late colours but keeps
    // its badge bell.
    QString symbol = QStringLiteral("bell");
    if (level == AlertLevel::alarm)
        symbol = QStringLiteral("alarm");
    else if (level == AlertLevel::stays)
        symbol = QStringLiteral("bell.badge");
    const QString text = Shorthand::when(*due, now, calendar, calendar.locale());
    look.chip = {symbol, text, style};
    const std::optional<Repeat> rule = sticky.repeatRule();
    look.repeats = rule.has_value();
    // Absent parts are left out instead of leaving an empty gap between separators. An early
    // warning of 10 adds "warns 10m early".
    QStringList parts{label(level)};
    if (rule && !rule->label.isEmpty())
        parts << rule->label;
    if (const std::optional<qint64> early = sticky.early())
        parts << QStringLiteral("warns ") + QString::number(*early) + QStringLiteral("m early");
    parts << QStringLiteral("click to snooze or change");
    look.tooltip = parts.join(QStringLiteral(" · "));
    look.accessibleLabel = QStringLiteral("Reminder ") + text + QStringLiteral(", ") + label(level);
    return look;
}

ReminderChip::ReminderChip(AppModel& model, const QUuid& stickyID, const Theme::DynamicColor& ink, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model), m_ink(ink),
      m_anchor(new MenuAnchor(QStringLiteral("Reminder options"), this)), m_flag(new StickyChip({}, ink, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Reads m_look and m_ink when it paints, so refresh() and setInk() need only call update() on
    // the anchor.
    m_anchor->paint = [this](QPainter& painter, const QRect& box, bool) {
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        const QColor ink = m_ink.resolve(appearance);
        const QSizeF chip = StickyChip::idealSize(m_look.chip);
        StickyChip::paint(painter, QRectF(box.topLeft(), QSizeF(chip.width(), box.height())), m_look.chip, ink,
                          appearance);
        if (m_look.repeats) {
            // sizeHint() adds this same side and repeatGap to the chip's width; change one without
            // the other and the repeat mark is cut off or leaves a gap.
            const qreal side = std::ceil(QFontMetricsF(Theme::systemFont(repeatSize, QFont::Bold)).height());
            Icons::paint(painter, QRectF(box.left() + chip.width() + repeatGap, box.center().y() - side / 2, side, side),
                         u"repeat", repeatSize, Theme::withAlpha(ink, repeatOpacity));
        }
    };
    const QUuid id = stickyID;
    m_anchor->action = [this, id](MenuAnchor& anchor) {
        Sticky* sticky = m_model.sticky(id);
        if (!sticky)
            return;
        QMenu* menu = reminderMenu(m_model, *sticky, &anchor);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(anchor.menuPoint(4));
    };
    // Both children wait hidden until refresh() has found something to show, and then at most one
    // of them is visible.
    m_anchor->hide();
    m_flag->hide();
}

bool ReminderChip::refresh(const QDateTime& now)
{
    const Sticky* sticky = m_model.sticky(m_id);
    // A missing sticky gives an empty look, which hides the chip.
    Look next = sticky ? look(*sticky, now, m_model.calendar()) : Look{};
    // The result is reported even when nothing changed, so the caller learns on every call whether
    // the chip has something to show.
    if (next == m_look)
        return m_look.shown;
    // Has to be worked out before next is moved into m_look. A new tooltip alone, such as a
    // changed early warning, does not ask for layout.
    const bool resized = next.chip != m_look.chip || next.repeats != m_look.repeats || next.levelOnly != m_look.levelOnly;
    m_look = std::move(next);
    m_anchor->setVisible(m_look.shown && !m_look.levelOnly);
    m_flag->setVisible(m_look.shown && m_look.levelOnly);
    if (m_look.levelOnly)
        m_flag->setLook(m_look.chip);
    m_anchor->setToolTip(m_look.tooltip);
    m_anchor->setAccessibleName(QStringLiteral("Reminder options"));
    m_anchor->setAccessibleDescription(m_look.accessibleLabel);
    setAccessibleName(m_look.accessibleLabel);
    if (resized) {
        updateGeometry();
        // Called directly because Qt sends no resize event when the size stays the same. It passes
        // null, so the handler must not read its argument.
        resizeEvent(nullptr);
    }
    m_anchor->update();
    return m_look.shown;
}

void ReminderChip::setInk(const Theme::DynamicColor& ink)
{
    m_ink = ink;
    m_flag->setInk(ink);
    m_anchor->update();
}

QSize ReminderChip::sizeHint() const
{
    if (!m_look.shown)
        return {0, 0};
    // A flag chip has no repeat mark, so only a dated reminder adds room for one.
    QSizeF size = StickyChip::idealSize(m_look.chip);
    if (m_look.repeats && !m_look.levelOnly)
        size.rwidth() += repeatGap + std::ceil(QFontMetricsF(Theme::systemFont(repeatSize, QFont::Bold)).height());
    return size.toSize();
}

void ReminderChip::resizeEvent(QResizeEvent*)
{
    m_anchor->setGeometry(rect());
    m_flag->setGeometry(rect());
}

// ---- TimerChip ----

TimerChip::Look TimerChip::look(const Sticky& sticky, const QDateTime& now)
{
    Look look;
    // At least one second, so the division below cannot be by zero when the total is absent or 0.
    const double total = std::max(1.0, sticky.timerTotal().value_or(1.0));
    double left = 0;
    // An end time means the timer runs, so what is left comes from the clock and stops at 0.
    // Otherwise the stored remainder counts, or the whole total if there is none. With a total of
    // 300 and an end 75 seconds ahead, progress is 0.25.
    if (const std::optional<QDateTime> end = sticky.timerEnd())
        left = std::max(0.0, double(now.msecsTo(*end)) / 1000.0);
    else
        left = sticky.timerLeft().value_or(total);
    look.rang = sticky.timerRang();
    // Can exceed 1 if more is left than the total; ConicRing::paint() clamps it.
    look.progress = left / total;
    // Dim marks a timer that is paused or not yet started.
    look.dim = !sticky.timerEnd() && !look.rang;
    const QString remaining = Shorthand::duration(left);
    look.text = look.rang ? QStringLiteral("Time’s up") : remaining;
    if (look.rang)
        look.tooltip = QStringLiteral("Click to restart");
    else if (sticky.timerEnd())
        look.tooltip = QStringLiteral("Click to pause");
    else
        look.tooltip = QStringLiteral("Click to start");
    look.accessibleLabel = look.rang ? QStringLiteral("Timer done") : QStringLiteral("Timer, ") + remaining + QStringLiteral(" left");
    return look;
}

TimerChip::TimerChip(AppModel& model, const QUuid& stickyID, const Theme::DynamicColor& ink, QWidget* parent)
    : QAbstractButton(parent), m_id(stickyID), m_model(model), m_ink(ink)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &QAbstractButton::clicked, this, [this, id = stickyID] {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(id))
            model.reminderOps().toggleTimer(*sticky);
    });
}

void TimerChip::refresh(const QDateTime& now)
{
    const Sticky* sticky = m_model.sticky(m_id);
    // Unlike ReminderChip, this keeps its last look when the sticky is gone.
    if (!sticky)
        return;
    Look next = look(*sticky, now);
    if (next == m_look)
        return;
    // Progress moves on nearly every refresh of a running timer and needs only a repaint; new
    // layout is asked for when the text differs.
    const bool resized = next.text != m_look.text;
    m_look = std::move(next);
    setToolTip(m_look.tooltip);
    setAccessibleName(m_look.accessibleLabel);
    if (resized)
        updateGeometry();
    update();
}

void TimerChip::setInk(const Theme::DynamicColor& ink)
{
    m_ink = ink;
    update();
}

QSize TimerChip::sizeHint() const
{
    const qreal width = 2 * StickyChip::sideInset + ringSide + StickyChip::gap + std::ceil(textWidth(m_look.text));
    // The taller of text and ring sets the height, so the ring keeps its margin with a small font.
    return QSizeF(width, std::max(chipHeight(), ringSide + 2 * StickyChip::verticalInset)).toSize();
}

void TimerChip::paintEvent(QPaintEvent*)
{
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QColor ink = m_ink.resolve(appearance);
    const QColor foreground = m_look.rang ? QColor(Qt::white) : ink;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2),
                     m_look.rang ? Theme::red().resolve(appearance) : Theme::withAlpha(ink, 0.08));
    const QRectF ring(box.left() + StickyChip::sideInset, box.center().y() - ringSide / 2, ringSide, ringSide);
    // Dims the ring alone; the opacity is set back to 1 before the text so the time stays fully
    // readable.
    painter.setOpacity(m_look.dim ? dimRing : 1.0);
    ConicRing::paint(painter, ring, m_look.progress, foreground);
    painter.setOpacity(1);
    painter.setFont(Theme::chipFont());
    painter.setPen(foreground);
    const qreal x = ring.right() + StickyChip::gap;
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_look.text);
}
