#pragma once

#include "Model/InkTool.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Turns "e" and "p" into eraser and pen while the pointer rests over an ink canvas. Each canvas owns
// one handler and starts it while the pointer is over it; the handler that started last is the
// active one, and one application-wide key filter serves them all while one is active. A key is
// taken only when no text has the focus of its window and that window is the one under the pointer.
// Main thread only.
class InkKeys {
public:
    using SetMode = std::function<void(InkTool::Mode)>;

    InkKeys() = default;
    ~InkKeys();
    InkKeys(const InkKeys&) = delete;
    InkKeys& operator=(const InkKeys&) = delete;

    void start(SetMode setMode);
    void stop();
    bool started() const { return bool(m_setMode); }

    static InkKeys* active();
    static bool monitorInstalled();

    // The mode a key press asks for: none for any other key, and for any with Shift, Ctrl, Alt or Meta.
    static std::optional<InkTool::Mode> modeForKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Whether the widget takes typed text, so its keys never switch the tool.
    static bool isTextInput(const QWidget* widget);
    // The top-level window under the pointer; the platform's window stack decides where it is known.
    // Tests replace it.
    static void setWindowAtPointer(std::function<QWidget*()> lookup);

private:
    class Monitor;
    static bool deliver(QWidget* window, InkTool::Mode mode);

    SetMode m_setMode;
};
