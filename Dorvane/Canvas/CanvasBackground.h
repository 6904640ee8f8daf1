#pragma once

#include "Canvas/CanvasLayout.h"
#include "UI/Theme.h"

#include <QPointF>

#include <functional>
#include <memory>

class CanvasState;
class QPainter;

// One press of the left button that the view hands on: it gets that press's moves and its release,
// in view coordinates, with the modifiers held at each.
class CanvasPress {
public:
    virtual ~CanvasPress() = default;
    virtual void moved(QPointF at, Qt::KeyboardModifiers modifiers) = 0;
    virtual void released(QPointF at, Qt::KeyboardModifiers modifiers) = 0;
};

// A press that is a tap until the pointer has travelled `threshold` points, and a drag from then on.
class ThresholdPress final : public CanvasPress {
public:
    using Drag = std::function<void(QPointF start, QPointF at, Qt::KeyboardModifiers)>;
    using Tap = std::function<void(QPointF at, Qt::KeyboardModifiers)>;

    ThresholdPress(QPointF start, double threshold, Drag dragged, Drag dragEnded, Tap tapped);
    void moved(QPointF at, Qt::KeyboardModifiers modifiers) override;
    void released(QPointF at, Qt::KeyboardModifiers modifiers) override;

private:
    QPointF m_start;
    double m_threshold;
    Drag m_dragged;
    Drag m_dragEnded;
    Tap m_tapped;
    bool m_dragging = false;
};

// Empty canvas: a drag draws a selection box, or pans while the space bar is held; a click clears
// the selection and closes a draft; a double-click opens a draft at the clicked point.
class CanvasBackground {
public:
    // A press becomes a drag once the pointer has moved this far.
    static constexpr double dragThreshold = 3;

    CanvasBackground(CanvasState& state, std::function<const QList<CanvasCard>&()> cards, std::function<void()> focus);

    // A press on empty canvas at a view point.
    std::unique_ptr<CanvasPress> press(QPointF at);

    void dragChanged(QPointF start, QPointF location);
    // Ctrl or Shift held at this moment adds the boxed cards to the selection.
    void dragEnded(QPointF start, QPointF location, Qt::KeyboardModifiers modifiers);
    void tapped(QPointF location);

    // The selection box, in view coordinates; nothing when no box is being drawn.
    static void paintBox(QPainter& painter, const CanvasState& state, Theme::Appearance appearance);

private:
    CanvasState& m_state;
    std::function<const QList<CanvasCard>&()> m_cards;
    std::function<void()> m_focus;
};
