#include "Pads/PadPanel.h"

#include "Model/AppModel.h"
#include "Model/PadOps.h"
#include "Pads/PadView.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyDecor.h"
#include "UI/Theme.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

PadPanel::PadPanel(AppModel& model, const Pad& pad, const QRect& contentRect)
    : PadWindow(contentRect), m_padID(pad.uuid()), m_model(model)
{
    m_view = new PadView(m_model, m_padID, ui());
    setContent(m_view);
    setLevel(pad.isFloat() ? Level::floating : desktopLevel);
    setAccessibilityLabel(QStringLiteral("Pad: ") + pad.name());
    // The title follows a rename at once, not only at the next desk sync.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int) {
        if (auto* changed = dynamic_cast<Pad*>(object); changed && changed->uuid() == m_padID
            && accessibleName() != QStringLiteral("Pad: ") + changed->name())
            setAccessibilityLabel(QStringLiteral("Pad: ") + changed->name());
    });
    connect(m_view, &PadView::shapeChanged, this, &PadPanel::shapeChanged);
    connect(&ui(), &PanelUI::dropLabelChanged, this, [this] {
        updateShape();
        update();
    });
}

std::optional<QUuid> PadPanel::topSheetID() const
{
    AppModel& model = m_model;
    const Pad* pad = model.pad(m_padID);
    if (!pad)
        return std::nullopt;
    const QList<Sticky*> sheets = model.sheets(*pad);
    if (sheets.isEmpty())
        return std::nullopt;
    return sheets.first()->uuid();
}

std::optional<QUuid> PadPanel::objectID() const
{
    const Pad* pad = m_model.pad(m_padID);
    if (!pad || pad->spread() || pad->collapsed())
        return std::nullopt;
    return topSheetID();
}

std::optional<QRect> PadPanel::sheetFrame(const QUuid& sheetID) const
{
    AppModel& model = m_model;
    const Pad* pad = model.pad(m_padID);
    if (!pad)
        return std::nullopt;
    const QList<Sticky*> sheets = model.sheets(*pad);
    qsizetype index = -1;
    QList<QSizeF> sizes;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        sizes.append(sheets.at(i)->size());
        if (sheets.at(i)->uuid() == sheetID)
            index = i;
    }
    if (index < 0)
        return std::nullopt;
    DeskWindows* desk = DeskWindows::of(m_model);
    const PadGeometry geometry = desk ? desk->padGeometry(*pad) : PadLayout::layout(sizes, pad->spread(), pad->collapsed());
    if (index >= geometry.sheets.size())
        return std::nullopt;
    const QRectF sheet = geometry.sheets.at(index).rect;
    return sheet.translated(QPointF(contentFrame().topLeft())).toRect();
}

QRectF PadPanel::sheetOnScreen(const QRectF& content, const QRectF& sheet)
{
    return QRectF(content.left() + sheet.left(), content.top() + content.height() - (sheet.top() + sheet.height()),
        sheet.width(), sheet.height());
}

void PadPanel::flip()
{
    AppModel& model = m_model;
    Pad* pad = model.pad(m_padID);
    if (!pad)
        return;
    const QList<Sticky*> sheets = model.sheets(*pad);
    const std::optional<QUuid> top = topSheetID();
    if (sheets.size() < 2 || !top || AccessibilityOptions::shared().reduceMotion()) {
        model.padOps().cycleTopSheet(*pad);
        return;
    }
    ui().setFlippingSheet(*top);
    // The flipping sheet slides past the pad's edge: an opaque window, which has no margin of its
    // own, widens for the flip.
    if (isOpaque())
        setHeldMargin(inset);
    // Carried through even when the window closes meanwhile; the pad is looked up again.
    QTimer::singleShot(flipMs, Qt::PreciseTimer, &model,
        [model = QPointer<AppModel>(&model), padID = m_padID, ui = QPointer<PanelUI>(&ui())] {
            if (model) {
                if (Pad* found = model->pad(padID))
                    model->padOps().cycleTopSheet(*found);
            }
            if (ui)
                ui->setFlippingSheet(std::nullopt);
        });
    if (isOpaque()) {
        QTimer::singleShot(flipMs, Qt::PreciseTimer, this, [this] { setHeldMargin(0); });
    }
}

void PadPanel::peelTopSheet(const QUuid& sheetID, std::function<void()> completion)
{
    const QPointer<PanelUI> state(&ui());
    setExtraMargin(peelMargin, peelMs, [state, completion = std::move(completion)] {
        if (state)
            state->setPeelingSheet(std::nullopt);
        if (completion)
            completion();
    });
    // Next turn, so the sheet starts moving in the widened window.
    QTimer::singleShot(0, this, [state, sheetID] {
        if (state)
            state->setPeelingSheet(sheetID);
    });
}

QRectF PadPanel::tabInWindow() const
{
    if (!container())
        return {};
    return m_view->tabRect().translated(QPointF(container()->contentArea().topLeft()));
}

void PadPanel::shapeChanged()
{
    // Only a window cut to its paper follows every step of a motion; the rest only paints.
    if (isMasked())
        updateShape();
    update();
}

QRegion PadPanel::paperRegion() const
{
    // A pixel the paper only half covers would show black where nothing composites the window.
    constexpr double edgeInset = 1;
    if (!container())
        return FloatingPanel::paperRegion();
    const QPointF origin(container()->contentArea().topLeft());
    QPainterPath shape = m_view->shape(edgeInset).translated(origin);
    if (const std::optional<QString>& label = ui().dropLabel()) {
        const QRectF tab = tabInWindow();
        shape.addPath(Theme::continuousRoundedRect(tab.adjusted(-3, -3, 3, 3), 13));
        const QRectF box = StickyDecor::dropLabelRect(tab, *label);
        shape.addPath(Theme::continuousRoundedRect(box, box.height() / 2));
    }
    // One region per outline: a single polygon would join them with edges of its own.
    QRegion region;
    for (const QPolygonF& outline : shape.toSubpathPolygons())
        region += QRegion(outline.toPolygon(), Qt::WindingFill);
    return region;
}

void PadPanel::paintEvent(QPaintEvent*)
{
    // Around the tab while a sticky is dragged over the pad: the accent ring and the hint.
    const std::optional<QString>& label = ui().dropLabel();
    if (!label || !container() || !m_view->exists())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance look = Theme::appearanceOf(this);
    const QRectF tab = tabInWindow();
    const QRectF ring = tab.adjusted(-3, -3, 3, 3);
    // Cut to its paper, the window shows nothing between tab and ring: the ring fills it.
    if (isMasked())
        painter.fillPath(Theme::continuousRoundedRect(ring, 13), Theme::accent().resolve(look));
    painter.setPen(QPen(Theme::accent().resolve(look), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(ring.adjusted(1, 1, -1, -1), 12));
    StickyDecor::paintDropLabel(painter, tab, *label, look);
}

PadWindow* PadPanelFactory::createPadWindow(AppModel& model, const Pad& pad, const QRect& contentRect)
{
    return new PadPanel(model, pad, contentRect);
}
