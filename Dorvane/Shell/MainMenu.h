#pragma once

#include "Shell/LaunchServices.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AppModel;
class Note;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The app's menu bar, built once at launch: eight menus whose items run the app's commands. The
// shell owns the menus and their actions; a main window shows them in a QMenuBar of its own
// (`makeMenuBar`), and their key equivalents work in every window of the app, text fields
// included, once `installKeyEquivalents` ran. Items that act on the focused widget ("Cut",
// "Close", ...) are sent to it the way a text view or a window expects.
class MainMenu : public QObject {
    Q_OBJECT
public:
    // What the menu opens besides the services.
    struct Panels {
        std::function<void()> showAboutPanel;
        std::function<void()> showHelp;
    };

    // Builds the menus. Items that act on the model capture `model` now.
    static std::unique_ptr<MainMenu> build(AppModel& model, const LaunchServices& services, Panels panels);
    ~MainMenu() override;

    // The eight menus in order: the app menu "Dorvane", File, Edit, Format, View, Note, Window, Help.
    const QList<QMenu*>& menus() const { return m_menus; }
    QMenu* windowsMenu() const { return m_menus.value(6); }
    QMenu* helpMenu() const { return m_menus.value(7); }
    // An item by its title as shown ("Quit Dorvane"), or null.
    QAction* item(const QString& title) const;
    // An item's title as shown (menu texts double "&" to keep it from becoming a mnemonic).
    static QString titleOf(const QAction* action);
    // The design's symbol name of an item, empty when it has none.
    static QString symbolOf(const QAction* action);

    // A menu bar for a main window, showing these menus.
    QMenuBar* makeMenuBar(QWidget* window) const;

    // Lets every window of the app answer the items' key equivalents, ahead of text fields
    // (so Ctrl+Z in a field undoes the model, as every window shares one undo history).
    void installKeyEquivalents();
    // The item a key press in `focus` runs: items that act on the app always; items sent to the
    // focused widget only where something answers them and Qt's own text widgets do not already.
    QAction* itemForKeys(QKeyCombination keys, QWidget* focus) const;

    // The commands behind View and Note items.
    void showCanvas();
    void togglePresentation();
    void withSelectedNote(const std::function<void(Note&)>& body);
    // Writes the open editor's typing first; nothing for a locked note.
    void showVersionHistory();
    void toggleLockOfSelectedNote();
    void openLink(const QUrl& url);

    // Sends a first-responder command ("copy", "performClose", "addFontTrait" with a tag, ...) to
    // the focused widget or the active window; false when nothing answered.
    static bool sendToResponder(const QByteArray& command, int tag = 0);
    // Whether something in the focus chain answers a command.
    static bool hasResponder(const QByteArray& command, int tag, QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens a menu bar's first menu from the keyboard.
    static void openFirstMenu(QMenuBar& bar);
    // Follows Alt pressed and released alone; true when the release opened the active window's menu bar.
    bool altTapped(QEvent* event);
    MainMenu(AppModel& model, const LaunchServices& services, Panels panels);
    void populate();
    bool selectedNoteIsLocked() const;
    QAction* addItem(QList<QAction*>& items, const QString& title, const QString& keys, const QString& symbol,
                     std::function<void()> handler);
    QAction* addResponderItem(QList<QAction*>& items, const QString& title, const QString& keys,
                              const QByteArray& command, int tag = 0);

    AppModel& m_model;
    LaunchServices m_services;
    Panels m_panels;
    QList<QMenu*> m_menus;
    bool m_filterInstalled = false;
    // Alt is down and nothing else was pressed since: its release opens the menu bar.
    bool m_altAlone = false;
};
