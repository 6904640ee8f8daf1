#pragma once

class QApplication;
class QWidget;
class WindowSystem;

// Windows that must not be hidden by floating stickies: the alert panel and every question the
// user must answer. Floating desk windows share the window manager's top layer with them, where
// the newest raise wins, so these go on that layer and are raised again after any desk window.
namespace AboveDesk {

// Puts `window` on the floating level (through `windows` when it works, else Qt's stay-on-top
// hint on the native window) and keeps it above the desk windows while it lives.
void keep(QWidget& window, WindowSystem* windows);
// A desk window came to the front: the kept windows are raised over it on the next turn.
void deskWindowRaised();
// Brings an ordinary window of the app (settings, help, About) to the front with the keyboard,
// above the floating stickies. It shares their level only while it is the active window, so
// the windows of other applications cover it again once the user turns to them.
void bringToFront(QWidget& window);
// Shows a question that is not modal as every modal one is shown: kept above the desk, with
// the keyboard.
void showQuestion(QWidget& window);
// Every modal window the app shows from now on is kept above the desk and takes the keyboard
// (through the desk's window system, FloatingPanel::windowSystem()).
void keepModalWindows(QApplication& app);

} // namespace AboveDesk
