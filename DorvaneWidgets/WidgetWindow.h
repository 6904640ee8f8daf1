#pragma once

#include <QPoint>
#include <QWidget>

class WidgetView;
class WindowSystem;

// A widget on the desktop: a frameless window at the desktop level, below every other window,
// on every workspace and out of the task bar. Dragged anywhere to move; a click that does not
// drag goes to the view; its context menu removes it.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr char removeText[] = "Remove Widget";

    // Takes the view. `windows` may be null (no window manager hints).
    WidgetWindow(WidgetView* view, WindowSystem* windows);

    WidgetView* view() const { return m_view; }

Q_SIGNALS:
    // After a drag, at the new top-left corner.
    void moved(const QPoint& topLeft);
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followPalette();

    WidgetView* m_view;
    QPoint m_pressOffset; // the press point from the window's corner
    QPoint m_pressGlobal;
    bool m_pressed = false;
    bool m_dragging = false;
};
