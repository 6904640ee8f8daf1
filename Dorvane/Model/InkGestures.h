#pragma once

#include "Model/InkTool.h"
#include "Stroke.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// What one drag on an ink canvas does, apart from any window: a pen or highlighter drag records
// its points and ends as one stroke; an eraser drag works on a copy of the strokes and ends as one
// replacement of the whole list. The host's strokes are passed in; nothing here keeps them.
class InkGestures {
public:
    // Drawn and erased as the medium pen when a stroke has no width of its own.
    static constexpr double defaultWidth = 2.4;

    // Fixed at the first event of a drag; none while idle.
    std::optional<InkTool::Mode> mode() const { return m_mode; }
    const QList<QPointF>& current() const { return m_current; }
    // The eraser's working copy while an erase runs.
    const std::optional<QList<Stroke>>& erasing() const { return m_erasing; }

    // The committed strokes as they look now: the working copy while erasing, else the host's.
    const QList<Stroke>& shown(const QList<Stroke>& strokes) const { return m_erasing ? *m_erasing : strokes; }
    // The stroke being drawn, as it will be stored; none while idle, erasing or with no points.
    std::optional<Stroke> inProgress(const InkTool& tool, quint32 ink) const;

    // One drag event at a location in the canvas. Returns true on the drag's first event.
    bool drag(QPointF location, const InkTool& tool, const QList<Stroke>& strokes);

    struct Outcome {
        std::optional<Stroke> added;             // a finished pen or highlighter stroke
        std::optional<QList<Stroke>> replaced;   // the list after an erase that changed something
        bool operator==(const Outcome&) const = default;
    };
    // Ends the drag and returns to idle. An erase is reported only when the host's strokes are
    // still those the drag began on.
    Outcome end(const InkTool& tool, quint32 ink, const QList<Stroke>& strokes);
    void reset();

    // One eraser step from `from` to `to`: the movement is sampled every half radius, so a fast
    // drag leaves no gaps, and each sample erases whole strokes or cuts through them.
    static QList<Stroke> rub(const QList<Stroke>& strokes, QPointF from, QPointF to, const InkTool& tool);
    // The area a stroke covers when drawn: its points' bounds grown by half its width.
    static QRectF strokeBounds(const Stroke& stroke);
    static QList<Stroke> eraseWholeAt(const QList<Stroke>& strokes, QPointF sample, double radius);
    static QList<Stroke> erasePartAt(const QList<Stroke>& strokes, QPointF sample, double radius);

private:
    std::optional<InkTool::Mode> m_mode;
    QList<QPointF> m_current;
    std::optional<QList<Stroke>> m_erasing;
    std::optional<QList<Stroke>> m_base;
    std::optional<QPointF> m_lastRub;
};
