#pragma once

#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/NotesWindowService.h"
#include "Notes/NotesWindowController.h"
#include "Shell/LaunchServices.h"

#include <QPointer>

class AppModel;
class NoteLock;
class SlashMenuPanel;

// The notes window as the rest of the app reaches it: the shell's commands (menus, tray, palette,
// links) and the model's note operations both land on the one window controller, with the folder
// store and operations it shows, and the one "/" menu panel the note pages type into. Registers
// itself with the model for its lifetime.
class NotesWindowWiring : public NotesWindowCommands, public NotesWindowService {
public:
    NotesWindowWiring(AppModel& model, NotesWindowController::Services services);
    ~NotesWindowWiring() override;
    NotesWindowWiring(const NotesWindowWiring&) = delete;
    NotesWindowWiring& operator=(const NotesWindowWiring&) = delete;

    // The lock the Note menu's "Lock Note" goes through; made later in the launch.
    void setNoteLock(NoteLock* lock) { m_lock = lock; }
    // Moves the first start's greeting out of the way of the window's first place where the
    // screen has no room for both; true when it moved anything.
    void setMakeRoom(std::function<bool()> makeRoom) { m_makeRoom = std::move(makeRoom); }
    // Told when the window opens at the place it had before: what lies under it may move away.
    void setOpenedAtItsPlace(std::function<void()> opened) { m_openedAtItsPlace = std::move(opened); }
    NotesWindowController& controller() { return m_controller; }
    FolderStore& folders() { return m_folders; }
    FolderOps& folderOps() { return m_folderOps; }

    // Both sides' "show".
    void show() override;
    void setCanvasFilter() override;
    void setAllNotesFilter() override;
    void setShowHistory(bool show) override;
    void reconcileFolders(const QList<Note*>& notes) override;
    void newFolder() override;
    void toggleLock(Note& note) override;
    std::optional<QString> folderFilter() const override;
    void focusTitleFor(const QUuid& noteID) override;

private:
    AppModel& m_model;
    NotesUI& m_ui;
    FolderStore m_folders;
    FolderOps m_folderOps;
    NotesWindowController m_controller;
    NoteLock* m_lock = nullptr;
    std::function<bool()> m_makeRoom;
    std::function<void()> m_openedAtItsPlace;
    // Rides on the window typed in while shown, which then owns it: held weakly.
    QPointer<SlashMenuPanel> m_slashMenu;
};

class HotKeys;
class QtAppPlatform;

// What the window needs of the running app: the page and canvas makers, the menus for its menu
// bar, the capture key's text, the task bar switch and the slash menu.
NotesWindowController::Services notesWindowServices(
    QtAppPlatform& platform, HotKeys& hotKeys, std::function<void(Note&)> toggleLock);
