/*
 * Turns mouse and tablet input into ink strokes and erasures and paints the sketch. Both input
 * paths meet in dragChanged, dragEnded and hoverChanged, which feed m_gestures; a finished drag
 * leaves through onAdd or onReplace, and setStrokes brings in the list to show. Finished strokes
 * live in the pixmap m_cache, which committed() patches by comparing the shown list with
 * m_cachedFrom, while the stroke in progress is drawn over it at each paint. m_keys is started by
 * hovering once a mode handler is set, and stopped when the pointer leaves or the canvas hides.
 */
#include "UI/InkCanvas.h"

#include "Model/InkRenderer.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const Theme::DynamicColor& eraserBorder()
{
    static const Theme::DynamicColor grey(Theme::rgb(0x6E6E73), Theme::rgb(0xA1A1A6), Theme::rgb(0x3A3A3C),
                                          Theme::rgb(0xD1D1D6));
    return grey;
}

} // namespace

InkCanvas::InkCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Tablet and mouse tracking deliver moves with nothing pressed, which the eraser ring needs to
    // follow a hovering pointer.
    setAttribute(Qt::WA_TabletTracking);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::CrossCursor);
}

InkCanvas::~InkCanvas()
{
    // The destructor body runs before the members go, so the keys stop while m_setMode still
    // exists.
    m_keys.stop();
}

void InkCanvas::setDarkPaper(bool dark)
{
    const InkRenderer::Paper paper = dark ? InkRenderer::Paper::dark : InkRenderer::Paper::light;
    if (paper == m_paper)
        return;
    m_paper = paper;
    // The picture must be dropped by hand: committed() compares size, pixel ratio and strokes, and
    // would not notice that the paper changed.
    m_cacheValid = false;
    update();
}

void InkCanvas::setStrokes(const QList<Stroke>& strokes)
{
    // Cheap, as QList shares its data. The cache is left alone here; committed() finds the
    // difference at the next paint and patches only that where it can.
    m_strokes = strokes;
    update();
}

void InkCanvas::setInk(quint32 ink)
{
    m_ink = ink;
}

void InkCanvas::setTool(const InkTool& tool)
{
    if (tool == m_tool)
        return;
    const bool ringChanges = (tool.mode == InkTool::Mode::eraser) != (m_tool.mode == InkTool::Mode::eraser)
        || tool.size != m_tool.size;
    m_tool = tool;
    if (ringChanges)
        update();
}

void InkCanvas::setModeHandler(InkKeys::SetMode setMode)
{
    // A new handler reaches m_keys at the next hover, in hoverChanged; an empty one stops the keys
    // at once.
    m_setMode = std::move(setMode);
    if (!m_setMode)
        m_keys.stop();
}

const QPixmap& InkCanvas::committed()
{
    const QList<Stroke>& shown = m_gestures.shown(m_strokes);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_cacheValid && m_cache.size() == pixels && qFuzzyCompare(m_cache.devicePixelRatio(), ratio)) {
        // A check of the shared data block, not of the strokes. m_cachedFrom holds on to its
        // block, so a write to another list sharing it detaches that list first, and the same
        // block means the same strokes. Equal strokes in a separate block cost one walk in
        // updatePicture, which then draws nothing.
        if (!shown.isSharedWith(m_cachedFrom))
            updatePicture(shown);
        return m_cache;
    }
    m_cachedFrom = shown;
    m_cacheValid = true;
    if (pixels.isEmpty()) {
        m_cache = QPixmap();
        return m_cache;
    }
    if (m_cache.size() != pixels)
        m_cache = QPixmap(pixels);
    // Set before the painter opens, so strokes are drawn in widget coordinates: a 100 × 50 canvas
    // at ratio 1.5 has a 150 × 75 pixmap.
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::transparent);
    QPainter painter(&m_cache);
    InkRenderer::drawStrokes(painter, shown, m_paper);
    return m_cache;
}

// Brings m_cache from m_cachedFrom to `shown`. The picture must already match the canvas in size,
// pixel ratio and paper. Going from A B C D to A C D E, the walk meets B against C, finds C one
// step on and files B as removed; C and D match, and E is left over as appended.
void InkCanvas::updatePicture(const QList<Stroke>& shown)
{
    // Strokes an erase or an undo left alone keep their order: walk both lists side by side and
    // collect the strokes that went and the ones that came.
    const QList<Stroke>& old = m_cachedFrom;
    QList<Stroke> removed;
    QList<Stroke> added;
    constexpr qsizetype lookAhead = 256;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() && j < shown.size()) {
        if (old.at(i) == shown.at(j)) {
            ++i;
            ++j;
            continue;
        }
        // Looks for the shown stroke further along the old list. If found, the strokes before it
        // went; if not, the shown stroke came. The limit bounds the cost of each mismatch, and a
        // match beyond it only files the stroke as both removed and added, which redraws more than
        // needed.
        qsizetype skip = 1;
        while (skip < lookAhead && i + skip < old.size() && !(old.at(i + skip) == shown.at(j)))
            ++skip;
        if (skip < lookAhead && i + skip < old.size()) {
            removed << old.mid(i, skip);
            i += skip;
        } else {
            added << shown.at(j);
            ++j;
        }
    }
    removed << old.mid(i);
    const bool onTop = i >= old.size() && removed.isEmpty();
    const QList<Stroke> appended = shown.mid(j);
    // `old` refers to m_cachedFrom, so this assignment has to follow its last use.
    m_cachedFrom = shown;
    QPainter painter(&m_cache);
    // A non-empty `added` means a stroke came in below others, which drawing on top would stack
    // wrongly.
    if (onTop && added.isEmpty()) {
        // New strokes on top: drawn over the picture as it is.
        if (!appended.isEmpty())
            InkRenderer::drawStrokes(painter, appended, m_paper);
        return;
    }
    added << appended;
    // Only the places the change touched are drawn again, with every stroke that crosses them; a
    // change of most of the sketch (clearing it, undoing that) draws it all again.
    constexpr qsizetype mostPlaces = 64;
    if (removed.size() + added.size() > mostPlaces) {
        // Source mode replaces pixels; a transparent fill in the usual mode would leave the old
        // ink standing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        InkRenderer::drawStrokes(painter, shown, m_paper);
        return;
    }
    // The places are cells of a coarse grid under the pieces of the strokes that went or came: a
    // long diagonal stroke marks the cells along it, not its whole bounding box.
    constexpr int cell = 8;
    // Rounded up so a partial cell at the edge counts: a width of 100 gives 13 columns.
    const int columns = (width() + cell - 1) / cell;
    const int rows = (height() + cell - 1) / cell;
    if (columns <= 0 || rows <= 0)
        return;
    std::vector<char> dirty(std::size_t(columns) * std::size_t(rows), 0);
    // Cells under a box, held to the grid: x from 10 to 30 covers columns 1 to 3. A box wholly
    // outside gives a reversed range, over which the loops do nothing.
    const auto cellsOf = [&](const QRectF& box) {
        return QRect(QPoint(std::max(0, int(std::floor(box.left() / cell))), std::max(0, int(std::floor(box.top() / cell)))),
                     QPoint(std::min(columns - 1, int(std::floor(box.right() / cell))),
                            std::min(rows - 1, int(std::floor(box.bottom() / cell)))));
    };
    for (const QList<Stroke>* list : {&removed, &added}) {
        for (const Stroke& stroke : *list) {
            forEachPiece(stroke, [&](const QRectF& box) {
                const QRect cells = cellsOf(box);
                for (int y = cells.top(); y <= cells.bottom(); ++y)
                    std::fill_n(dirty.begin() + std::ptrdiff_t(y) * columns + cells.left(), std::max(0, cells.width()), 1);
                return false;
            });
        }
    }
    QRegion area;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns;) {
            if (!dirty[std::size_t(y) * columns + x]) {
                ++x;
                continue;
            }
            // Joins neighbouring marked cells into one rectangle, which keeps the region small:
            // columns 2 to 4 become x = 16, width 24.
            const int first = x;
            while (x < columns && dirty[std::size_t(y) * columns + x])
                ++x;
            area += QRect(first * cell, y * cell, (x - first) * cell, cell);
        }
    }
    if (area.isEmpty())
        return;
    const QRect outline = area.boundingRect();
    QList<Stroke> crossing;
    for (const Stroke& stroke : shown) {
        // The cheap test on whole bounds comes first; the cells are checked for strokes that pass
        // it. Collecting in the order of `shown` keeps overlapping strokes stacked as before.
        if (!InkGestures::strokeBounds(stroke).intersects(outline))
            continue;
        const bool crosses = forEachPiece(stroke, [&](const QRectF& box) {
            const QRect cells = cellsOf(box);
            for (int y = cells.top(); y <= cells.bottom(); ++y) {
                for (int x = cells.left(); x <= cells.right(); ++x) {
                    if (dirty[std::size_t(y) * columns + x])
                        return true;
                }
            }
            return false;
        });
        if (crosses)
            crossing << stroke;
    }
    // The clip confines both the clearing and the drawing. Without it the fill would wipe unmarked
    // places inside the outline, and crossing strokes would be painted a second time over their
    // own intact parts.
    painter.setClipRegion(area);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(outline, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    InkRenderer::drawStrokes(painter, crossing, m_paper);
}

// Calls `visit` with one padded box per point and stops as soon as it returns true, which is also
// the result. A stroke of fewer than two points has no pieces.
bool InkCanvas::forEachPiece(const Stroke& stroke, const std::function<bool(const QRectF&)>& visit)
{
    // The smoothed curve near a point stays inside the box of that point and its two neighbours.
    const QList<QPointF>& points = stroke.points;
    if (points.size() < 2)
        return false;
    const double pad = InkRenderer::strokeWidth(stroke) / 2 + 2;
    for (qsizetype k = 0; k < points.size(); ++k) {
        // At the ends the missing neighbour is the point itself. For (0, 0), (10, 0), (20, 10) the
        // middle box runs from (0, 0) to (20, 10) before padding.
        const QPointF& a = points[std::max<qsizetype>(0, k - 1)];
        const QPointF& b = points[k];
        const QPointF& c = points[std::min(points.size() - 1, k + 1)];
        const QRectF box(QPointF(std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()})),
                         QPointF(std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()})));
        if (visit(box.adjusted(-pad, -pad, pad, pad)))
            return true;
    }
    return false;
}

void InkCanvas::paintInk(QPainter& painter)
{
    painter.drawPixmap(QPointF(0, 0), committed());
    // Kept out of the cache, so a growing stroke does not alter the picture of the finished ones.
    if (const std::optional<Stroke> drawing = m_gestures.inProgress(m_tool, m_ink))
        InkRenderer::drawStrokes(painter, {*drawing}, m_paper);
}

std::optional<QRectF> InkCanvas::eraserRing() const
{
    if (m_tool.mode != InkTool::Mode::eraser || !m_hover)
        return std::nullopt;
    const double r = m_tool.eraserRadius();
    return QRectF(m_hover->x() - r, m_hover->y() - r, 2 * r, 2 * r);
}

void InkCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintInk(painter);
    if (const std::optional<QRectF> ring = eraserRing()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(255, 255, 255, 64));
        painter.setPen(QPen(eraserBorder().resolve(Theme::appearanceOf(this)), 1));
        // The border lies inside the circle.
        painter.drawEllipse(ring->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void InkCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    dragChanged(event->position());
    event->accept();
}

void InkCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // With the left button no longer held, a move counts as hovering even if m_dragging is still
    // set.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        dragChanged(event->position());
    else
        hoverChanged(event->position());
    event->accept();
}

void InkCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging)
        dragEnded();
    event->accept();
}

void InkCanvas::tabletEvent(QTabletEvent* event)
{
    // Taking the event keeps Qt from repeating it as mouse input.
    switch (event->type()) {
    case QEvent::TabletPress:
        if (event->button() == Qt::LeftButton) {
            m_dragging = true;
            dragChanged(event->position());
        }
        break;
    case QEvent::TabletMove:
        if (m_dragging)
            dragChanged(event->position());
        else
            hoverChanged(event->position());
        break;
    case QEvent::TabletRelease:
        if (m_dragging)
            dragEnded();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void InkCanvas::enterEvent(QEnterEvent* event)
{
    hoverChanged(event->position());
}

void InkCanvas::leaveEvent(QEvent*)
{
    hoverChanged(std::nullopt);
}

void InkCanvas::hideEvent(QHideEvent* event)
{
    m_keys.stop();
    QWidget::hideEvent(event);
}

void InkCanvas::resizeEvent(QResizeEvent* event)
{
    m_cacheValid = false;
    QWidget::resizeEvent(event);
}

void InkCanvas::dragChanged(QPointF location)
{
    // The ring and the point count must be read before the drag and the new m_hover change them,
    // or the old ring's place would be lost.
    const std::optional<QRectF> ringBefore = eraserRing();
    const qsizetype pointsBefore = m_gestures.current().size();
    if (m_gestures.drag(location, m_tool, m_strokes) && m_setMode)
        focusWindowUnderPointer();
    m_hover = location;
    if (m_gestures.mode() == InkTool::Mode::eraser) {
        // The working copy changed (or not): a full repaint only when it did.
        if (!m_gestures.erasing() || !m_gestures.erasing()->isSharedWith(m_cachedFrom))
            update();
        else if (const std::optional<QRectF> ring = eraserRing())
            updateRegion(ring->united(ringBefore.value_or(*ring)));
        return;
    }
    // Only the newest piece of the stroke needs drawing again.
    const QList<QPointF>& points = m_gestures.current();
    // Begins two points before the new ones, because a new point also bends the curve near its
    // predecessor, whose box reaches one point further back. With 10 points before and 11 now, the
    // tail is indices 8 to 10.
    const QList<QPointF> tail = points.mid(std::max<qsizetype>(0, pointsBefore - 2));
    QRectF area = strokeArea(tail, InkTool{m_gestures.mode().value_or(InkTool::Mode::pen), m_tool.size}.strokeWidth());
    if (ringBefore)
        area = area.united(*ringBefore);
    updateRegion(area);
}

void InkCanvas::dragEnded()
{
    m_dragging = false;
    const InkGestures::Outcome outcome = m_gestures.end(m_tool, m_ink, m_strokes);
    // This only schedules a paint, so strokes that a callback below sets straight away are in
    // place before the canvas is drawn.
    update();
    if (outcome.added && onAdd)
        onAdd(*outcome.added);
    if (outcome.replaced && onReplace)
        onReplace(*outcome.replaced);
}

void InkCanvas::hoverChanged(std::optional<QPointF> location)
{
    const std::optional<QRectF> before = eraserRing();
    m_hover = location;
    if (location) {
        if (m_setMode)
            m_keys.start(m_setMode);
        // Set on every movement, so a mode changed from the keyboard shows at the next one.
        setCursor(m_tool.mode == InkTool::Mode::eraser ? Qt::ArrowCursor : Qt::CrossCursor);
    } else {
        m_keys.stop();
        setCursor(Qt::ArrowCursor);
    }
    const std::optional<QRectF> after = eraserRing();
    if (before || after)
        updateRegion(before.value_or(*after).united(after.value_or(*before)));
}

void InkCanvas::focusWindowUnderPointer()
{
    auto* panel = qobject_cast<FloatingPanel*>(window());
    // An already active panel is left alone, and a window of another type is not activated.
    if (panel && !panel->isActiveWindow())
        panel->activateWindow();
}

void InkCanvas::updateRegion(const QRectF& area)
{
    // Rounds outward, then adds 2 pixels for soft edges: 10.3 to 20.6 becomes 10 to 21, then 8 to
    // 23.
    update(area.toAlignedRect().adjusted(-2, -2, 2, 2));
}

QRectF InkCanvas::strokeArea(const QList<QPointF>& points, double width) const
{
    if (points.isEmpty())
        return {};
    QRectF area(points.first(), QSizeF(0, 0));
    for (const QPointF& point : points)
        area = area.united(QRectF(point, QSizeF(0, 0)));
    return area.adjusted(-width, -width, width, width);
}
