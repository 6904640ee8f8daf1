/*
 * Draws its strings straight onto the widget, without child labels, and lays them out afresh at
 * each paint from the current size, fonts and theme appearance; `set` only stores new strings and
 * schedules that paint.
 */
#include "Notes/EmptyState.h"

#include "UI/Icons.h"
#include "UI/Theme.h"

#include <QPainter>

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_title(title), m_description(description)
{
    // Painted text is invisible to assistive tools, so the title doubles as the widget's
    // accessible name; `set` keeps the two in step.
    setAccessibleName(title);
    setAutoFillBackground(false);
}

void EmptyState::set(const QString& symbol, const QString& title, const QString& description)
{
    if (symbol == m_symbol && title == m_title && description == m_description)
        return;
    m_symbol = symbol;
    m_title = title;
    m_description = description;
    setAccessibleName(title);
    update();
}

void EmptyState::paintEvent(QPaintEvent*)
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::surface().resolve(look));
    const QFont titleFont = Theme::systemFont(17, QFont::DemiBold);
    const QFont lineFont = Theme::systemFont(13);
    const int titleHeight = QFontMetrics(titleFont).height();
    // Includes the 6 pixel gap above the line; with no description it is 0, so the symbol and
    // title are centred by themselves.
    const int lineHeight = m_description.isEmpty() ? 0 : QFontMetrics(lineFont).height() + 6;
    const int symbolSize = 40;
    const int total = symbolSize + 12 + titleHeight + lineHeight;
    // With a title 22 high and a line of 16 + 6, the total is 96, and a widget 300 high starts the
    // symbol at 102.
    int y = (height() - total) / 2;
    Icons::paint(painter, QRectF((width() - symbolSize) / 2.0, y, symbolSize, symbolSize), m_symbol, 34,
        Theme::textTertiary().resolve(look));
    y += symbolSize + 12;
    painter.setFont(titleFont);
    painter.setPen(Theme::textSecondary().resolve(look));
    painter.drawText(QRect(8, y, width() - 16, titleHeight), Qt::AlignCenter, m_title);
    if (!m_description.isEmpty()) {
        painter.setFont(lineFont);
        painter.setPen(Theme::textTertiary().resolve(look));
        painter.drawText(QRect(8, y + titleHeight + 6, width() - 16, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
            m_description);
    }
}
