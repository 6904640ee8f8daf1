#pragma once

#include "Notes/NotesWindow.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class AppModel;
class FolderOps;
class FolderStore;
class NotesUI;

// Makes the one notes window on first use, brings it forward on every request, keeps its frame
// and split, and tidies up when it closes: the open editor's typing is committed and the notes are
// saved. Lives as long as the app. Main thread only.
class NotesWindowController : public QObject {
    Q_OBJECT
public:
    struct Services {
        NotesWindow::Services window;
        // Whether the app shows in the task bar (true) or only through its windows and tray (false).
        std::function<void(bool regular)> setInTaskBar;
        // Hides the slash menu's panel.
        std::function<void()> hideSlashMenu;
    };

    // The settings keys of the window's frame and of its split.
    static inline const QString frameKey = QStringLiteral("NotesMain");
    static inline const QString splitKey = QStringLiteral("NotesMainSplit");

    NotesWindowController(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, Services services,
        QObject* parent = nullptr);
    ~NotesWindowController() override;

    // Creates the window on first use, puts the app in the task bar, raises and activates the window
    // and ticks the checklist's "open the app" step.
    void show();
    // The window; null before the first `show`.
    NotesWindow* window() const { return m_window; }
    // Shown and not minimised.
    bool visible() const { return m_window && m_window->isVisible() && !m_window->isMinimized(); }
    // Writes the frame and the split to the settings.
    void saveLayout();

private:
    void create();
    void closed();

    AppModel& m_model;
    NotesUI& m_ui;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
    Services m_services;
    QPointer<NotesWindow> m_window;
    // Frames are written a moment after the last move or resize.
    QTimer m_saveLayout;
};
