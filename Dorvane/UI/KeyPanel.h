#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

// The borderless panel behind every transient keyboard surface (quick capture, the command
// palette, the reminder picker, the tray popover): it floats above normal windows, stays out of
// the task bar and the window cycle, takes the keyboard when shown, and reports two things to its
// owner: that it lost the keyboard (the user went elsewhere) and that the user pressed Escape.
// It is made once, shown and hidden again and again, never closed; the owner puts its content in.
class KeyPanel : public QWidget {
    Q_OBJECT
public:
    // Where the panel stacks: modal panels (capture, palette) or pop-up menus (picker, popover),
    // both above every normal and floating window.
    enum class Level : int {
        modalPanel = 8,
        popUpMenu = 101,
    };

    // `allWorkspaces`: present on every workspace; otherwise it opens on the one in view.
    KeyPanel(const QSize& contentSize, Level level, bool allWorkspaces, QWidget* parent = nullptr);
    ~KeyPanel() override;

    Level level() const { return m_level; }
    bool allWorkspaces() const { return m_allWorkspaces; }

    // Each runs after the panel lost the keyboard; a no-op until the owner sets it.
    std::function<void()> onResign;
    // Escape, or a cancel a view hands up with `cancel()`; a no-op until the owner sets it.
    std::function<void()> onCancel;

    // The content fills the panel; the panel owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    // Shows the panel in front and gives it the keyboard.
    void makeKeyAndOrderFront();
    void orderOut();
    // Runs `onCancel`.
    void cancel();

    // An input method is composing text in the panel: Escape belongs to it then.
    bool composing() const { return m_composing; }
    // Plain Escape: no Shift, Ctrl, Alt or Meta held (Caps Lock and the keypad do not count).
    static bool isPlainEscape(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isMine(QObject* object) const;

    Level m_level;
    bool m_allWorkspaces;
    QWidget* m_content = nullptr;
    bool m_composing = false;
    bool m_filtering = false;
};
