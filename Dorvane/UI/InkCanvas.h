#pragma once

#include "Model/InkGestures.h"
#include "Model/InkRenderer.h"
#include "Model/InkTool.h"
#include "Stroke.h"
#include "UI/InkKeys.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

// The drawing surface of sketch stickies and drawing blocks. It draws the strokes it is given,
// records pen and highlighter strokes, erases on a copy and shows the eraser outline; the host stores
// every change it reports and gives the strokes back. Mouse and tablet input; transparent, so the
// paper behind it shows. Main thread only.
class InkCanvas : public QWidget {
    Q_OBJECT
public:
    explicit InkCanvas(QWidget* parent = nullptr);
    ~InkCanvas() override;

    void setStrokes(const QList<Stroke>& strokes);
    const QList<Stroke>& strokes() const { return m_strokes; }
    void setInk(quint32 ink);
    quint32 ink() const { return m_ink; }
    void setTool(const InkTool& tool);
    const InkTool& tool() const { return m_tool; }
    // Whether the paper behind is dark, where the default ink is drawn light.
    void setDarkPaper(bool dark);
    InkRenderer::Paper paper() const { return m_paper; }

    // One call per finished stroke of at least two points.
    std::function<void(const Stroke&)> onAdd;
    // One call per erase that changed the strokes, with the whole new list.
    std::function<void(const QList<Stroke>&)> onReplace;
    // Set when the host takes the "e" and "p" keys; also makes the canvas's window key when a drag starts.
    void setModeHandler(InkKeys::SetMode setMode);

    const InkGestures& gestures() const { return m_gestures; }
    std::optional<QPointF> hover() const { return m_hover; }
    const InkKeys& keys() const { return m_keys; }

    // Draws what the canvas shows: the strokes (or the eraser's working copy) and the stroke being
    // drawn; without the eraser outline.
    void paintInk(QPainter& painter);
    // The eraser outline's circle in the canvas, when one shows.
    std::optional<QRectF> eraserRing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dragChanged(QPointF location);
    void dragEnded();
    void hoverChanged(std::optional<QPointF> location);
    void focusWindowUnderPointer();
    void updateRegion(const QRectF& area);
    QRectF strokeArea(const QList<QPointF>& points, double width) const;
    // The committed strokes drawn once into a picture, kept while they and the size stay the same.
    const QPixmap& committed();
    // Draws again only what changed between the kept picture's strokes and these.
    void updatePicture(const QList<Stroke>& shown);
    // Visits a box around each point of the stroke's drawn curve until the visitor returns true.
    static bool forEachPiece(const Stroke& stroke, const std::function<bool(const QRectF&)>& visit);

    QList<Stroke> m_strokes;
    quint32 m_ink = InkRenderer::defaultInk;
    InkRenderer::Paper m_paper = InkRenderer::Paper::light;
    InkTool m_tool;
    InkKeys::SetMode m_setMode;
    InkKeys m_keys;
    InkGestures m_gestures;
    std::optional<QPointF> m_hover;
    bool m_dragging = false;
    QPixmap m_cache;
    QList<Stroke> m_cachedFrom;
    bool m_cacheValid = false;
};
