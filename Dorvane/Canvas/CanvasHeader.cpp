/*
 * Hand-painted flat buttons make up both a header row and a floating zoom strip. The header reads
 * its hidden count from the model whenever one of three model signals fires, while the selected
 * count is pushed in by a caller. In the strip, clicks and shortcuts take one path to the
 * triggered signal, and its percentage and accessible names change only when setZoom is called
 * with a different zoom.
 */
#include "Canvas/CanvasHeader.h"

#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/SymbolLabel.h"
#include "UI/TabularDigits.h"
#include "UI/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

#include <cmath>

namespace {

// A borderless button of the header or the zoom bar: a symbol or a line of text in one colour,
// with the hover fill behind it.
class CanvasChromeButton : public HoverButton {
public:
    // A symbol takes precedence: when it is not empty, the text affects neither the size nor the
    // painting. The minimum is then the exact size, while for a text button it is only the lower
    // bound of the width.
    CanvasChromeButton(const QString& symbol, const QString& text, const Theme::DynamicColor& color, QSize minimum,
        QWidget* parent)
        : HoverButton(parent)
        , m_symbol(symbol)
        , m_color(color)
        , m_minimum(minimum)
    {
        setText(text);
        setFont(Theme::systemFont(12));
        setCursor(Qt::PointingHandCursor);
        // Fixed in both directions, so a layout gives the button exactly its sizeHint and never
        // stretches it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        if (!m_symbol.isEmpty())
            return m_minimum;
        // Rounded up so that a fraction of a point is not cut off, plus 8 for room at the sides:
        // text 41.3 wide asks for 50, which outgrows a minimum of 40.
        const int textWidth = int(std::ceil(TabularDigits::width(font(), text()))) + 8;
        return QSize(std::max(m_minimum.width(), textWidth), m_minimum.height());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        const QRectF bounds(rect());
        // A button held down keeps its fill even when the pointer is not over it, as with a press
        // from the keyboard.
        if (hovering() || isDown())
            painter.fillPath(Theme::continuousRoundedRect(bounds, 6), Theme::hoverFill().resolve(appearance));
        // Resolved at each paint rather than stored, so a change of appearance needs only a
        // repaint.
        const QColor color = m_color.resolve(appearance);
        if (!m_symbol.isEmpty()) {
            Icons::paint(painter, bounds, m_symbol, 12, color);
            return;
        }
        painter.setFont(font());
        painter.setPen(color);
        TabularDigits::draw(painter, bounds, Qt::AlignCenter, text());
    }

private:
    QString m_symbol;
    Theme::DynamicColor m_color;
    QSize m_minimum;
};

// The zoom bar's 14-high rule between zoom in and zoom to fit.
class ZoomBarDivider : public QWidget {
public:
    explicit ZoomBarDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::hairline().resolve(Theme::appearanceOf(this)));
    }
};

} // namespace

CanvasHeader::CanvasHeader(AppModel& model, QWidget* parent)
    : ColumnHeader(true, parent)
    , m_model(model)
    , m_title(new SymbolLabel(QStringLiteral("rectangle.3.group"), QStringLiteral("Canvas"),
          Theme::systemFont(13, QFont::DemiBold), 1.0, this))
    , m_selected(new ThemedLabel(&Theme::textSecondary(), this))
    , m_showAll(new CanvasChromeButton({}, {}, Theme::accent(), QSize(0, 22), this))
{
    m_title->setInk(Theme::text());
    m_selected->setFont(Theme::systemFont(12));
    m_selected->setTextFormat(Qt::PlainText);
    m_selected->hide();
    content()->addWidget(m_title);
    // The stretch takes the spare width, keeping the title at the leading edge and the count and
    // button at the trailing one.
    content()->addStretch(1);
    content()->addWidget(m_selected);
    content()->addWidget(m_showAll);
    // Nothing is refreshed here: the new count comes back through the model signals connected
    // below.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] { m_model.canvasOps().showAllOnCanvas(); });
    // Hiding and showing cards changes the lists and moves the desk revision.
    connect(&m_model, &AppModel::notesChanged, this, &CanvasHeader::refreshHidden);
    connect(&m_model, &AppModel::stickiesChanged, this, &CanvasHeader::refreshHidden);
    connect(&m_model, &AppModel::deskRevisionChanged, this, &CanvasHeader::refreshHidden);
    // No signal has fired yet, so the first count is fetched by hand; otherwise the button would
    // appear without text.
    refreshHidden();
}

void CanvasHeader::setSelectedCount(qsizetype count)
{
    m_selected->setText(selectedText(count));
    m_selected->setVisible(count > 0);
}

QString CanvasHeader::selectedText(qsizetype count)
{
    return QStringLiteral("%1 selected").arg(count);
}

QString CanvasHeader::showAllText(qsizetype hidden)
{
    return QStringLiteral("%1 hidden \u00B7 Show All").arg(hidden);
}

void CanvasHeader::refreshHidden()
{
    const int hidden = m_model.canvasOps().hiddenOnCanvasCount();
    m_showAll->setText(showAllText(hidden));
    // The accessible name is set along with the text, so both state the same count.
    m_showAll->setAccessibleName(m_showAll->text());
    m_showAll->updateGeometry();
    m_showAll->setVisible(hidden > 0);
}

CanvasZoomBar::CanvasZoomBar(QWidget* parent)
    : GlassSurface(10, 0.6, parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    row->setAlignment(Qt::AlignVCenter);
    // The order here is the order on screen. An empty symbol makes actualSize the one text button,
    // whose text setZoom fills in.
    const struct {
        ZoomCommand command;
        const char* symbol;
        QSize size;
    } controls[] = {
        {ZoomCommand::zoomOut, "minus", QSize(26, 26)},
        {ZoomCommand::actualSize, "", QSize(40, 26)},
        {ZoomCommand::zoomIn, "plus", QSize(26, 26)},
        {ZoomCommand::zoomToFit, "arrow.up.left.and.arrow.down.right", QSize(26, 26)},
    };
    for (const auto& control : controls) {
        if (control.command == ZoomCommand::zoomToFit)
            row->addWidget(new ZoomBarDivider(this));
        auto* button = new CanvasChromeButton(QString::fromLatin1(control.symbol), {}, Theme::textSecondary(),
            control.size, this);
        button->setToolTip(CanvasZoom::toolTip(control.command));
        // The command's value is the index, so the values of ZoomCommand must stay within the
        // array's four places.
        m_buttons[int(control.command)] = button;
        row->addWidget(button);
        // Copied for the lambda, which outlives the loop and the local table that `control` refers
        // to.
        const ZoomCommand command = control.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { Q_EMIT triggered(command); });
        // The shortcut presses the button, wherever the focus is in the window.
        auto* shortcut = new QShortcut(QKeySequence(CanvasZoom::shortcut(command)), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Going through click() gives keyboard and mouse the same path, and a disabled button
        // ignores its shortcut too.
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // `m_zoom` is still empty and so differs from 1: this call gets past the early return and
    // gives the buttons their first text and names. It must come after the loop, since setZoom
    // uses all four buttons.
    setZoom(1);
}

void CanvasZoomBar::setZoom(double zoom)
{
    // Every pan moves the camera; only a new zoom changes what the bar says.
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    for (const ZoomCommand command :
        {ZoomCommand::zoomOut, ZoomCommand::actualSize, ZoomCommand::zoomIn, ZoomCommand::zoomToFit})
        m_buttons[int(command)]->setAccessibleName(CanvasZoom::accessibleName(command, zoom));
    m_buttons[int(ZoomCommand::actualSize)]->setText(QStringLiteral("%1%").arg(CanvasZoom::percent(zoom)));
    m_buttons[int(ZoomCommand::actualSize)]->updateGeometry();
}

QAbstractButton* CanvasZoomBar::button(ZoomCommand command) const
{
    return m_buttons[int(command)];
}
