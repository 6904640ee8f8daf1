/*
 * Carries ink between a canvas and the note it belongs to. A stroke, erase or clearing arrives
 * through a callback, is handed to DrawingOperations, and shows as stored once refresh has read
 * the note again. Signals from the model and the undo stack lead to the same refresh. Mode and ink
 * take another path: they go into the shared InkToolStore, whose toolChanged signal passes them on
 * to the canvas and toolbar.
 */
#include "DrawingBlockView.h"

#include "EditorDoc.h"
#include "Model/AppModel.h"
#include "Model/DrawingOperations.h"
#include "Model/InkTool.h"
#include "Store/Note.h"
#include "Store/UndoManager.h"
#include "UI/GlassSurface.h"
#include "UI/InkCanvas.h"
#include "UI/InkToolbar.h"
#include "UI/RetireWidget.h"
#include "UI/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal drawingRadius = 12;
// The insets lie between the toolbar and the edge of its glass, the margin between the glass and
// the edge of the canvas.
constexpr int toolbarInsetX = 8;
constexpr int toolbarInsetY = 4;
constexpr int toolbarMargin = 6;

} // namespace

// The document is held by reference and must outlive the view. The canvas and the glass are
// children, so Qt deletes them with it.
DrawingBlockView::DrawingBlockView(EditorDoc& doc, const QUuid& blockID, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_blockID(blockID)
{
    m_canvas = new InkCanvas(this);
    m_canvas->onAdd = [this](const Stroke& stroke) { addStroke(stroke); };
    m_canvas->onReplace = [this](const QList<Stroke>& strokes) { replaceStrokes(strokes); };
    m_canvas->setModeHandler([this](InkTool::Mode mode) { InkToolStore::shared().setMode(mode, m_blockID); });
    m_glass = new GlassSurface(drawingRadius, 0.6, this);
    AppModel& model = doc.model();
    // Undo, redo and other writers change the stored drawings without telling the block.
    connect(&model, &AppModel::deskRevisionChanged, this, [this] { refresh(); });
    connect(&model, &AppModel::notesChanged, this, [this] { refresh(); });
    if (UndoManager* undo = model.undoManager())
        connect(undo, &UndoManager::stackChanged, this, [this] { refresh(); });
    // The store is shared between drawings, so a change made for another block's tool has to be
    // passed over.
    connect(&InkToolStore::shared(), &InkToolStore::toolChanged, this, [this](const QUuid& id) {
        if (id != m_blockID)
            return;
        const InkTool tool = InkToolStore::shared().tool(id);
        m_canvas->setTool(tool);
        m_canvas->setInk(tool.ink);
        if (m_toolbar) {
            m_toolbar->setInk(tool.ink);
            m_toolbar->refresh();
        }
    });
    // No toolbar exists yet, so this sets the paper of the canvas alone; buildToolbar then takes
    // it from there.
    followPaper();
    refresh(true);
}

void DrawingBlockView::setBlockID(const QUuid& blockID)
{
    if (blockID == m_blockID)
        return;
    m_blockID = blockID;
    // Drawings of one note share the same stored bytes, so an unforced refresh would see no change
    // and leave the former block's strokes on the canvas.
    refresh(true);
}

QString DrawingBlockView::accessibleLabel() const
{
    return QStringLiteral("Drawing, %1 strokes").arg(m_canvas->strokes().size());
}

void DrawingBlockView::refresh(bool force)
{
    Note* note = m_doc.note();
    if (!note)
        return;
    const std::optional<QByteArray> data = note->drawingsData();
    // A note without drawings gives nullopt, which is also what m_shownData starts as; m_shownOnce
    // tells "shown as empty" from "not shown yet".
    if (!force && m_shownOnce && data == m_shownData)
        return;
    m_shownOnce = true;
    m_shownData = data;
    // Read once: the note's drawings are decoded whole.
    const std::optional<UuidHash<QList<Stroke>>> drawings = note->readDrawings();
    m_unreadable = !drawings;
    const InkTool tool = InkToolStore::shared().tool(m_blockID);
    m_canvas->setTool(tool);
    m_canvas->setInk(tool.ink);
    m_canvas->setStrokes(drawings ? drawings->value(m_blockID) : QList<Stroke>());
    // Nothing drawn can be kept, so nothing can be drawn.
    m_canvas->setEnabled(!m_unreadable);
    // The label counts the canvas's strokes, so this must come after setStrokes.
    m_canvas->setAccessibleName(accessibleLabel());
    // Going from no strokes to one rebuilds the toolbar, since clearing becomes possible; going
    // from one to two keeps it.
    if (!m_toolbar || m_toolbarCanClear != !m_canvas->strokes().isEmpty())
        buildToolbar();
    update();
}

void DrawingBlockView::buildToolbar()
{
    // Clearing the drawing from the toolbar's own button changes what it offers.
    retireWidget(std::exchange(m_toolbar, nullptr));
    m_toolbarCanClear = !m_canvas->strokes().isEmpty();
    InkToolbar::Host host;
    const QUuid id = m_blockID;
    host.tool = [id] { return InkToolStore::shared().tool(id); };
    host.setTool = [id](const InkTool& tool) { InkToolStore::shared().setTool(tool, id); };
    host.setInk = [id](quint32 ink) {
        InkTool tool = InkToolStore::shared().tool(id);
        tool.ink = ink;
        InkToolStore::shared().setTool(tool, id);
    };
    host.tint = Theme::textSecondary();
    host.canClear = m_toolbarCanClear;
    host.remove = [this] { remove(); };
    host.clear = [this] { clear(); };
    m_toolbar = new InkToolbar(std::move(host), m_glass);
    // Up and Down pass a drawing by; Tab reaches its tools.
    for (InkButton* button : m_toolbar->findChildren<InkButton*>())
        button->setFocusPolicy(Qt::TabFocus);
    m_toolbar->setInk(InkToolStore::shared().tool(id).ink);
    m_toolbar->setPaper(m_canvas->paper());
    m_toolbar->show();
    place();
}

void DrawingBlockView::place()
{
    const QRect canvas(0, blockPadding, width(), canvasHeight);
    m_canvas->setGeometry(canvas);
    if (!m_toolbar)
        return;
    // At a width of 400, 372 is left for the bar. A bar that wants 300 gets a surface 316 wide at
    // x = 78, which ends at 394, 6 short of the edge. The outer max keeps a very narrow view from
    // giving a negative width.
    const int available = std::max(0, width() - 2 * toolbarMargin - 2 * toolbarInsetX);
    const int barWidth = std::min(available, m_toolbar->sizeHint().width());
    const QSize bar(barWidth, m_toolbar->sizeHint().height());
    const QSize surface(bar.width() + 2 * toolbarInsetX, bar.height() + 2 * toolbarInsetY);
    // QRect's right() and bottom() name the last pixel inside, hence the + 1.
    m_glass->setGeometry(canvas.right() + 1 - toolbarMargin - surface.width(),
        canvas.bottom() + 1 - toolbarMargin - surface.height(), surface.width(), surface.height());
    m_toolbar->setGeometry(toolbarInsetX, toolbarInsetY, bar.width(), bar.height());
    // The glass and the canvas are overlapping siblings; below the canvas, the toolbar would be
    // out of reach.
    m_glass->raise();
}

void DrawingBlockView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followPaper();
}

void DrawingBlockView::followPaper()
{
    m_canvas->setDarkPaper(Theme::isDark(Theme::appearanceOf(this)));
    if (m_toolbar)
        m_toolbar->setPaper(m_canvas->paper());
}

void DrawingBlockView::resizeEvent(QResizeEvent*)
{
    place();
    // The canvas is clipped to the rounded box.
    const QRectF box(0, 0, width(), canvasHeight);
    QPainterPath path = Theme::continuousRoundedRect(box, drawingRadius);
    // A mask is in the canvas's own coordinates, so its box starts at 0, while the one in
    // paintEvent starts at blockPadding.
    m_canvas->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void DrawingBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF box(0, blockPadding, width(), canvasHeight);
    painter.fillPath(Theme::continuousRoundedRect(box, drawingRadius), Theme::controlFill().resolve(appearance));
    if (m_unreadable) {
        painter.setPen(Theme::textSecondary().resolve(appearance));
        painter.setFont(Theme::systemFont(12));
        // The text gets y 16 to 136 of a box that ends at 184, which leaves the bottom strip to
        // the toolbar.
        painter.drawText(box.adjusted(16, 12, -16, -48), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QStringLiteral("This drawing can’t be read, so it can’t be changed."));
    }
}

void DrawingBlockView::addStroke(const Stroke& stroke)
{
    if (Note* note = m_doc.note())
        DrawingOperations::addStroke(m_doc.model(), *note, m_blockID, stroke);
    // Forced, so that the canvas goes back to the stored strokes even when the operation left the
    // bytes as they were.
    refresh(true);
}

void DrawingBlockView::replaceStrokes(const QList<Stroke>& strokes)
{
    if (Note* note = m_doc.note())
        DrawingOperations::replaceStrokes(m_doc.model(), *note, m_blockID, strokes);
    refresh(true);
}

void DrawingBlockView::clear()
{
    if (Note* note = m_doc.note())
        DrawingOperations::clearDrawing(m_doc.model(), *note, m_blockID);
    refresh(true);
}

void DrawingBlockView::remove()
{
    const std::optional<int> index = m_doc.blockIndex(m_blockID);
    if (!index)
        return;
    // Taken before the removal, during which the page may drop this view; nothing after
    // removeBlock touches a member.
    AppModel& model = m_doc.model();
    m_doc.removeBlock(QStringLiteral("Delete Block"), std::nullopt, std::nullopt, *index);
    // The toast's action can run much later, so it holds the model weakly and captures neither the
    // view nor the document.
    QPointer<AppModel> weak(&model);
    model.showToast(QStringLiteral("Drawing removed"), QStringLiteral("Undo"), [weak] {
        if (weak)
            weak->undo();
    });
}
