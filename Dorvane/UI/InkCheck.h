#pragma once

#include "PaperColor.h"

#include <QAbstractButton>

class QVariantAnimation;

// The check circle of a sticky's to-do rows, in the sticky's own ink and paper: a ring while open,
// a filled disc with a mark in the paper colour once done, springing between the two. It has no
// action or label of its own: the row connects `clicked` and names it. A click up to 4 points
// outside the circle still hits it, so the widget is the circle grown by that margin.
class InkCheck : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal diameter = 15;
    static constexpr qreal hitMargin = 4;
    static constexpr qreal ringWidth = 1.5;
    static constexpr qreal openRingOpacity = 0.45;

    explicit InkCheck(PaperColor color, QWidget* parent = nullptr);

    bool on() const { return m_on; }
    // Springs to the new state; jumps under Reduce Motion.
    void setOn(bool on);
    PaperColor color() const { return m_color; }
    void setColor(PaperColor color);
    // How far the disc is drawn now: 0 open, 1 done (a spring may pass 1 on the way).
    qreal fill() const { return m_fill; }
    bool isAnimating() const;
    // The circle's centre in the widget.
    static QPointF centre() { return {hitMargin + diameter / 2, hitMargin + diameter / 2}; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_on = false;
    qreal m_fill = 0;
    PaperColor m_color;
    QVariantAnimation* m_spring;
};
