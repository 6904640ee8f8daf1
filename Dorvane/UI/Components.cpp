/*
 * Paints the panels' small controls with QPainter. HoverButton records the pointer entering and
 * leaving and asks for a repaint; the buttons built on it read that flag in paintEvent and layer
 * their fill, then icon or text, with any focus ring last. Colours are resolved from Theme at
 * every paint, so a change of appearance needs a repaint but no stored colour. MenuRow and the two
 * icon buttons run a stored callback on clicked, while PillButton keeps none and leaves the signal
 * to its owner.
 */
#include "Components.h"

#include "AccessibilityOptions.h"
#include "ControlAccessibility.h"
#include "Icons.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// sizeHint and paintEvent both lay a row out with these widths, and a pill likewise shares its
// inset, so a change has to suit measuring and drawing alike.
constexpr qreal kRowInset = 8;
constexpr qreal kRowSpacing = 9;
constexpr qreal kRowIconWidth = 16;
constexpr qreal kRowMinSpacer = 8;
constexpr qreal kPillInset = 9;

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

// Leaves the caller's pen, brush and hints as they were, so it can be called at any point of a
// paint.
void paintFocusMark(QPainter& painter, const QRectF& bounds, qreal radius, Theme::Appearance appearance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::accent().resolve(appearance), 2));
    // A pen 2 wide straddles its path, so insetting by 1 puts the stroke's outer edge exactly on
    // the bounds. The radius shrinks by the same 1 to stay concentric, and stops at 0 for radii
    // below 1.
    painter.drawPath(Theme::continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), std::max<qreal>(0, radius - 1)));
    painter.restore();
}

HoverButton::HoverButton(QWidget* parent) : QAbstractButton(parent)
{
    // Neither a click nor Tab moves focus here by default; a list that the keyboard walks has to
    // set another policy on its buttons.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Colours follow the contrast setting.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

void HoverButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

MenuRow::MenuRow(const QString& symbol, const QString& title, const std::optional<QString>& detail,
                 const std::optional<QString>& key, bool selected, qreal height, std::function<void()> action,
                 QWidget* parent)
    : HoverButton(parent),
      m_symbol(symbol),
      m_title(title),
      m_detail(detail),
      m_key(key),
      m_selected(selected),
      m_height(height),
      m_action(std::move(action)),
      m_detailFont(Theme::systemFont(11)),
      m_keyFont(Theme::systemFont(11.5))
{
    // Comes before anything that may ask for this row's accessible interface: Qt caches the first
    // one it makes, so a late factory would leave the row with the generic button interface.
    ControlAccessibility::install();
    setFont(Theme::bodyFont());
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Title and detail have no setters, so the name set once here cannot go stale.
    setAccessibleName(accessibleLabel());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// Selection alters colours but no measured width, so a repaint is enough and the layout is left
// alone.
void MenuRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QString MenuRow::accessibleLabel() const
{
    return m_detail ? m_title + QStringLiteral(", ") + *m_detail : m_title;
}

QString MenuRow::accessibleValue() const
{
    return m_key.value_or(QString());
}

// With no value, paintEvent fills nothing and whatever lies behind the row shows through.
std::optional<QColor> MenuRow::fill(bool selected, bool hovering, Theme::Appearance appearance)
{
    if (selected)
        return Theme::accent().resolve(appearance);
    if (hovering)
        return Theme::hoverFill().resolve(appearance);
    return std::nullopt;
}

QSize MenuRow::sizeHint() const
{
    const QFontMetricsF body(font());
    // With a title 100 wide, a detail of 40 and a key of 20 the sum is 8+16+9+100, then 9+40, 9+8,
    // 9+20 and 8, which makes 236. At that width paintEvent fits everything without eliding.
    qreal width = kRowInset + kRowIconWidth + kRowSpacing + body.horizontalAdvance(m_title);
    if (m_detail)
        width += kRowSpacing + QFontMetricsF(m_detailFont).horizontalAdvance(*m_detail);
    width += kRowSpacing + kRowMinSpacer;
    if (m_key)
        width += kRowSpacing + QFontMetricsF(m_keyFont).horizontalAdvance(*m_key);
    width += kRowInset;
    return QSize(int(std::ceil(width)), int(std::ceil(m_height)));
}

// Counts only the insets and the icon, 8+16+8 = 32, so a layout may squeeze the row far below its
// text and paintEvent elides what no longer fits.
QSize MenuRow::minimumSizeHint() const
{
    return QSize(int(kRowInset * 2 + kRowIconWidth), int(std::ceil(m_height)));
}

void MenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF bounds(rect());
    if (const auto background = fill(m_selected, hovering(), appearance))
        painter.fillPath(Theme::continuousRoundedRect(bounds, 6), *background);

    const QColor white = Theme::rgb(0xFFFFFF);
    const QColor iconColor = m_selected ? white : Theme::textSecondary().resolve(appearance);
    const QColor titleColor = m_selected ? white : Theme::text().resolve(appearance);
    const QColor minorColor = m_selected ? Theme::rgb(0xFFFFFF, 0.8) : Theme::textTertiary().resolve(appearance);

    const qreal height = bounds.height();
    // The icon follows the row font's pixel size, which Qt reports as -1 for a font sized in
    // points, so a font given to a row must be set in pixels.
    Icons::paint(painter, QRectF(kRowInset, 0, kRowIconWidth, height), m_symbol, font().pixelSize(), iconColor);

    const QFontMetricsF body(font());
    const QFontMetricsF detailMetrics(m_detailFont);
    const QFontMetricsF keyMetrics(m_keyFont);
    const qreal right = bounds.width() - kRowInset;
    const qreal keyWidth = m_key ? keyMetrics.horizontalAdvance(*m_key) : 0;
    // The spacer keeps at least 8 points after the title (and detail), with the stack's spacing on
    // either side of it.
    const qreal textStart = kRowInset + kRowIconWidth + kRowSpacing;
    // In a row 180 wide with a key of 20, right is 172 and this gives 172-29-8-9 = 126. Text
    // starts at 33, which leaves 93 for title and detail together.
    const qreal textEnd = right - (m_key ? keyWidth + kRowSpacing : 0) - kRowMinSpacer - kRowSpacing;
    const qreal available = std::max(0.0, textEnd - textStart);

    // The title keeps its room first; the detail takes what is left.
    const qreal titleWidth = std::min(body.horizontalAdvance(m_title), available);
    painter.setFont(font());
    painter.setPen(titleColor);
    // The extra 1 and 0.5 absorb rounding: a title given exactly its own advance could otherwise
    // be elided or lose its last edge.
    painter.drawText(QRectF(textStart, 0, titleWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                     body.elidedText(m_title, Qt::ElideRight, titleWidth + 0.5));
    if (m_detail) {
        const qreal detailStart = textStart + titleWidth + kRowSpacing;
        // Goes negative once the title has used up the room: with 93 available and a title of 100,
        // the detail would start at 135, past the end at 126, and is not drawn.
        const qreal detailWidth = std::min(detailMetrics.horizontalAdvance(*m_detail), textEnd - detailStart);
        if (detailWidth > 0) {
            painter.setFont(m_detailFont);
            painter.setPen(minorColor);
            painter.drawText(QRectF(detailStart, 0, detailWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter,
                             detailMetrics.elidedText(*m_detail, Qt::ElideRight, detailWidth + 0.5));
        }
    }
    if (m_key) {
        painter.setFont(m_keyFont);
        painter.setPen(minorColor);
        // The key is never elided; its width was reserved before the title's. Being right-aligned,
        // it takes the spare unit on its left.
        painter.drawText(QRectF(right - keyWidth - 1, 0, keyWidth + 1, height), Qt::AlignRight | Qt::AlignVCenter,
                         *m_key);
    }
    // Rows of a list the keyboard walks (those that take focus) show where it is.
    if (hasFocus())
        paintFocusMark(painter, bounds, 6, appearance);
}

BarButton::BarButton(const QString& symbol, const QString& help, const Theme::DynamicColor& tint,
                     std::function<void()> action, QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_tint(tint), m_action(std::move(action))
{
    setFixedSize(20, 20);
    setToolTip(help);
    setAccessibleName(help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void BarButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

// The tooltip doubles as the stored help text, so it has to be changed through here for the
// accessible name to stay in step.
void BarButton::setHelp(const QString& help)
{
    if (help == toolTip())
        return;
    setToolTip(help);
    setAccessibleName(help);
}

void BarButton::setTint(const Theme::DynamicColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void BarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_tint.resolve(Theme::appearanceOf(this));
    const QRectF bounds(rect());
    if (hovering())
        painter.fillPath(Theme::continuousRoundedRect(bounds, 5), withOpacity(tint, 0.12));
    // Keyboard focus brightens the icon from 0.7 to 1.0 just as hover does, but the tinted plate
    // behind it belongs to hover alone.
    Icons::paint(painter, bounds, m_symbol, 12, withOpacity(tint, iconOpacity(hovering() || hasFocus())));
    if (hasFocus())
        paintFocusMark(painter, bounds, 5, Theme::appearanceOf(this));
}

HeaderIconButton::HeaderIconButton(const QString& symbol, const QString& help, std::function<void()> action,
                                   QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_action(std::move(action))
{
    setFixedSize(28, 26);
    setToolTip(help);
    setAccessibleName(help);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void HeaderIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF bounds(rect());
    if (hovering())
        painter.fillPath(Theme::continuousRoundedRect(bounds, 7), Theme::hoverFill().resolve(appearance));
    Icons::paint(painter, bounds, m_symbol, 13, Theme::textSecondary().resolve(appearance));
    if (hasFocus())
        paintFocusMark(painter, bounds, 7, appearance);
}

// The label lives in QAbstractButton's text, which sizeHint measures and paintEvent draws.
PillButton::PillButton(const QString& label, const PillButtonStyle& style, QWidget* parent)
    : HoverButton(parent), m_style(style)
{
    setText(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal PillButton::overlayOpacity(bool pressed, bool hovering)
{
    if (pressed)
        return 0.12;
    if (hovering)
        return 0.07;
    return 0;
}

QSize PillButton::sizeHint() const
{
    const qreal width = kPillInset * 2 + QFontMetricsF(font()).horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(m_style.height)));
}

// Built afresh from the current rect and used for both painting and hit testing, so the clickable
// area matches the visible pill.
QPainterPath PillButton::shape() const
{
    return Theme::continuousRoundedRect(QRectF(rect()), 7);
}

bool PillButton::hitButton(const QPoint& pos) const
{
    // Tests the centre of the pixel, (0.5, 0.5) for pixel (0, 0), rather than its top-left corner.
    return shape().contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QPainterPath pill = shape();
    painter.fillPath(pill, m_style.fill.resolve(appearance));
    // Qt clears isDown while a held press is dragged off the pill, so the darker shade goes too.
    if (const qreal overlay = overlayOpacity(isDown(), hovering()); overlay > 0) {
        const QColor primary = Theme::isDark(appearance) ? Theme::rgb(0xFFFFFF) : Theme::rgb(0x000000);
        painter.fillPath(pill, withOpacity(primary, overlay));
    }
    painter.setPen(m_style.text.resolve(appearance));
    painter.drawText(QRectF(rect()).adjusted(kPillInset, 0, -kPillInset, 0), Qt::AlignCenter, text());
}

HairlineDivider::HairlineDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void HairlineDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Multiplies with any alpha the hairline colour already has.
    painter.setOpacity(0.6);
    painter.fillRect(rect(), Theme::hairline().resolve(Theme::appearanceOf(this)));
}
