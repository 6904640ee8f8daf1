#pragma once

#include "Notes/NoteListRules.h"

#include "Notes/NextTurn.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <QUuid>

class AppModel;
class FolderStore;
class Note;
class NotesUI;

// The rows of the note list: a heading per date group that holds notes, then that group's notes
// unless it is folded; one flat run of notes while a search is typed. Rows are worked out from the
// model each time something they show changes; a row reads its note's fields only when drawn, so
// ten thousand notes cost one pass over the list and no widgets.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // RowKind
        NoteIdRole,                  // QUuid of a note row
        GroupRole,                   // NoteGroup raw value of a heading
        FoldedRole,                  // bool, headings
        CountRole,                   // int, the heading's note count
        LockedRole,                  // bool, note rows: the stored lock flag
        PinMarkRole,                 // bool, note rows: pinned or on the desktop
        PreviewRole,                 // QString, note rows: "<date>  <snippet or Locked>"
        DateRole,                    // QString, note rows: the date part of the preview
        FolderRole,                  // QString, note rows: the folder's shown name
        SpaceRole,                   // QString, note rows: the folder path
    };
    enum class RowKind : int { heading = 0, note = 1 };

    NoteListModel(AppModel& model, NotesUI& ui, FolderStore& folders, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    // The notes the list shows (folded ones included), in order.
    const QList<Note*>& visibleNotes() const { return m_visible; }
    // The row of a note; none when it is not shown.
    std::optional<int> rowOf(const QUuid& id) const;
    Note* noteAt(int row) const;
    bool searching() const;

    // Reads what the first key of a search would read of up to `part` more of the shown notes;
    // true once nothing is left to read.
    bool readAheadForSearch(qsizetype part);

    // Works the rows out again now (the list does so by itself when what it shows changes).
    void refresh();

private:
    // A key typed: a search that narrows the last one looks only at the notes shown, unless
    // anything they were chosen by changed since.
    void searched();
    void rebuild(bool narrowing);
    void changed();

    struct Row {
        RowKind kind;
        NoteGroup group;
        Note* note;
        int count;
    };

    AppModel& m_model;
    NotesUI& m_ui;
    FolderStore& m_folders;
    NoteSearch m_search;
    QList<Note*> m_visible;
    QList<Row> m_rows;
    QSet<QUuid> m_onDesk;
    QDateTime m_now;
    // The search and filter the shown notes were chosen by; whether nothing else they depend on
    // (the notes, the desk, the unlocked notes) changed since.
    QString m_searched;
    // The folded texts the shown notes matched by, one each, while narrowing.
    QStringList m_shownTexts;
    NotesFilter m_filtered;
    bool m_current = false;
    NextTurn m_nextTurn{this, [this] { refresh(); }};
};
