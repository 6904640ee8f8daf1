#pragma once

#include "UI/FeatureViews.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class EmptyState;
class FolderOps;
class FolderStore;
class NoteListView;
class NotesSidebar;
class NotesUI;
class QMenuBar;
class QSplitter;
class QStackedWidget;

// The notes window: the sidebar beside the detail, which is the canvas for the Canvas filter and
// otherwise the note list beside the selected note's page. A page is made fresh for every note
// shown, by the page maker the app hands over; without one (and without a canvas maker) a plain
// placeholder stands in.
class NotesWindow : public QWidget {
    Q_OBJECT
    // Whether the sidebar shows (it goes when the divider is dragged to the edge).
    Q_PROPERTY(bool sidebarShown READ sidebarShown)
public:
    struct Services {
        NotePageFactory notePage;
        CanvasViewFactory canvas;
        // The app's menus for the window's menu bar; none leaves the window without one.
        std::function<QMenuBar*(QWidget* window)> menuBar;
        // The shown shortcut of the capture hot key.
        std::function<QString()> captureKeys;
        // Whether closing leaves the window in the task bar, minimised, instead of hiding it.
        std::function<bool()> closeToTaskBar;
    };

    static constexpr QSize defaultFrame{1060, 680};
    static constexpr QSize smallestFrame{760, 440};

    NotesWindow(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, Services services,
        QWidget* parent = nullptr);
    void setCloseToTaskBar(std::function<bool()> closeToTaskBar) { m_services.closeToTaskBar = std::move(closeToTaskBar); }

    NotesSidebar* sidebar() const { return m_sidebar; }
    NoteListView* noteList() const { return m_list; }
    QSplitter* splitter() const { return m_splitter; }
    // What the note area shows: the note's page, its stand-in or the "No Note Selected" placeholder.
    QWidget* notePage() const { return m_page; }
    // The note the page shows; none for the placeholder.
    std::optional<QUuid> pageNote() const { return m_pageNote; }
    // The canvas while the Canvas filter is chosen; null otherwise.
    QWidget* canvas() const { return m_canvas; }

    bool sidebarShown() const;

    // The first showing selects the most recently updated note when none is selected.
    void selectFirstNoteIfNone();

public Q_SLOTS:
    // Edit › Find…: the keyboard goes to the note list's search field (from the canvas, the list
    // of all notes comes back first).
    void performFindPanelAction();
    // View › Show Sidebar / Hide Sidebar.
    void toggleSidebar();

Q_SIGNALS:
    // The user closes the window; it hides (or minimises) and stays for the next showing.
    void closing();
    // The frame or the split moved.
    void layoutChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followFilter();
    void followNote();
    // The keyboard goes to the note's page (after the canvas that had it went away).
    void pageTakesKeyboard();
    void applyPalette();

    AppModel& m_model;
    NotesUI& m_ui;
    Services m_services;
    QSplitter* m_splitter;
    NotesSidebar* m_sidebar;
    QStackedWidget* m_detail;
    QWidget* m_notes;
    NoteListView* m_list;
    QWidget* m_noteArea;
    QPointer<QWidget> m_page;
    std::optional<QUuid> m_pageNote;
    QPointer<QWidget> m_canvas;
    // Until the loop's next turn, a page made for a newly selected note takes the keyboard.
    bool m_keyboardToPage = false;
};
