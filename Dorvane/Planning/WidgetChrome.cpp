/*
 * Provides the card that frames a widget's content, and the header, wrapping text and button
 * placed inside it. The card has a fixed width and a height that follows its content: when a text
 * changes it calls updateGeometry(), the layout request reaches WidgetChrome::event(), and
 * measure() passes the new height to the fit callback. The parts paint themselves and resolve
 * their colours while painting, so the current appearance is picked up on each repaint. Size hints
 * and painting share the same helpers and must stay in step.
 */
#include "Planning/WidgetChrome.h"

#include "UI/AccessibilityOptions.h"
#include "UI/FloatingPanel.h"
#include "UI/GlassSurface.h"
#include "UI/Icons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An 11-point header gives a symbol box of ceil(14.3) = 15, so with the gap of 5 the title starts
// at 20. The gap is shared with WidgetButton.
constexpr qreal headerSize = 11;
constexpr qreal headerSpacing = 0.55;
constexpr qreal symbolGap = 5;

} // namespace

// Adding the content to the layout makes it a child of the card. Either callback may be empty: fit
// receives the card's height whenever it changes, and moved is called after a drag that really
// moved the card.
WidgetChrome::WidgetChrome(QWidget* content, std::function<void(int)> fit, std::function<void()> moved,
                           QWidget* parent)
    : DragBarView(parent), m_content(content), m_fit(std::move(fit)), m_moved(std::move(moved))
{
    // The card reads as content; the closed hand shows only while it is dragged.
    setCursor(Qt::ArrowCursor);
    setFont(Theme::bodyFont());
    setFixedWidth(cardWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    m_layout->setSpacing(0);
    // Aligned to the top, so content in a card that is briefly too tall keeps its own height and
    // is not stretched.
    m_layout->addWidget(content, 0, Qt::AlignTop);
    movesWindow = true;
    // The look is chosen in paintEvent(), so a repaint is enough to apply a changed option.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
    onEnd = [this](QPointF, bool wasMoved) {
        if (wasMoved && m_moved)
            m_moved();
    };
}

int WidgetChrome::naturalHeight() const
{
    // Wrapped text has no fixed height, so the layout is asked for its height at the card's width.
    // The total includes the margins, so the full card width is passed, not the width between the
    // paddings.
    if (m_layout->hasHeightForWidth())
        return m_layout->totalHeightForWidth(cardWidth);
    return m_layout->totalSizeHint().height();
}

QSize WidgetChrome::sizeHint() const
{
    return QSize(cardWidth, naturalHeight());
}

void WidgetChrome::measure()
{
    const int height = naturalHeight();
    // Many layout requests leave the height as it was, and those are not reported.
    if (height == m_reported)
        return;
    // Stored before the callback runs. If the callback resizes the window and that leads back
    // here, the height matches and the recursion ends.
    m_reported = height;
    if (m_fit)
        m_fit(height);
}

bool WidgetChrome::event(QEvent* event)
{
    // The base class goes first and its result is returned unchanged; measuring is a side effect
    // and does not consume the event.
    const bool handled = DragBarView::event(event);
    // Events sent while the constructor still builds the card wait for its first showing.
    if (!m_layout)
        return handled;
    // These events can change the natural height: the content's hints changed, the card is first
    // shown, or the font was replaced.
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::FontChange:
        measure();
        break;
    default:
        break;
    }
    return handled;
}

void WidgetChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AccessibilityOptions& options = AccessibilityOptions::shared();
    GlassSurface::Look look = GlassSurface::look(options.increaseContrast(), options.reduceTransparency());
    // A window cut to the card shows nothing behind it to see through.
    const auto* panel = qobject_cast<const FloatingPanel*>(window());
    // Only the glass look is swapped for the opaque one; a look already chosen by the
    // accessibility options is kept. In a window that is not a FloatingPanel the pointer is null
    // and the look stands.
    if (panel && panel->isMasked() && look == GlassSurface::Look::glass)
        look = GlassSurface::Look::opaque;
    GlassSurface::paint(painter, QRectF(rect()), radius, scrim, Theme::appearanceOf(this), look);
}

WidgetHeader::WidgetHeader(const QString& symbol, const Theme::DynamicColor& tint, const QString& title,
                           QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_tint(tint), m_title(title), m_font(Theme::systemFont(headerSize, QFont::DemiBold))
{
    // Set on the stored font, so measuring and drawing both count the extra space between letters.
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, headerSpacing);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString WidgetHeader::shownTitle() const
{
    // Capitals are for display only. title() and the accessible name keep the text as it was
    // given.
    return m_title.toUpper();
}

void WidgetHeader::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    // The new title may need another width, so the layout is told; the repaint is asked for as
    // well, because the size may turn out the same.
    updateGeometry();
    update();
}

QSize WidgetHeader::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    const qreal symbol = std::ceil(headerSize * 1.3);
    // Measures the capitals, which are what is drawn; the original letters would usually come out
    // narrower.
    return QSize(int(std::ceil(symbol + symbolGap + metrics.horizontalAdvance(shownTitle()))),
                 int(std::ceil(std::max(symbol, metrics.height()))));
}

void WidgetHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const qreal symbol = std::ceil(headerSize * 1.3);
    Icons::paint(painter, QRectF(0, (height() - symbol) / 2, symbol, symbol), m_symbol, headerSize,
                 m_tint.resolve(appearance));
    painter.setFont(m_font);
    painter.setPen(Theme::textSecondary().resolve(appearance));
    // The title gets what is left beside the symbol: in a header 200 wide it has 180, and a longer
    // title ends in an ellipsis.
    const QRectF box(symbol + symbolGap, 0, width() - symbol - symbolGap, height());
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetricsF(m_font).elidedText(shownTitle(), Qt::ElideRight, box.width()));
}

// The limit is raised to at least 1, because lines() looks for the line at index maxLines - 1, and
// with 0 it would never find it and the text would be unlimited.
WidgetText::WidgetText(const QString& text, const QFont& font, const Theme::DynamicColor& color, int maxLines,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_maxLines(std::max(1, maxLines))
{
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not call heightForWidth(), and wrapped lines would get no
    // room of their own.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WidgetText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void WidgetText::setColor(const Theme::DynamicColor& color)
{
    m_color = color;
    update();
}

void WidgetText::setStruck(bool struck)
{
    if (struck == m_font.strikeOut())
        return;
    m_font.setStrikeOut(struck);
    // A strike-out line does not alter the width of the letters, so no new layout is needed.
    update();
}

// Wraps the text to the width and returns the strings to draw. heightForWidth() and paintEvent()
// both use it, so the height reserved matches the lines painted. With a limit of 2 and text that
// wraps to 5 lines, the first comes out whole; the second starts where the layout put it, takes
// all the remaining text and is cut with an ellipsis.
QStringList WidgetText::lines(int width) const
{
    QString text = m_text;
    // QTextLayout breaks at a line separator but not at a newline. One character replaces one
    // character, so the line positions below still fit the text.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less, possible before the first layout, is treated as 1.
        line.setLineWidth(std::max(1, width));
        if (out.size() == m_maxLines - 1) {
            // The last line allowed takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
            const QString cut = QFontMetricsF(m_font).elidedText(rest, Qt::ElideRight, std::max(1, width));
            out << cut;
            break;
        }
        // Removes the separator and the space left at the wrap, neither of which should be drawn.
        out << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return out;
}

int WidgetText::heightForWidth(int width) const
{
    // An empty text still keeps the height of one line.
    const int count = std::max<qsizetype>(1, lines(width).size());
    // Rounded up so the last line is not clipped: 3 lines at 16.5 give 49.5, which becomes 50.
    return int(std::ceil(count * QFontMetricsF(m_font).lineSpacing()));
}

QSize WidgetText::sizeHint() const
{
    const int width = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text)));
    // The height is worked out for the space between the card's side paddings, where a text
    // normally sits.
    return QSize(std::min(width, WidgetChrome::cardWidth), heightForWidth(WidgetChrome::cardWidth - 2 * WidgetChrome::paddingX));
}

QSize WidgetText::minimumSizeHint() const
{
    // A minimum width of 0 lets long text wrap or be cut instead of forcing its container wider.
    return QSize(0, int(std::ceil(QFontMetricsF(m_font).lineSpacing())));
}

void WidgetText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_color.resolve(Theme::appearanceOf(this)));
    const QFontMetricsF metrics(m_font);
    qreal y = 0;
    for (const QString& line : lines(width())) {
        // drawText() at a point places the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

WidgetButton::WidgetButton(const QString& symbol, const QString& title, Look look, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_look(std::move(look))
{
    setText(title);
    setAccessibleName(title);
    setFont(m_look.font);
    setCursor(Qt::ArrowCursor);
    // Clicking the button leaves the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

qreal WidgetButton::contentWidth() const
{
    // A symbol size of 12 takes ceil(15.6) = 16 plus the gap of 5, so 21 before the text; without
    // a symbol there is no gap either.
    const qreal symbol = m_symbol.isEmpty() ? 0 : std::ceil(m_look.symbolSize * 1.3) + symbolGap;
    return symbol + QFontMetricsF(m_look.font).horizontalAdvance(text());
}

QSize WidgetButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.font);
    // A height of 0 means the button is as tall as its text or its symbol, whichever is larger.
    const qreal height = m_look.height > 0 ? m_look.height : std::max(metrics.height(), std::ceil(m_look.symbolSize * 1.3));
    return QSize(int(std::ceil(2 * m_look.padding + contentWidth())), int(std::ceil(height)));
}

QSize WidgetButton::minimumSizeHint() const
{
    constexpr qreal leastPadding = 3;
    // In a tight row the padding may shrink to 3 a side, but the symbol and words keep their full
    // width. A look with less padding than that keeps its own.
    return QSize(int(std::ceil(2 * std::min(m_look.padding, leastPadding) + contentWidth())), sizeHint().height());
}

void WidgetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF box(rect());
    if (m_look.fill)
        painter.fillPath(Theme::continuousRoundedRect(box, m_look.radius), m_look.fill->resolve(appearance));
    QColor color = m_look.color.resolve(appearance);
    // While pressed, the symbol and words fade to 60% of their own opacity; the fill stays as it
    // is.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    // Centred, so a button squeezed below its padding loses it evenly on both sides.
    qreal x = std::max(0.0, (box.width() - contentWidth()) / 2);
    const qreal size = m_look.symbolSize;
    if (!m_symbol.isEmpty()) {
        const qreal symbol = std::ceil(size * 1.3);
        Icons::paint(painter, QRectF(x, (box.height() - symbol) / 2, symbol, symbol), m_symbol, size, color);
        // Moves past the symbol by the same amount contentWidth() counted, which keeps the pair
        // centred.
        x += symbol + symbolGap;
    }
    painter.setFont(m_look.font);
    painter.setPen(color);
    painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     text());
}
