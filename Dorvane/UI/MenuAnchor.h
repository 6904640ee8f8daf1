#pragma once

#include <QWidget>

#include <functional>

// A control that pops up a menu placed relative to itself: it takes the click on the press (also
// the first click into a window that does not have the keyboard), acts as a button for assistive
// technology, and hands itself to its action, which positions the menu. What it shows is drawn by
// its owner (`paint`) or by child widgets the owner adds; the children never see the mouse.
class MenuAnchor : public QWidget {
    Q_OBJECT
public:
    explicit MenuAnchor(const QString& accessibleLabel, QWidget* parent = nullptr);

    std::function<void(MenuAnchor&)> action = [](MenuAnchor&) {};
    // Draws the label; the anchor's own rectangle is the box.
    std::function<void(QPainter&, const QRect&, bool hovering)> paint;

    bool hovering() const { return m_hovering; }
    // Runs the action as a press would (also the accessibility press).
    void press();
    // Where a menu opens below the anchor's bottom-left corner, in global coordinates.
    QPoint menuPoint(int below) const { return mapToGlobal(QPoint(0, height() + below)); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool m_hovering = false;
};
