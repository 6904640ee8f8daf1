/*
 * Shows a pad as one floating window: a child widget fills it, paints the sheets and the name tab,
 * and carries the drag bar. Each paint looks the pad up by id in the shared model and asks the
 * desk for its layout, so no sheet or position is kept here. The drag bar's two callbacks tell the
 * desk when a drag begins and ends.
 */
#include "Desk/PadPlaceholder.h"

#include "Desk/DeskController.h"
#include "Model/AppModel.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/DragBar.h"
#include "UI/Theme.h"

#include <QPainter>

namespace {
constexpr double sheetRadius = 13;
} // namespace

class PadPlaceholder::Sheets : public QWidget {
public:
    explicit Sheets(PadPlaceholder& panel) : QWidget(&panel), m_panel(panel)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        m_tab = new DragBarView(this);
    }

    DragBarView* tab() const { return m_tab; }

protected:
    void resizeEvent(QResizeEvent*) override { m_tab->setGeometry(0, 0, width(), int(PadMetrics::tabHeight)); }

    void paintEvent(QPaintEvent*) override
    {
        AppModel& model = AppModel::shared();
        const Pad* pad = model.pad(m_panel.padID());
        DeskController* desk = m_panel.m_desk;
        // The pad may have left the model, and the desk is held by a QPointer that turns null when
        // it is destroyed; either way nothing is painted.
        if (!pad || !desk)
            return;
        const QList<Sticky*> sheets = model.sheets(*pad);
        const PadGeometry geometry = desk->padLayout(*pad);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance look = Theme::appearanceOf(this);
        // The deepest sheet first, so the top sheet is drawn last.
        for (qsizetype i = geometry.sheets.size() - 1; i >= 0; --i) {
            // Places and sheets come from separate calls. With 3 places and 2 sheets, i = 2 is
            // skipped and 1 and 0 are drawn.
            if (i >= sheets.size())
                continue;
            const QRectF rect = geometry.sheets.at(i).rect;
            const QPainterPath shape = Theme::continuousRoundedRect(rect, sheetRadius);
            painter.fillPath(shape, paperColor(sheets.at(i)->color()).resolve(look));
            painter.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
            // No brush is set yet, so this strokes the outline only; the tab's brush has to wait
            // until after the loop.
            painter.drawPath(shape);
            if (geometry.sheets.at(i).depth == 0) {
                painter.setFont(Theme::stickyTitleFont());
                painter.setPen(inkColor(sheets.at(i)->color()).resolve(look));
                const QRectF bar = rect.adjusted(12, 0, -12, 0);
                painter.drawText(QRectF(bar.x(), bar.y(), bar.width(), 26), Qt::AlignVCenter | Qt::AlignLeft,
                    model.displayTitle(*sheets.at(i)));
            }
        }
        const QRectF tab(0, 4, geometry.tabWidth, PadMetrics::tabHeight - 8);
        painter.setPen(QPen(Theme::hairline().resolve(look), 0.5));
        painter.setBrush(Theme::surface().resolve(look));
        painter.drawRoundedRect(tab, 8, 8);
        painter.setPen(Theme::text().resolve(look));
        painter.setFont(Theme::stickyTitleFont());
        painter.drawText(tab.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, pad->name());
    }

private:
    PadPlaceholder& m_panel;
    DragBarView* m_tab = nullptr;
};

PadPlaceholder::PadPlaceholder(const Pad& pad, DeskController& desk, const QRect& contentRect)
    : FloatingPanel(contentRect), m_padID(pad.uuid()), m_desk(&desk)
{
    auto* sheets = new Sheets(*this);
    setContent(sheets);
    const QUuid id = m_padID;
    DragBar tab;
    tab.onBegin = [this, id] {
        if (m_desk) {
            m_desk->setDragging(id);
            m_desk->model().bringToFront(id);
        }
    };
    tab.onEnd = [this, id](QPointF, bool moved) {
        if (!m_desk)
            return;
        // Cleared even when nothing moved, since onBegin marked the pad as dragged; padMoved
        // follows only after a real move.
        m_desk->setDragging(std::nullopt);
        if (moved)
            m_desk->padMoved(id);
    };
    tab.apply(*sheets->tab());
    setLevel(pad.isFloat() ? Level::floating : desktopLevel);
    setAccessibilityLabel(QStringLiteral("Pad: ") + pad.name());
}

std::optional<QUuid> PadPlaceholder::objectID() const
{
    AppModel& model = AppModel::shared();
    const Pad* pad = model.pad(m_padID);
    if (!pad)
        return std::nullopt;
    const QList<Sticky*> sheets = model.sheets(*pad);
    // first() needs a list that isn't empty, so a pad without sheets names no object.
    if (sheets.isEmpty())
        return std::nullopt;
    return sheets.first()->uuid();
}
