#pragma once

#include "UI/FloatingPanel.h"

#include <QPointer>

class DeskController;
class DragBarView;
class ResizeGripView;
class Sticky;

// The desktop window of one sticky. It knows only the sticky's identifier and looks the sticky up
// in the app model whenever it needs it, so it never holds a model object.
class StickyPanel : public FloatingPanel {
    Q_OBJECT
public:
    // A content frame of 160 x 26 (a collapsed sticky) plus the margins.
    static constexpr QSize minimumWindowSize{232, 98};

    // `contentRect` in Qt's global coordinates. The desk, when given, receives the bar's and the
    // grip's reports.
    StickyPanel(const Sticky& sticky, const QRect& contentRect, DeskController* desk = nullptr);

    const QUuid& id() const { return m_id; }
    std::optional<QUuid> objectID() const override { return m_id; }

    // The sticky changed: the window draws it again.
    void stickyChanged();

    DragBarView* dragBar() const { return m_dragBar; }
    ResizeGripView* resizeGrip() const { return m_grip; }

protected:
    QRegion paperRegion() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Paper;

    QUuid m_id;
    QPointer<DeskController> m_desk;
    Paper* m_paper = nullptr;
    DragBarView* m_dragBar = nullptr;
    ResizeGripView* m_grip = nullptr;
};
