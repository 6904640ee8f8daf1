/*
 * Builds and paints the pieces that settings panes are made of. A form is a scroll area whose
 * content column ends in a stretch; whatever is added goes in just before that stretch, so it
 * stacks from the top. A section keeps its rows in the layout of its box, and adding, removing and
 * reordering them all end in setRows, which refills that layout from a list. The box works out its
 * separators at each paint from the rows not hidden at that moment, so there are no separator
 * widgets to keep in step. Colours are resolved for the current appearance while painting.
 */
#include "Settings/SettingsForm.h"

#include "UI/Icons.h"
#include "UI/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab alone, so clicking a switch does not take the keyboard from a field being
    // edited.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// At 34 × 20 the track is 32 × 18 starting at (1, 1) and the knob is 14 across. Its left edge is
// at 1 + 2 = 3 while off and at 33 - 2 - 14 = 17 while on, which leaves a gap of 2 on the outer
// side in both states.
void SettingsSwitch::paintEvent(QPaintEvent*)
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays on the painter, so it dims everything drawn after it.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor off = Theme::isDark(look) ? Theme::rgb(0xFFFFFF, 0.16) : Theme::rgb(0x000000, 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::accent().resolve(look) : off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Theme::rgb(0x000000, 0.08), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        // The accent ring alone vanishes on the accent track of a switch that is on; a white ring
        // inside it shows the mark in both states.
        const QRectF bounds(rect());
        paintFocusMark(painter, bounds, bounds.height() / 2, look);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = bounds.adjusted(2.75, 2.75, -2.75, -2.75);
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
}

// The rounded box behind a section's rows, with a hairline between rows.
class SettingsSection::Box : public QWidget {
public:
    explicit Box(QWidget* parent) : QWidget(parent)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 2, 0, 2);
        m_layout->setSpacing(0);
    }
    QVBoxLayout* rows() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(Theme::hairline().resolve(look), 1));
        painter.setBrush(Theme::isDark(look) ? Theme::rgb(0x2A2A2D) : Theme::rgb(0xFFFFFF));
        painter.drawPath(Theme::continuousRoundedRect(box, 8));
        // Counts from the first row that is not hidden, not from index 0: with the top row hidden,
        // the next one still gets no line against the box's edge.
        bool first = true;
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget* row = m_layout->itemAt(i)->widget();
            // isHidden rather than !isVisible, because a row is also invisible while its window is
            // not shown yet.
            if (!row || row->isHidden())
                continue;
            if (!first && !row->property("attachedCaption").toBool()) {
                // The half pixel centres the one-pixel line on a pixel row. The line lies inside
                // the row's own area and the row paints over it, so a row with an opaque
                // background would cover it.
                const qreal y = row->geometry().top() + 0.5;
                painter.drawLine(QPointF(12, y), QPointF(width() - 12, y));
            }
            first = false;
        }
    }

private:
    QVBoxLayout* m_layout;
};

SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!header.isEmpty()) {
        auto* title = new ThemedLabel(header, Theme::systemFont(13, QFont::DemiBold), &Theme::text(), this);
        title->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(title);
    }
    m_box = new Box(this);
    layout->addWidget(m_box);
}

QFont SettingsSection::captionFont()
{
    return Theme::systemFont(11);
}

QLabel* SettingsSection::caption(const QString& text, QWidget* parent)
{
    return new ThemedLabel(text, captionFont(), &Theme::textSecondary(), parent);
}

QWidget* SettingsSection::makeRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setMinimumHeight(34);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 8, 4);
    layout->setSpacing(8);
    return row;
}

// The title takes the stretch and so pushes the control to the trailing edge. The row becomes the
// control's parent and deletes it with itself. A null control gives a row with only the title.
QWidget* SettingsSection::addRow(const QString& title, QWidget* control)
{
    auto* row = new QWidget(m_box);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(12);
    auto* label = new ThemedLabel(title, Theme::systemFont(13), &Theme::text(), row);
    label->setWordWrap(false);
    label->setObjectName(QStringLiteral("rowTitle"));
    layout->addWidget(label, 1);
    if (control) {
        control->setParent(row);
        // The title is a separate label, so the control needs it as its own accessible name; a
        // name set by the caller is replaced.
        control->setAccessibleName(title);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return addRow(row);
}

QWidget* SettingsSection::addRow(QWidget* row)
{
    // Raises a low minimum but leaves a higher one alone: a row from makeRow keeps its 34.
    row->setMinimumHeight(std::max(row->minimumHeight(), 32));
    setRows(rows() << row);
    return row;
}

ThemedLabel* SettingsSection::addCaption(const QString& text, const Theme::DynamicColor* color)
{
    auto* caption = new ThemedLabel(text, captionFont(), color, m_box);
    caption->setContentsMargins(12, 0, 12, 6);
    // Read by Box::paintEvent, which draws no line above a row that has this property.
    caption->setProperty("attachedCaption", true);
    setRows(rows() << caption);
    return caption;
}

// Afterwards the row has no parent, so the caller must add it elsewhere or delete it.
void SettingsSection::removeRow(QWidget* row)
{
    QList<QWidget*> kept = rows();
    kept.removeAll(row);
    setRows(kept);
}

// The box's layout is the one list of rows: a row deleted by its owner leaves it by itself.
QList<QWidget*> SettingsSection::rows() const
{
    QList<QWidget*> shown;
    for (int i = 0; i < m_box->rows()->count(); ++i) {
        if (QWidget* row = m_box->rows()->itemAt(i)->widget())
            shown << row;
    }
    return shown;
}

// Rows that stay keep their parent, so a field being typed in keeps the keyboard.
void SettingsSection::setRows(const QList<QWidget*>& rows)
{
    // The parameter hides the method of the same name, hence this->rows(). That call returns a
    // fresh list, so the loop is not disturbed when a detached row drops out of the layout.
    for (QWidget* row : this->rows()) {
        if (!rows.contains(row))
            row->setParent(nullptr);
    }
    // Deleting a layout item leaves its widget alive. Emptying the layout and filling it again is
    // what puts the rows in the new order.
    while (QLayoutItem* item = m_box->rows()->takeAt(0))
        delete item;
    for (QWidget* row : rows) {
        // Changing a widget's parent hides it, so a row coming in must be shown again, even one
        // its owner had hidden before. A row that stays is not touched, and a hidden one remains
        // hidden.
        const bool moved = row->parentWidget() != m_box;
        if (moved)
            row->setParent(m_box);
        m_box->rows()->addWidget(row);
        if (moved)
            row->show();
    }
    // With no rows left, the box would otherwise remain as an empty frame.
    m_box->setVisible(!rows.isEmpty());
    // The separators depend on which rows are neighbours, which can change without the box being
    // resized.
    m_box->update();
}

// The label is made at the first call and lands under the box because the layout holds only the
// title and the box until then. Later calls just replace its text.
void SettingsSection::setFooter(const QString& text)
{
    if (!m_footer) {
        m_footer = caption(text, this);
        m_footer->setContentsMargins(4, 0, 4, 0);
        layout()->addWidget(m_footer);
    }
    m_footer->setText(text);
}

SymbolButton::SymbolButton(const QString& symbol, const Theme::DynamicColor& ink, const QString& help,
                           std::function<void()> action, QWidget* parent)
    : HoverButton(parent), m_symbol(symbol), m_ink(ink)
{
    // Inside a constructor the virtual call reaches this class's own sizeHint, 24 × 24, even when
    // a subclass overrides it.
    setFixedSize(sizeHint());
    // The button has no text, so the help string serves as both tooltip and accessible name.
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::ArrowCursor);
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
    QColor ink = m_ink.resolve(appearance);
    if (isDown())
        ink = Theme::withAlpha(ink, 0.6);
    Icons::paint(painter, QRectF(rect()), m_symbol, 14, ink);
}

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width; with the horizontal bar off, a form scrolls only
    // vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("settingsFormContent"));
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(24, 14, 24, 12);
    m_layout->setSpacing(12);
    // Must stay the last item: the add methods insert at count() - 1, which is the index of this
    // stretch.
    m_layout->addStretch(1);
    setWidget(content);
    // Has to follow setWidget, which turns autoFillBackground on for the widget it is given.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

SettingsSection* SettingsForm::addSection(const QString& header)
{
    auto* section = new SettingsSection(header, widget());
    // With two sections and the stretch the count is 3, so the new section goes in at index 2 and
    // the stretch moves to 3.
    m_layout->insertWidget(m_layout->count() - 1, section);
    return section;
}

ThemedLabel* SettingsForm::addFootnote(const QString& text)
{
    auto* note = new ThemedLabel(text, SettingsSection::captionFont(), &Theme::textSecondary(), widget());
    note->setContentsMargins(4, 0, 4, 0);
    m_layout->insertWidget(m_layout->count() - 1, note);
    return note;
}

void SettingsForm::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    // The parameter hides QScrollArea::widget(), hence this->widget(). The content widget becomes
    // the parent and so the owner.
    widget->setParent(this->widget());
    m_layout->insertWidget(m_layout->count() - 1, widget, 0, alignment);
}

// The layout must not belong to a widget or another layout yet; the widgets in it become children
// of the content.
void SettingsForm::addLayout(QLayout* layout)
{
    m_layout->insertLayout(m_layout->count() - 1, layout);
}
