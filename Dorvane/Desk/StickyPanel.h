#pragma once

#include "UI/FloatingPanel.h"
#include "Desk/StickyEffects.h"

#include <QPointer>

class DeskController;
class AppModel;
class DragBarView;
class HintBox;
class QVariantAnimation;
class ResizeGripView;
class Sticky;
class StickyView;

// The desktop window of one sticky. It knows only the sticky's identifier and looks the sticky up
// in the app model whenever it needs it, so it never holds a model object. Around the paper it
// draws the shadow, the ripple of a ringing sticky, the drop ring and label and the shorthand
// hint; while an effect moves the paper it draws all of it, paper included, as one picture.
class StickyPanel : public FloatingPanel {
    Q_OBJECT
public:
    // A content frame of 160 x 26 (a collapsed sticky) plus the margins of a translucent window.
    static constexpr QSize minimumWindowSize{232, 98};
    // While lifted the window's margin grows by this much, so the deeper shadow is never cut.
    static constexpr int liftMargin = 36;

    // `contentRect` in Qt's global coordinates. The desk, when given, receives the bar's and the
    // grip's reports.
    StickyPanel(AppModel& model, const Sticky& sticky, const QRect& contentRect, DeskController* desk = nullptr);
    ~StickyPanel() override;

    const QUuid& id() const { return m_id; }
    std::optional<QUuid> objectID() const override { return m_id; }
    AppModel* objectModel() const override { return m_model; }

    // The sticky changed: the window draws it again.
    void stickyChanged();

    StickyView* view() const { return m_view; }
    DragBarView* dragBar() const;
    ResizeGripView* resizeGrip() const;
    const StickyEffects& effects() const { return m_effects; }
    // The paper is drawn as one transformed picture right now.
    bool drawsEffects() const;
    // What assistive tools read for the shorthand hint pill ("Shorthand: Fri 9:00 AM"); hidden
    // while no hint shows.
    QWidget* hintElement() const { return m_hintElement; }

protected:
    QRegion paperRegion() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class PaperEffect;
    // A text that fades in as it comes and out as it goes, kept while it fades out.
    struct ShownText {
        QString text;
        double shown = 0;
        QVariantAnimation* fade = nullptr;
    };
    void follow(ShownText& shown, const std::optional<QString>& text);
    void placeHintElement(const std::optional<QString>& text);
    bool listSticky() const;
    // Everything around the paper, in the painter's coordinates where `paper` is the paper.
    void paintShadow(QPainter& painter, const QRectF& paper) const;
    void paintLayers(QPainter& painter, const QRectF& paper) const;
    void effectsChanged();
    void liftChanged();
    void updateMargin();
    void startRipple();

    QUuid m_id;
    QPointer<DeskController> m_desk;
    // What the window listens to from outside, let go of before its children are torn down.
    QPointer<AppModel> m_model;
    QPointer<HintBox> m_hintBox;
    StickyView* m_view = nullptr;
    StickyEffects m_effects;
    QPointer<PaperEffect> m_effect;
    QVariantAnimation* m_ripple = nullptr;
    QTimer* m_lowerTimer = nullptr;
    ShownText m_hint;
    QWidget* m_hintElement = nullptr;
    ShownText m_label;
};
