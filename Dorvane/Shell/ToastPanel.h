#pragma once

#include "Model/ModelServices.h"
#include "Model/ToastMessage.h"
#include "Screens.h"

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppModel;
class PillButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;

// What the toast view draws from. Storing the same toast (by id) or the same flag again changes nothing.
class ToastPanelState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The toast shown last; it stays after the toast hides so the view can fade it out.
    const std::optional<ToastMessage>& message() const { return m_message; }
    bool visible() const { return m_visible; }
    void setMessage(const ToastMessage& message);
    void setVisible(bool visible);

Q_SIGNALS:
    void messageChanged();
    void visibleChanged();

private:
    std::optional<ToastMessage> m_message;
    bool m_visible = false;
};

// The capsule: the toast's text and its optional button on a glass surface.
class ToastCapsule : public QWidget {
    Q_OBJECT
public:
    explicit ToastCapsule(QWidget* parent = nullptr);

    // Lays out a toast and sizes the capsule for it; the capsule may use the panel's whole width.
    void setMessage(const ToastMessage& message, qreal maxWidth);
    void setOpaqueSurface(bool opaque);
    const QStringList& lines() const { return m_lines; }
    PillButton* button() const { return m_button; }

    // The text cut to at most two lines of `width`, the second ending in an ellipsis when it
    // does not fit.
    static QStringList wrap(const QString& text, const QFont& font, qreal width);

Q_SIGNALS:
    void hoverChanged(bool inside);
    // The button of the toast with this id was clicked.
    void actionPressed(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont m_font;
    QStringList m_lines;
    qreal m_textWidth = 0;
    QUuid m_id;
    PillButton* m_button;
    bool m_opaqueSurface = false;
};

// The panel's window: a borderless, non-activating, always-on-top window of 560 × 96 that centres
// the capsule and animates it in, out and across toasts.
class ToastView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 560;
    static constexpr int panelHeight = 96;

    // Translucent where a compositor draws the margins; otherwise opaque and masked to the capsule.
    explicit ToastView(bool translucent);

    ToastCapsule* capsule() const { return m_capsule; }
    bool isTranslucent() const { return m_translucent; }
    bool isAnimating() const;
    // The capsule's current opacity and downward offset.
    qreal capsuleOpacity() const;
    qreal capsuleOffset() const;

    // Shows a new toast: crossfades from the one on screen when `animated`, else swaps at once.
    void showMessage(const ToastMessage& message, bool animated);
    // Brings the capsule in with a slight overshoot, or at once.
    void present(bool animated);
    // Fades the capsule out over 0.2 s, sliding it down unless `slide` is false.
    void dismiss(bool slide);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF restingRect() const;
    void place();

    bool m_translucent;
    ToastCapsule* m_capsule;
    QGraphicsOpacityEffect* m_opacity;
    QVariantAnimation* m_presence;
    QVariantAnimation* m_swap;
    qreal m_presenceValue = 0;
    qreal m_swapValue = 1;
    bool m_slide = true;
    QPixmap m_outgoing;
    QRectF m_outgoingRect;
};

// The one place toasts are drawn: shows a toast near the bottom of the screen under the pointer,
// announces it, and hides it after a delay that depends on a screen reader and on the action.
// The newest toast replaces the one on screen at once.
class ToastPanel : public QObject {
    Q_OBJECT
public:
    using State = ToastPanelState;

    // The app's panel, made at the first toast and kept for the life of the process.
    static ToastPanel& shared();

    // Without screens the panel follows Qt's.
    explicit ToastPanel(Screens* screens = nullptr, QObject* parent = nullptr);
    ~ToastPanel() override;

    const State& state() const { return m_state; }
    // The window, made on first use.
    ToastView* panel();

    void show(const ToastMessage& message);
    void scheduleHide(int delayMs);
    void hide();
    // Runs the action of the toast with this id, when it still is the toast shown, then hides the
    // panel only if that toast is still the one shown (the action may have raised another).
    void performAction(const QUuid& pressed);
    void hoverChanged(bool inside);

    // The announcement a screen reader hears for a toast.
    static QString announcement(const ToastMessage& message);
    // How long a toast stays, in milliseconds.
    static int hideDelay(const ToastMessage& message, bool screenReaderRunning);
    // The panel's frame in stored coordinates: centred on the visible frame of the first screen
    // whose frame holds the pointer (else the main screen, else the first), 40 above its bottom.
    static std::optional<QRectF> frameFor(const QList<Screens::Screen>& screens,
                                          const std::optional<Screens::Screen>& mainScreen, const QPointF& pointer);

    // The delay of the pending auto-hide; absent when none is pending.
    std::optional<int> pendingHideDelay() const;
    bool orderOutPending() const { return m_orderOut.isActive(); }
    // Tests shorten every wait by this factor.
    void setTimeScale(double scale) { m_timeScale = scale; }

Q_SIGNALS:
    // Posted for every toast, whether a screen reader runs or not.
    void announced(const QString& text);
    // The toast with this id has faded out and the panel is gone from the screen.
    void left(const QUuid& id);

private:
    int scaled(int ms) const;

    State m_state;
    Screens* m_screens;
    ToastView* m_panel = nullptr;
    QTimer m_hideTimer;
    int m_hideDelay = 0;
    QTimer m_orderOut;
    double m_timeScale = 1.0;
};

// Hands the model's toasts to the panel, and tells the model when one has left the screen, so a
// toast waiting for it comes up only then.
class ToastPanelPresenter : public ToastPresenter {
public:
    ToastPanelPresenter(AppModel& model, ToastPanel& panel);
    ~ToastPanelPresenter() override;
    void show(const ToastMessage& toast) override;

private:
    ToastPanel& m_panel;
    QMetaObject::Connection m_left;
};
