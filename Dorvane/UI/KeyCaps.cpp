/*
 * Draws key caps, section captions and the bar over a column. The cap and the caption measure and
 * paint with the same font and text, so the size hint given to the layout matches what is drawn.
 * Colours are resolved from the theme inside each paint against the widget's own appearance, so
 * none is stored and a repaint picks up a change. The bar lays out the caller's widgets and turns
 * a left press on its bare background into a system window move.
 */
#include "KeyCaps.h"

#include "UI/Theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {
constexpr qreal kCapInset = 5;

// The half-point line along a column header's bottom edge, in the lower half of its one pixel.
class Hairline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Starts at 0.5 with a height of 0.5, which at a scale of 2 is exactly the lower of the
        // two device rows.
        painter.fillRect(QRectF(0, 0.5, width(), 0.5), Theme::hairline().resolve(Theme::appearanceOf(this)));
    }
};
constexpr qreal kCapMinimum = 18;
constexpr qreal kCapRadius = 5;
} // namespace

Kbd::Kbd(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont Kbd::font()
{
    // Built on the first call and shared by all caps, so the first call must come after the
    // application object exists.
    static const QFont font = [] {
        QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        monospaced.setPixelSize(11);
        monospaced.setWeight(QFont::Medium);
        return monospaced;
    }();
    return font;
}

QSize Kbd::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text 7 wide needs 7 + 2 × 5 = 17 and is lifted to 18, while text 30 wide gives 40.
    const qreal width = std::max(kCapMinimum, metrics.horizontalAdvance(m_text) + 2 * kCapInset);
    const qreal height = std::max(kCapMinimum, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void Kbd::paintEvent(QPaintEvent*)
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.fillPath(Theme::continuousRoundedRect(box, kCapRadius), Theme::controlFill().resolve(look));
    // The border is stroked inside the edge, so it does not change the cap's size.
    const qreal border = 0.5;
    painter.setPen(QPen(Theme::hairline().resolve(look), border));
    // A stroke is centred on its path, so moving the path in by 0.25 keeps the 0.5 line within the
    // box; the radius shrinks by the same 0.25, to 4.75, to stay parallel to the fill's corner.
    painter.drawPath(Theme::continuousRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                                                  kCapRadius - border / 2));
    painter.setFont(font());
    painter.setPen(Theme::textSecondary().resolve(look));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

SectionHeader::SectionHeader(const QString& text, bool uppercase, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_uppercase(uppercase)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString SectionHeader::shownText() const
{
    // QString::toUpper follows the default Unicode case mapping, not the user's locale.
    return m_uppercase ? m_text.toUpper() : m_text;
}

QFont SectionHeader::shownFont() const
{
    QFont font = Theme::sectionFont();
    // The spacing is part of the font, so the metrics in the size hint count it too.
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_uppercase ? 0.6 : 0.0);
    return font;
}

QSize SectionHeader::sizeHint() const
{
    const QFontMetricsF metrics(shownFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(shownText()))), int(std::ceil(metrics.height())));
}

QSize SectionHeader::minimumSizeHint() const
{
    // A zero width lets the column become narrower than its caption, which is then cut off rather
    // than widening the column.
    return QSize(0, sizeHint().height());
}

void SectionHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

ColumnHeader::ColumnHeader(bool divider, QWidget* parent)
    : QWidget(parent)
    , m_divider(divider)
    , m_content(new QHBoxLayout(this))
{
    m_content->setContentsMargins(16, 0, 16, 0);
    m_content->setSpacing(8);
    m_content->setAlignment(Qt::AlignVCenter);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_divider) {
        // A child widget rather than part of the bar's own paint, because children are painted
        // over their parent.
        m_hairline = new Hairline(this);
        // Also makes childAt skip the line, so a press on that bottom pixel still counts as
        // background and moves the window.
        m_hairline->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ColumnHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_hairline) {
        m_hairline->setGeometry(0, barHeight - 1, width(), 1);
        // Widgets the caller adds after construction stack above the line, so each resize brings
        // it back to the top.
        m_hairline->raise();
    }
}

void ColumnHeader::paintEvent(QPaintEvent*)
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().resolve(look));
}

void ColumnHeader::mousePressEvent(QMouseEvent* event)
{
    // Only the bar's own background moves the window; its content handles its own clicks.
    if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr) {
        // The handle is null until the top-level window has a native window; the press is accepted
        // either way.
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
