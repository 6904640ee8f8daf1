/*
 * Lays out and paints one to-do line: check, wrapping text, optional count and trailing widgets.
 * All geometry comes from place(), which heightForWidth() runs as a dry run and the setters and
 * resizeEvent() run to move the children. A change that affects size calls updateGeometry() for
 * the parent layout and then place() for the children. Colours are derived from the paper colour
 * in applyColours().
 */
#include "UI/TodoRow.h"

#include "UI/InkCheck.h"
#include "UI/RowTextField.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {

constexpr qreal ruleWidth = 1.5;
constexpr qreal ruleOpacity = 0.18;
constexpr qreal progressOpacity = 0.6;
constexpr qreal doneOpacity = 0.5;

} // namespace

TodoRow::TodoRow(PaperColor color, QWidget* parent)
    : QWidget(parent), m_color(color), m_check(new InkCheck(color, this)), m_field(new RowTextField(this)),
      m_progress(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text would get no
    // extra lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_field->setFont(Theme::stickyFont());
    m_progress->setFont(Theme::systemFont(10.5, QFont::DemiBold));
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->hide();
    m_check->setAccessibleName(checkLabel(false, QString()));
    applyColours();
}

QString TodoRow::checkLabel(bool done, const QString& text)
{
    return (done ? QStringLiteral("Mark not done: ") : QStringLiteral("Mark done: ")) + text;
}

std::optional<qreal> TodoRow::ruleX(int indent)
{
    if (indent < 1)
        return std::nullopt;
    // Puts the rule 11 pixels left of where the row's own content starts in place().
    return leadingSlack + indent * indentStep - 11.0;
}

void TodoRow::setIndent(int indent)
{
    if (indent == m_indent)
        return;
    m_indent = indent;
    updateGeometry();
    // Placed at once, because a row whose size stays the same gets no resize event.
    place(width(), true);
    update();
}

void TodoRow::setDone(bool done)
{
    // Runs before the early return, so a check that shows something other than m_done is brought
    // back in line.
    m_check->setOn(done);
    if (done == m_done)
        return;
    m_done = done;
    m_field->setDone(done);
    applyColours();
}

void TodoRow::setProgress(const std::optional<QString>& text)
{
    // isHidden() is used because isVisible() is also false while the window is not shown. Both old
    // values must be read before the text changes.
    const bool was = !m_progress->isHidden();
    const int wide = m_progress->sizeHint().width();
    if (text && m_progress->text() != *text)
        m_progress->setText(*text);
    m_progress->setVisible(text.has_value());
    // Only a count that comes, goes or changes its width moves the text.
    if (was != text.has_value() || (text && m_progress->sizeHint().width() != wide)) {
        updateGeometry();
        place(width(), true);
    }
}

void TodoRow::setColor(PaperColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    m_check->setColor(color);
    applyColours();
    update();
}

void TodoRow::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    m_trailing << widget;
    // Setting a parent hides a widget, and place() skips hidden ones.
    widget->show();
    updateGeometry();
    place(width(), true);
}

void TodoRow::applyColours()
{
    const QColor ink = inkColor(m_color).resolve(Theme::appearanceOf(this));
    // Only the text fades when done; the count keeps its own opacity.
    m_field->setInk(ink, m_done ? doneOpacity : 1.0);
    QPalette palette = m_progress->palette();
    palette.setColor(QPalette::WindowText, Theme::withAlpha(ink, progressOpacity));
    m_progress->setPalette(palette);
}

// Works from the right edge inward and gives the text what is left. Returns the row's height for
// `width`; the children move only when `apply` is set.
int TodoRow::place(int width, bool apply) const
{
    const int x0 = leadingSlack + m_indent * indentStep;
    const int baseline = verticalPadding + m_field->firstBaseline();
    const int lineMiddle = verticalPadding + m_field->fontMetrics().height() / 2;
    int right = width;
    // Trailing widgets from the right edge inward, then the count.
    QList<QRect> trailing;
    for (qsizetype i = m_trailing.size() - 1; i >= 0; --i) {
        QWidget* widget = m_trailing[i];
        if (widget->isHidden())
            continue;
        const QSize size = widget->sizeHint();
        right -= size.width();
        // Centred on the first line, so the widget stays there when the text wraps. Prepending
        // keeps the rectangles in the order of m_trailing without the hidden widgets, which the
        // loop with `k` below relies on.
        trailing.prepend(QRect(right, lineMiddle - size.height() / 2, size.width(), size.height()));
        right -= spacing;
    }
    QRect progress;
    if (!m_progress->isHidden()) {
        const QSize size = m_progress->sizeHint();
        right -= size.width();
        // Lines the count's baseline up with the first line of the text, although their fonts
        // differ in size.
        progress = QRect(right, baseline - m_progress->fontMetrics().ascent(), size.width(), size.height());
        right -= spacing;
    }
    const int fieldX = x0 + int(InkCheck::diameter) + spacing;
    // With 10 pixels left the field still gets 20, the same floor minimumSizeHint() counts on.
    const int fieldWidth = std::max(20, right - fieldX);
    const int fieldHeight = const_cast<RowTextField*>(m_field)->heightFor(fieldWidth);
    if (apply) {
        const QPointF centre(x0 + InkCheck::diameter / 2, baseline - 4.0);
        m_check->move(int(std::lround(centre.x() - InkCheck::centre().x())),
                      int(std::lround(centre.y() - InkCheck::centre().y())));
        m_field->setGeometry(fieldX, verticalPadding, fieldWidth, fieldHeight);
        if (!m_progress->isHidden())
            m_progress->setGeometry(progress);
        int k = 0;
        for (QWidget* widget : m_trailing) {
            if (!widget->isHidden())
                widget->setGeometry(trailing[k++]);
        }
    }
    return verticalPadding + fieldHeight + verticalPadding;
}

int TodoRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize TodoRow::sizeHint() const
{
    // Before the row has a width, 200 stands in so that a height can be worked out.
    const int w = width() > 0 ? width() : 200;
    return {w, heightForWidth(w)};
}

QSize TodoRow::minimumSizeHint() const
{
    return {leadingSlack + m_indent * indentStep + int(InkCheck::diameter) + spacing + 20,
            2 * verticalPadding + m_field->fontMetrics().height()};
}

void TodoRow::resizeEvent(QResizeEvent* event)
{
    // A layout that sized the row for another width (before its window was first laid out) asks
    // again: the text wraps onto the lines it needs at this width. The row's size hint is its
    // width, too: a hint kept from another width (a row made without a parent is 640 wide) would
    // have the list ask every row's height at that width, laying a long text out there.
    const bool newHeight = place(width(), true) != height();
    if (newHeight || event->oldSize().width() != width())
        updateGeometry();
}

bool TodoRow::event(QEvent* event)
{
    // The text wrapped onto another line: the row grows with it.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place(width(), true);
    }
    return QWidget::event(event);
}

void TodoRow::paintEvent(QPaintEvent*)
{
    const std::optional<qreal> x = ruleX(m_indent);
    if (!x)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = inkColor(m_color).resolve(Theme::appearanceOf(this));
    // The ink is resolved on each paint, so the rule needs no update in applyColours().
    painter.fillRect(QRectF(*x, 0, ruleWidth, height()), Theme::withAlpha(ink, ruleOpacity));
}

void TodoRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The new colours go to the children and not to the row's own palette, so this needs no guard
    // against re-entry.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}
