#pragma once

#include "Checklist.h"

#include <QAbstractButton>

class QVariantAnimation;

// The fold pill of a to-do with subtasks: a chevron that turns while folded, a short bar and
// "done/total". It only draws; the row folds on click.
class SubProgress : public QAbstractButton {
    Q_OBJECT
public:
    explicit SubProgress(QWidget* parent = nullptr);

    void set(Checklist::Progress progress, bool folded);
    Checklist::Progress progress() const { return m_progress; }
    bool folded() const { return m_folded; }
    // The chevron's turn now, 0 (down) to -90 (right).
    qreal turn() const { return m_turn; }
    QString accessibleLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Checklist::Progress m_progress;
    bool m_folded = false;
    qreal m_turn = 0;
    QVariantAnimation* m_turning = nullptr;
};
