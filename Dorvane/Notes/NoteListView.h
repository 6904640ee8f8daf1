#pragma once

#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

class AppModel;
class EmptyState;
class FolderOps;
class FolderStore;
class Note;
class NoteListModel;
class NotesUI;
class QLabel;
class QLineEdit;
class QStackedWidget;
class BarButton;

// Lets the column's colour show through a view or field: the page shows behind the notes.
void clearBackground(QWidget& widget);

// Paints the note list's headings and rows: a row is the title line, the date and preview over
// at most two lines, and the folder line, in a fixed height so that a long list lays out at once.
class NoteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 78;
    static constexpr int headingHeight = 28;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The part of the list being repainted (none: all of it). A note row's texts and marks are
    // laid out only when they reach into it: a fading scroll bar repaints the strip under it every
    // frame, and the rows' texts would cost a long list's key more than the search itself.
    void setExposed(const QRect& exposed) { m_exposed = exposed; }

private:
    QRect m_exposed;
};

// The middle column of the notes window: the filter's title with the new-note button, the search
// field, and the notes the filter and search keep, grouped by date. Choosing a row opens the note;
// rows drag as note references and carry the note's menu.
class NoteListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 244;

    NoteListView(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, QWidget* parent = nullptr);

    NoteListModel& listModel() const { return *m_listModel; }
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QString headerTitle() const;
    // The body's placeholder when no note is listed; null while notes are listed.
    const EmptyState* placeholder() const;

    // The row's menu for a note, as the context menu shows it.
    QMenu* noteMenu(Note& note, QWidget* parent);
    // "New Folder…" of the row's menu: one undo step that makes the folder and moves the note in.
    void moveToNewFolder(Note& note);
    // What a dragged row shows beside the pointer: the note's title on a small label; `hotSpot` puts
    // it up and to the right of the pointer, so the row it will land in stays in sight.
    static QPixmap dragImage(const QString& title, const QWidget& forLook, QPoint* hotSpot);
    // Folds an unfolded group and unfolds a folded one.
    void toggleGroup(const QModelIndex& heading);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads every note's search text from the store, then the list's texts to match, a part at a
    // time on the following turns, so the first key typed does not wait for all of it.
    void readAheadForSearch();
    // Down in the search field: the keyboard moves to the selected note's row, or the first note's.
    bool enterResults();

    void rebuilt();
    void followSelection();
    void chosen(const QModelIndex& current);

    AppModel& m_model;
    NotesUI& m_ui;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
    NoteListModel* m_listModel;
    QLabel* m_title;
    QLineEdit* m_search;
    BarButton* m_clear;
    QStackedWidget* m_body;
    QListView* m_list;
    bool m_readingAhead = false;
    EmptyState* m_empty;
    // Set while the list follows the model's selection, so that following never opens a note.
    bool m_following = false;
};
