#pragma once

#include "Model/NotesUI.h"
#include "PaperColor.h"

#include "Notes/NextTurn.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class FolderOps;
class FolderStore;

// The notes sidebar's rows, top to bottom: Quick Capture, the five library rows, the pads, the
// folders (a top-level folder holds its subfolders as children), the databases and the tag cloud,
// each section behind a heading. Only library and folder rows can be selected; their filter is the
// selection. The Drawer and folder rows take dropped note references. Worked out again whenever
// what they show changes; never while a folder's name is being edited, so the field survives.
class SidebarModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind : int { capture, library, heading, pad, folder, database, tagCloud };
    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind
        SymbolRole,                  // QString
        CountRole,                   // int; invalid when the row shows none
        PathRole,                    // QString, folder rows
        CanNestRole,                 // bool, folder rows
        IdRole,                      // QUuid: the pad of a pad row, the note of a database row
        HiddenRole,                  // bool, pad rows
        PadColorsRole,               // QVariantList of PaperColor, front sheet first
        TagsRole,                    // QStringList, the tag cloud
        FilterIndexRole,             // int, library rows: their place in `libraryFilters`
    };

    struct Library {
        QString title;
        QString symbol;
        NotesFilter filter;
    };
    static const QList<Library>& library();

    // Notes in the folder or below it; locked ones count too.
    static int folderCount(const QList<class Note*>& notes, const QString& path);
    // The twelve most used tags, ties by name.
    static QStringList topTags(const QHash<QString, int>& counts);

    SidebarModel(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

    // The filter a row stands for; none for rows that are not selectable.
    std::optional<NotesFilter> filterOf(const QModelIndex& index) const;
    // The row standing for a filter; invalid when none does (a tag).
    QModelIndex indexOf(const NotesFilter& filter) const;
    QModelIndex folderIndex(const QString& path) const;
    QModelIndex headingIndex(const QString& title) const;

    // Works the rows out again now, unless a folder's name is being edited: then once it is done.
    void refresh();
    // The pause that keeps the rows while a name field is open.
    void setEditing(bool editing);

private:
    struct Row {
        Row(RowKind kind, QString title, int count = -1, QString path = {})
            : kind(kind), title(std::move(title)), count(count), path(std::move(path))
        {
        }
        RowKind kind;
        QString title;
        int count = -1;
        QString path;
        QUuid id;
        bool hidden = false;
        QVariantList colors;
        QStringList tags;
        int library = -1;
        QStringList children;
        QList<int> childCounts;
    };
    const Row* rowAt(const QModelIndex& index) const;

    AppModel& m_model;
    NotesUI& m_ui;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
    QList<Row> m_rows;
    bool m_editing = false;
    bool m_stale = false;
    NextTurn m_nextTurn{this, [this] { refresh(); }};
};
