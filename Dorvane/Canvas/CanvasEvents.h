#pragma once

#include "CanvasCamera.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

class CanvasState;
class QWidget;

// Sees the application's scroll, pinch, space-bar and right-button events before any view does,
// for as long as it lives: scrolling pans the canvas, Ctrl-scrolling and pinching zoom about the
// pointer, space held outside text editing arms panning, and a right press or the window going
// inactive cancels the gesture in progress. Only scroll and pinch over the canvas are consumed;
// everything else goes on to its target, and events of other windows are left alone at once.
class CanvasEvents : public QObject {
    Q_OBJECT
public:
    // A line-based wheel moves this many points per notch.
    static constexpr double wheelNotchPoints = 10;

    CanvasEvents(QWidget& canvas, CanvasState& state);
    ~CanvasEvents() override;

    // Scrolling by (dx, dy) points with the pointer at p: pans, or zooms by e^(dy / 100) with zoom true.
    static CanvasCamera scrolled(const CanvasCamera& camera, QPointF p, QPointF delta, bool zoom);
    // A pinch: the zoom times (1 + magnification), about p.
    static CanvasCamera magnified(const CanvasCamera& camera, QPointF p, double magnification);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    // The receiver is a widget of the canvas's window.
    bool inCanvasWindow(QObject* receiver) const;
    // The event's global point in canvas coordinates, when the canvas shows it.
    std::optional<QPointF> pointOverCanvas(QPointF global) const;

    QPointer<QWidget> m_canvas;
    QPointer<CanvasState> m_state;
};
