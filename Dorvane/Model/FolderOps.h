#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class FolderStore;
class NotesUI;

// Creating, renaming and deleting folders and moving notes into them, each one named undo step.
// Main thread only.
class FolderOps {
public:
    // `showWindow` brings the notes window forward (none: nothing to show).
    FolderOps(AppModel& model, FolderStore& folders, NotesUI& ui, std::function<void()> showWindow = {});

    // "New Folder", "New Folder 2", ... at the top level or under the parent, with its name field open.
    QString newFolder(const std::optional<QString>& parent);
    // False when the name is refused (reserved, or taken in any letter case); true otherwise.
    bool renameFolder(const QString& path, const QString& input);
    // The folder and everything below it go; their notes go to the Drawer.
    void deleteFolder(const QString& path);
    // Notes already in the folder and unknown ids are left alone; nothing left records no step.
    void moveNotes(const QList<QUuid>& ids, const QString& folder);

private:
    AppModel& m_model;
    FolderStore& m_folders;
    NotesUI& m_ui;
    std::function<void()> m_showWindow;
};
