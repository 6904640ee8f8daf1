/*
 * Stacks an optional title, a rounded group of rows and an optional footer into one form section,
 * and draws small buttons that are only a symbol. The row list is the single source of the group's
 * layout: addRow and removeRow build a changed list and hand it to setRows, which lays the group
 * out again from it. A row taken out is left without a parent, so its caller has to keep it or
 * delete it.
 */
#include "Settings/FormSection.h"

#include "UI/Icons.h"
#include "UI/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal groupRadius = 8;
constexpr int rowHeight = 34;

// The rounded group behind the rows: the base colour with a hairline edge.
class RowGroup : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the 1 pixel edge inside the widget: at a width of 100
        // the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        const QPainterPath path = Theme::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), groupRadius);
        painter.fillPath(path, palette().color(QPalette::Base));
        painter.setPen(QPen(Theme::hairline().resolve(Theme::appearanceOf(this)), 1));
        painter.drawPath(path);
    }
};

} // namespace

FormSection::FormSection(const QString& header, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = new ThemedLabel(header, Theme::systemFont(13, QFont::DemiBold), &Theme::text(), this);
        title->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(title);
    }
    m_group = new RowGroup(this);
    m_groupLayout = new QVBoxLayout(m_group);
    m_groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupLayout->setSpacing(0);
    layout->addWidget(m_group);
}

QWidget* FormSection::makeRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setMinimumHeight(rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 8, 4);
    layout->setSpacing(8);
    return row;
}

void FormSection::addRow(QWidget* row)
{
    setRows(m_rows + QList<QWidget*>{row});
}

void FormSection::removeRow(QWidget* row)
{
    QList<QWidget*> rows = m_rows;
    rows.removeAll(row);
    setRows(rows);
}

// Dividers go between rows only and are made afresh; rows that stay keep their parent, so a field
// being typed in keeps the keyboard.
void FormSection::setRows(const QList<QWidget*>& rows)
{
    for (QWidget* row : std::as_const(m_rows)) {
        if (!rows.contains(row))
            row->setParent(nullptr);
    }
    m_rows = rows;
    // Deleting a layout item leaves its widget alone, so the rows survive while the layout is
    // emptied.
    while (QLayoutItem* item = m_groupLayout->takeAt(0))
        delete item;
    qDeleteAll(m_dividers);
    m_dividers.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        QWidget* row = m_rows.at(i);
        if (i > 0) {
            auto* divider = new HairlineDivider(m_group);
            m_dividers.append(divider);
            m_groupLayout->addWidget(divider);
        }
        if (row->parentWidget() != m_group)
            row->setParent(m_group);
        m_groupLayout->addWidget(row);
        // Qt hides a widget when its parent changes, so a new row has to be shown here; a listed
        // row that its caller had hidden comes back too.
        if (row->isHidden())
            row->show();
    }
    m_group->setVisible(!m_rows.isEmpty());
}

void FormSection::setFooter(const QString& text)
{
    // The label is made on the first call and lands below the group; later calls only change its
    // text.
    if (!m_footer) {
        m_footer = caption(text, this);
        m_footer->setContentsMargins(4, 0, 4, 0);
        layout()->addWidget(m_footer);
    }
    m_footer->setText(text);
}

QLabel* FormSection::caption(const QString& text, QWidget* parent)
{
    return new ThemedLabel(text, Theme::systemFont(11), &Theme::textSecondary(), parent);
}

SymbolButton::SymbolButton(const QString& symbol, const Theme::DynamicColor& ink, const QString& help,
                           std::function<void()> action, QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_ink(ink)
{
    setFixedSize(sizeHint());
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::ArrowCursor);
    // An empty action is allowed and makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    if (hovering())
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), 6), Theme::hoverFill().resolve(appearance));
    // The ink is resolved at each paint, so it follows the current appearance; a held button draws
    // it at 0.6 alpha.
    QColor ink = m_ink.resolve(appearance);
    if (isDown())
        ink = Theme::withAlpha(ink, 0.6);
    Icons::paint(painter, QRectF(rect()), m_symbol, 14, ink);
}
