#pragma once

#include "Theme.h"

#include <QAbstractButton>
#include <QWidget>

class QVariantAnimation;

// The circular tick box of to-do rows. It only draws; the caller connects `clicked` to toggle it.
// The circle, not its square corners, takes clicks.
class CheckCircle : public QAbstractButton {
    Q_OBJECT
public:
    CheckCircle(bool on, qreal size, const Theme::DynamicColor& tint, const Theme::DynamicColor& ink,
                QWidget* parent = nullptr);

    bool on() const { return m_on; }
    void setOn(bool on);
    qreal diameter() const { return m_size; }
    // The checkmark's size in points.
    qreal symbolSize() const { return 0.55 * m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool m_on;
    qreal m_size;
    Theme::DynamicColor m_tint;
    Theme::DynamicColor m_ink;
};

// A circular progress gauge filling the widget; progress outside 0...1 is clamped when drawn.
// The ring lies inside the widget (Qt cannot paint past a widget's edge), inset by half the line width.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(double progress, qreal lineWidth, const Theme::DynamicColor& tint, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    // Eases out over 0.5 s, or jumps when Reduce Motion is on.
    void setProgress(double progress);
    // The clamped fraction drawn right now.
    double shownProgress() const { return m_shown; }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    double m_shown;
    qreal m_lineWidth;
    Theme::DynamicColor m_tint;
    QVariantAnimation* m_animation;
};

// A thin bar of done items out of a total, `width` × 4.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    ProgressBar(int done, int total, qreal width, QWidget* parent = nullptr);

    void setCounts(int done, int total);
    // The fill's length: done × width / total, within the track; nothing when the total is 0.
    static qreal fillWidth(int done, int total, qreal width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_done;
    int m_total;
    qreal m_width;
};
