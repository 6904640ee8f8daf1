#pragma once

#include "UI/FeatureViews.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class AppModel;
class BlockListView;
class Calendar;
class EditorDoc;
class LockedNoteView;
class Note;
class NotePageHeader;
class QDialog;
class QLabel;
class QMimeData;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RowTextField;
class VersionHistoryView;

// The page of one note: the header bar over a scrolling column of the "Edited" line, the title,
// the blocks, an end area that adds a block or takes a dragged one, and the notes that link here.
// While the lock hides the note the column gives way to the locked view. The page owns the note's
// editor document while it lives and publishes it as the model's active editor; going away it
// writes pending typing and withdraws it. The version history sheet opens while the notes window
// asks for it and the note is not hidden. Title edits are stored at once and are not undoable.
// Main thread only.
class NoteEditorView : public QWidget {
    Q_OBJECT
public:
    NoteEditorView(AppModel& model, Note& note, QWidget* parent = nullptr, DatabaseBlockFactory databases = {});
    ~NoteEditorView() override;

    // The shape of `NotePageFactory`.
    static QWidget* make(AppModel& model, Note& note, QWidget* parent);

    // Database blocks are shown through this maker; without one, as a plain placeholder row.
    void setDatabaseBlockFactory(DatabaseBlockFactory databases);
    // "Lock Note" / "Remove Lock" of the More menu; the note lock's owner hands it over.
    void setLockToggle(std::function<void(Note&)> toggle);

    EditorDoc& doc() const { return *m_doc; }
    const QUuid& noteID() const { return m_noteID; }
    bool isLocked() const;

    NotePageHeader* header() const { return m_header; }
    BlockListView* blockList() const { return m_list; }
    RowTextField* titleField() const { return m_title; }
    QScrollArea* scrollArea() const { return m_scroll; }
    LockedNoteView* lockedView() const { return m_locked; }
    QWidget* endArea() const { return m_end; }
    // "Edited 9:41 AM", "·", "3 blocks".
    QString metaText() const;
    // The linking notes' titles as the rows show them, and the section's heading (empty without any).
    QStringList backlinkTitles() const;
    QString backlinksHeading() const;
    // The open history sheet, or null.
    VersionHistoryView* historyView() const;

    // The end area's click, and a block dragged onto it: true when it was taken.
    void clickEndArea();
    bool dropOnEndArea(const QMimeData* data);
    // The title field's Return: the caret to the start of the first text block. False when the
    // note has none.
    bool submitTitle();
    // "Version History…": pending typing first, then the sheet.
    void showHistory();

    // "1 block", "2 blocks".
    static QString blockCountText(int count);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The page given the keyboard as a whole hands it to its first text block, or its title.
    void focusInEvent(QFocusEvent* event) override;
    // Tab goes through the page in the order it shows: the header's buttons, the title, each
    // block's controls in the blocks' order (rows are made and reused out of order), the links
    // here; then on out of the page. Ctrl+Tab leaves a text block, whose Tab indents.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildColumn();
    void refresh();
    void refreshMeta();
    void refreshTitle();
    void refreshBacklinks();
    void refreshLock();
    void titleFocusCheck();
    void historyRequested();
    void closeHistory();
    // The controls Tab stops on inside one part of the page, in the window's focus order.
    QList<QWidget*> tabStopsIn(QWidget* part) const;
    // Writes pending typing, withdraws the document as the active editor and closes the "/" menu.
    void leave();

    AppModel& m_model;
    QUuid m_noteID;
    std::unique_ptr<EditorDoc> m_doc;
    std::function<void(Note&)> m_toggleLock;
    NotePageHeader* m_header = nullptr;
    QStackedWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    LockedNoteView* m_locked = nullptr;
    QLabel* m_edited = nullptr;
    QLabel* m_count = nullptr;
    RowTextField* m_title = nullptr;
    BlockListView* m_list = nullptr;
    QWidget* m_end = nullptr;
    QWidget* m_backlinks = nullptr;
    QVBoxLayout* m_backlinkRows = nullptr;
    QLabel* m_backlinkHeading = nullptr;
    QStringList m_backlinkTitles;
    QList<QUuid> m_shownBacklinks;
    QPointer<QDialog> m_sheet;
    QPointer<VersionHistoryView> m_history;
    // Where the keyboard was in the page when it went nowhere (Escape ends editing): Tab and
    // Shift+Tab go on from there rather than from the window's far end.
    QPointer<QWidget> m_leftFrom;
    QPointer<QWidget> m_watchedWindow;
};
