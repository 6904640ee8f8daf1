#pragma once

#include <QColor>
#include <QRect>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

// The corner square that resizes a borderless window with its top-left corner fixed, or, when
// the owner takes sizes itself (`onSize`), reports the new content size instead.
class ResizeGripView : public QWidget {
    Q_OBJECT
public:
    explicit ResizeGripView(QWidget* parent = nullptr);

    // The smallest content size the grip produces; the window keeps its transparent margins on top.
    QSizeF minSize{160, 90};
    std::function<void()> onBegin = [] {};
    std::function<void()> onEnd = [] {};
    std::optional<QSizeF> sheetSize;
    std::optional<std::function<void(QSizeF)>> onSize;

    const QColor& tint() const { return m_tint; }
    // Redraws only when the colour differs.
    void setTint(const QColor& tint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    QPointF m_startMouse;
    QRect m_startFrame;
    QSizeF m_startSize;
};

// What an owner hands the grip; `apply` copies it into the view.
struct ResizeGrip {
    QColor tint;
    std::optional<QSizeF> sheetSize;
    std::optional<std::function<void(QSizeF)>> onSize;
    std::function<void()> onBegin;
    std::function<void()> onEnd;

    void apply(ResizeGripView& view) const;
};
