#pragma once

#include <QPointer>
#include <QWidget>

class PanelUI;
class QWindow;

// The whole client area of a floating window: it hosts the content inset by the transparent margin
// (plus any extra margin), reports the pointer into the window's PanelUI, and treats everything
// but the content and a thin band around it as not there, so clicks reach the windows behind.
class HoverContainer : public QWidget {
    Q_OBJECT
public:
    HoverContainer(PanelUI& ui, QWidget* content, QWidget* parent = nullptr);

    PanelUI& ui() const { return m_ui; }
    QWidget* content() const { return m_content; }

    int extra() const { return m_extra; }
    // Widens the margin on every side; the content keeps its size.
    void setExtra(int extra);

    // In the container's coordinates.
    QRect contentArea() const;
    // The content plus a 2-point band: the part of the window that takes clicks.
    QRect clickableArea() const;
    bool hits(const QPoint& point) const { return clickableArea().contains(point); }

    // Follows the pointer over this native window; the container fills it, so positions match.
    void watch(QWindow* window);
    // Pointer at a point of the container, or gone (absent).
    void pointerAt(const std::optional<QPointF>& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void place();

    PanelUI& m_ui;
    QPointer<QWidget> m_content;
    int m_extra = 0;
};
