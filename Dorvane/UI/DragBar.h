#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

// The strip a borderless window is moved by. It moves its own window (unless told not to) and
// reports the drag, single clicks and double clicks; what a move means is up to its owner.
// Points are global Qt coordinates (y downward).
class DragBarView : public QWidget {
    Q_OBJECT
public:
    explicit DragBarView(QWidget* parent = nullptr);

    std::function<void()> onBegin = [] {};
    std::function<void(QPointF)> onMove = [](QPointF) {};
    // The flag tells whether the press became a drag.
    std::function<void(QPointF, bool)> onEnd = [](QPointF, bool) {};
    std::function<void()> onDoubleClick = [] {};
    std::function<void()> onClick = [] {};
    bool movesWindow = true;

    bool moved() const { return m_moved; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A press that travels this far, or less, stays a click.
    static constexpr double threshold = 3;

    QPointF m_startMouse;
    QPoint m_startOrigin;
    bool m_moved = false;
    // Presses in a row, as the platform would count them.
    int m_clickCount = 0;
    ulong m_lastPressTime = 0;
    QPointF m_lastPressPoint;
};

// What an owner hands the bar; `apply` replaces every callback, so the view always calls the
// owner's latest ones.
struct DragBar {
    bool movesWindow = true;
    std::function<void()> onBegin;
    std::function<void(QPointF)> onMove;
    std::function<void(QPointF, bool)> onEnd;
    std::function<void()> onDoubleClick;
    std::function<void()> onClick;

    void apply(DragBarView& view) const;
};
