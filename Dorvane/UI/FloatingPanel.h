#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class HoverContainer;
class PanelUI;
class Sticky;
class QKeyEvent;
class QVariantAnimation;
class WindowSystem;

// In-process notices of the floating windows, for the bodies inside them.
class PanelNotices : public QObject {
    Q_OBJECT
public:
    static inline const QString emptyRowBackspaceName = QStringLiteral("Dorvane.emptyRowBackspace");
    static PanelNotices& shared();

Q_SIGNALS:
    // Backspace in an empty text row of the window showing this sticky.
    void emptyRowBackspace(const QUuid& stickyID);
};

// The window of every small floating thing: stickies, pads, desktop cards. A frameless top-level
// window whose content is grown by a transparent margin on every side, where shadows and effects
// draw; only the content (and a thin band) takes clicks. It never activates by being shown.
// A window that may be opaque is, when made while no compositor runs: no margin, no alpha, cut
// to its paper (half the drawing buffer, no clearing, far less work for the X server).
// Frames handed in and out are content rectangles in Qt's global coordinates.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 36;

    enum class Level : int {
        desktop = 0,  // above the desktop, below every normal window
        floating = 3, // above every normal window
    };
    static std::optional<Level> levelFromRaw(int raw);
    static constexpr Level desktopLevel = Level::desktop;

    // The process's window manager helper; panels work without one (plain Qt hints, no shapes).
    static void setWindowSystem(WindowSystem* windows);
    static WindowSystem* windowSystem();
    // Asks again whether a compositor runs; shapes set afterwards follow the answer.
    static void refreshCompositing();
    // Makes the native window of `panel`, a top-level meant to stay on top. With `windows` it is on
    // every workspace, out of task bars, and kept above normal windows by `windows` instead of Qt's
    // hint: Qt makes a window anew at its first show when that hint changes after it was made.
    static void makeOnTopDeskWindow(QWidget& panel, WindowSystem* windows);

    // `minimumSize` is the smallest window with the full clear margin (an opaque window takes off
    // the margin it lacks); given here, it is on the native window from the start.
    explicit FloatingPanel(const QRect& contentRect, bool mayBeOpaque = false, QSize minimumSize = {});
    ~FloatingPanel() override;

    PanelUI& ui() const { return *m_ui; }
    HoverContainer* container() const { return m_container; }
    // Hosts the content in a hover container that fills the window.
    void setContent(QWidget* content);

    static QRect windowFrame(const QRect& contentRect, int margin = inset);
    // The clear margin around the content when not widened: `inset`, or 0 for an opaque window.
    int clearMargin() const { return m_clearMargin; }
    bool isOpaque() const { return m_clearMargin == 0; }
    QRect contentFrame() const;
    virtual void setContentFrame(const QRect& rect, bool animated);
    // The user took hold of the window: it stops where it is.
    void stopFrameAnimation();
    // Escape: gives up the keyboard and hands activation back.
    virtual void dismissPanel();
    // The sticky this window shows; none for windows that show no sticky.
    virtual std::optional<QUuid> objectID() const { return std::nullopt; }
    // The model that sticky belongs to; none for windows that show no sticky.
    virtual AppModel* objectModel() const { return nullptr; }
    // Widens the transparent margin at once and restores it `delayMs` later, then completes.
    virtual void setExtraMargin(int extra, int delayMs, std::function<void()> completion);
    // Widens the transparent margin until told otherwise (0 narrows it back); the content keeps
    // its size and its place on screen.
    void setHeldMargin(int extra);

    Level level() const { return m_level; }
    // Switches the live window; it is never re-created for it.
    void setLevel(Level level);

    // Shows the window in front within its level without activating anything; a window the
    // window manager minimised comes back too.
    void orderFrontRegardless();
    // Shown and not minimised: what the desk expects of each of its windows.
    bool isOnScreen() const { return isVisible() && !isMinimized(); }
    void orderOut();
    // Shows, raises and gives it the keyboard.
    void makeKeyAndOrderFront();

    // Set while the user resizes the window by its grip.
    bool inLiveResize() const { return m_inLiveResize; }
    void setInLiveResize(bool on) { m_inLiveResize = on; }

    // Cut to the paper because no compositor draws translucent margins: views drop their shadows.
    bool isMasked() const { return m_masked; }
    // Rounds the paper's corners by `radius` in the cut (0: square paper).
    void setPaperRadius(qreal radius);
    void setAccessibilityLabel(const QString& label);

    // Keys the window acts on before the focused view sees them; true when consumed.
    bool performKeyEquivalent(QKeyEvent* event);
    bool wantsKeyEquivalent(QKeyEvent* event) const;

Q_SIGNALS:
    // Each time the window is brought to the front of its level.
    void orderedFront();
    // The window took the keyboard (which may also have raised it).
    void activated();

protected:
    // The part of the content that is paper, in window coordinates: what stays when the window is cut.
    virtual QRegion paperRegion() const;
    void updateShape();

    bool event(QEvent* event) override;
    // The window has no close button: a window manager's close is refused (quitting still closes it).
    void closeEvent(QCloseEvent* event) override;
    // Nor a minimise button: minimised by the window manager, it comes straight back.
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The sticky's menu, opened by the keyboard's context-menu keys.
    void openStickyMenuFromKeyboard(Sticky& sticky);
    friend class PanelKeyFilter;
    // The empty-row notice, before the focused view takes the key.
    void noteKeyPress(QKeyEvent* event);
    void applyLevel();
    // Sets the window frame and keeps the container and the shape in step with it.
    void place(const QRect& frame);
    void fit();

    std::unique_ptr<PanelUI> m_ui;
    HoverContainer* m_container = nullptr;
    QVariantAnimation* m_frameAnimation = nullptr;
    Level m_level = Level::desktop;
    bool m_levelApplied = false;
    bool m_inLiveResize = false;
    bool m_masked = false;
    qreal m_paperRadius = 0;
    bool m_shownBefore = false;
    int m_clearMargin = inset;
};

// Whether Caps Lock was on for a key event (Qt keeps it out of the modifiers).
bool capsLockOn(const QKeyEvent* event);
