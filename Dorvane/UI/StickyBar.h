#pragma once

#include "PaperColor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppModel;
class BarButton;
class DragBarView;
class MenuAnchor;
class PanelUI;
class QVariantAnimation;
class Sticky;

// The 26-point strip at the top of a sticky or pad sheet: the handle it is dragged by, with the six
// colour dots, the pin and collapse buttons and the More button. Quiet while the pointer is away;
// a collapsed loose sticky shows its title instead of the dots and is always active.
class StickyBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 26;

    StickyBar(AppModel& model, const QUuid& stickyID, PanelUI& ui, bool inPad, QWidget* parent = nullptr);

    // Reads the sticky again (colour, collapsed, float, title).
    void refresh();
    // Hovered, or a collapsed sticky.
    bool isActive() const;

    DragBarView* dragBar() const { return m_drag; }
    // The controls are made the first time the bar turns active or they are asked for.
    QList<QAbstractButton*> dots() const;
    BarButton* pinButton() const;
    BarButton* collapseButton() const;
    MenuAnchor* moreButton() const;
    // The title a collapsed loose sticky shows; empty otherwise.
    const QString& title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Sticky* sticky() const;
    void wireDrag();
    void makeControls();
    void updateControls();
    void layoutControls();
    void fadeTo();
    void applyOpacity();

    QUuid m_id;
    AppModel& m_model;
    PanelUI& m_ui;
    bool m_inPad;
    DragBarView* m_drag = nullptr;
    QList<QAbstractButton*> m_dots;
    BarButton* m_pin = nullptr;
    BarButton* m_collapse = nullptr;
    MenuAnchor* m_more = nullptr;
    PaperColor m_color = PaperColor::lemon;
    bool m_collapsed = false;
    QString m_title;
    QString m_elided;
    // 0 quiet, 1 active, animated between; the dots follow the hover alone.
    double m_active = 0;
    double m_dotsShown = 0;
    QVariantAnimation* m_fade = nullptr;
    bool m_hasControls = false;
};
