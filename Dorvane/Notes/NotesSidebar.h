#pragma once

#include "PaperColor.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <functional>

class AppModel;
class QAbstractButton;
class FolderOps;
class FolderStore;
class NotesUI;
class SidebarModel;
class TypeAhead;

// The stacked sheets of a pad row: one 10 × 10 square per colour, the last at the top-left and each
// one before it 3 further right and down, inside a 14 × 14 frame.
void paintPadIcon(QPainter& painter, const QPointF& topLeft, const QList<PaperColor>& colors);

// The name field of a folder row being renamed: Return commits, Escape lets go, and losing the
// focus commits while the rename is still this folder's.
class FolderNameField : public QLineEdit {
    Q_OBJECT
public:
    FolderNameField(QString path, FolderStore& folders, FolderOps& folderOps, QWidget* parent = nullptr);
    const QString& path() const { return m_path; }
    // Renames when the folder store still names this folder as the one being renamed; closes the field.
    void commit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_path;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
};

// The sidebar's list: rows painted by kind, notes dropped on the Drawer and on folders, and the
// highlight of the folder row a note drag hovers.
class SidebarTree : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarTree(QWidget* parent = nullptr);
    const QPersistentModelIndex& dropTarget() const { return m_dropTarget; }
    // Letters pick a row only while the user put the keyboard here (`TypeAhead`).
    void keyboardSearch(const QString& search) override;
    // What a click on the row does: a selectable row is chosen, a button row acts.
    void press(const QModelIndex& row);

Q_SIGNALS:
    // A folder row's rename, asked for by assistive technology.
    void renameRequested(const QModelIndex& row);

protected:
    // A right click opens a folder's menu on its row without choosing the folder.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTarget(const QModelIndex& index);
    QPersistentModelIndex m_dropTarget;
    TypeAhead* m_typeAhead;
};

// The left column of the notes window: a list whose selection is the window's filter, with Quick
// Capture, pads, folders (renamed in place, their notes dropped on them), databases and tags around
// it, and a footer that says whether the notes are being saved.
class NotesSidebar : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // The shown shortcut of the capture hot key; empty when it has none.
        std::function<QString()> captureKeys;
    };

    NotesSidebar(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, Services services,
        QWidget* parent = nullptr);

    SidebarModel& sidebarModel() const { return *m_model; }
    SidebarTree* tree() const { return m_tree; }
    // The open name field, or null.
    FolderNameField* nameField() const;
    // The context menu of a folder row.
    QMenu* folderMenu(const QModelIndex& index, QWidget* parent);
    // What a click on a row does (button rows act; selectable rows are chosen by the selection).
    void activate(const QModelIndex& index, const QPoint& at = {});
    // Where the Folders heading's "+" sits in its row, and the button itself.
    static QRect newFolderButton(const QRect& row);
    QAbstractButton* newFolderButton() const;
    // The tag chips' texts and which is checked (the filter's), in order.
    QStringList tagChips() const;
    // Where a top-level folder's disclosure chevron sits in its row.
    static QRect disclosureButton(const QRect& row);
    // The width at which the Quick Capture row shows its title and key cap whole.
    int captureRowWidth() const;

private:
    void followFilter();
    void followFolded();
    void followRenaming();
    void placeTags();
    // Checks the chip of the tag that is the filter and no other.
    void markTags();

    AppModel& m_app;
    NotesUI& m_ui;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
    Services m_services;
    SidebarModel* m_model;
    SidebarTree* m_tree;
    QPersistentModelIndex m_renamed;
    QPointer<QAbstractButton> m_newFolder;
    bool m_following = false;
};
