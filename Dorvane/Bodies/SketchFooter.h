#pragma once

#include "UI/Theme.h"

#include <QUuid>
#include <QWidget>

class AppModel;
class InkToolbar;

// The ink chip of a sketch sticky's footer: the ink tool row bound to the sticky's tool and ink,
// with "Clear" and without "Remove Drawing".
class SketchInkDots : public QWidget {
    Q_OBJECT
public:
    SketchInkDots(AppModel& model, const QUuid& stickyID, QWidget* parent = nullptr);

    InkToolbar* toolbar() const { return m_toolbar; }

    void setInk(quint32 ink);
    // Follows the paper's colour.
    void setTint(const Theme::DynamicColor& tint);
    void clearSketch();

    static constexpr int sideInset = 10;
    static constexpr int bottomInset = 9;

private:
    void refresh();

    QUuid m_id;
    AppModel& m_model;
    InkToolbar* m_toolbar = nullptr;
};
