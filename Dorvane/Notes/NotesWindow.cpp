#include "Notes/NotesWindow.h"

#include "Model/AppModel.h"
#include "Model/NotesUI.h"
#include "Notes/EmptyState.h"
#include "Notes/NoteListView.h"
#include "Notes/NotesSidebar.h"
#include "Store/Note.h"
#include "UI/Components.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

NotesWindow::NotesWindow(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, Services services,
    QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_ui(ui), m_services(std::move(services))
{
    setWindowTitle(QStringLiteral("Dorvane"));
    setObjectName(QStringLiteral("notes"));
    setMinimumSize(smallestFrame);
    resize(defaultFrame);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (m_services.menuBar) {
        if (QMenuBar* bar = m_services.menuBar(this))
            outer->setMenuBar(bar);
    }

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging the divider to the edge hides the sidebar; the list never goes.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_sidebar = new NotesSidebar(model, ui, folders, folderOps, NotesSidebar::Services{m_services.captureKeys}, m_splitter);
    m_sidebar->setMinimumWidth(200);
    m_sidebar->setMaximumWidth(280);
    m_detail = new QStackedWidget(m_splitter);
    m_notes = new QWidget(m_detail);
    auto* row = new QHBoxLayout(m_notes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new NoteListView(model, ui, folders, folderOps, m_notes);
    row->addWidget(m_list);
    auto* divider = new HairlineDivider(m_notes);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    m_noteArea = new QWidget(m_notes);
    auto* area = new QVBoxLayout(m_noteArea);
    area->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_noteArea, 1);
    m_detail->addWidget(m_notes);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setCollapsible(0, true);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Wide enough for Quick Capture's key cap beside its title, within the sidebar's bounds.
    const int sidebarWidth = std::clamp(m_sidebar->captureRowWidth(), 220, 280);
    m_splitter->setSizes({sidebarWidth, defaultFrame.width() - sidebarWidth});
    outer->addWidget(m_splitter, 1);
    applyPalette();

    connect(m_splitter, &QSplitter::splitterMoved, this, &NotesWindow::layoutChanged);
    connect(&m_ui, &NotesUI::filterChanged, this, &NotesWindow::followFilter);
    connect(&m_model, &AppModel::selectedNoteChanged, this, &NotesWindow::followNote);
    connect(&m_model, &AppModel::notesChanged, this, &NotesWindow::followNote);
    followFilter();
    followNote();
}

void NotesWindow::applyPalette()
{
    QPalette page = palette();
    page.setColor(QPalette::Window, Theme::surface().resolve(Theme::appearanceOf(this)));
    m_noteArea->setAutoFillBackground(true);
    m_noteArea->setPalette(page);
}

void NotesWindow::selectFirstNoteIfNone()
{
    // A selection that names a deleted note is kept too: only no selection at all picks one.
    if (m_model.selectedNote())
        return;
    if (!m_model.notes().isEmpty())
        m_model.setSelectedNote(m_model.notes().first()->uuid());
}

void NotesWindow::followFilter()
{
    const bool canvas = m_ui.filter().kind == NotesFilter::Kind::canvas;
    if (canvas && !m_canvas) {
        // Built fresh each time the canvas is chosen; the canvas keeps its camera elsewhere.
        m_canvas = m_services.canvas ? m_services.canvas(m_model, m_detail)
                                     : new EmptyState(QStringLiteral("rectangle.3.group"), QStringLiteral("Canvas"), {}, m_detail);
        m_detail->addWidget(m_canvas);
        m_detail->setCurrentWidget(m_canvas);
    } else if (!canvas && m_canvas) {
        QWidget* focused = QApplication::focusWidget();
        const bool hadKeyboard = focused && (focused == m_canvas || m_canvas->isAncestorOf(focused));
        m_detail->setCurrentWidget(m_notes);
        m_detail->removeWidget(m_canvas);
        m_canvas->deleteLater();
        m_canvas = nullptr;
        // Leaving the canvas for a note (a card opened): the keyboard follows to the page, not to
        // the first control of the list, where a space would make a new note.
        if (hadKeyboard) {
            m_keyboardToPage = true;
            pageTakesKeyboard();
            QTimer::singleShot(0, this, [this] { m_keyboardToPage = false; });
        }
    }
}

void NotesWindow::pageTakesKeyboard()
{
    if (m_page)
        m_page->setFocus(Qt::OtherFocusReason);
}

void NotesWindow::performFindPanelAction()
{
    if (m_ui.filter().kind == NotesFilter::Kind::canvas)
        m_ui.setFilter(NotesFilter::all());
    QLineEdit* search = m_list->searchField();
    search->setFocus(Qt::ShortcutFocusReason);
    search->selectAll();
}

bool NotesWindow::sidebarShown() const
{
    return m_splitter->sizes().value(0) > 0;
}

void NotesWindow::toggleSidebar()
{
    const int total = m_splitter->width();
    if (sidebarShown())
        m_splitter->setSizes({0, total});
    else
        m_splitter->setSizes({220, std::max(0, total - 220)});
    Q_EMIT layoutChanged();
}

void NotesWindow::followNote()
{
    Note* note = m_model.note(m_model.selectedNote());
    const std::optional<QUuid> wanted = note ? std::optional<QUuid>(note->uuid()) : std::nullopt;
    if (m_page && wanted == m_pageNote)
        return;
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    m_pageNote = wanted;
    if (note) {
        // A new page per note: nothing of the last one's text, focus or scroll position carries over.
        m_page = m_services.notePage
            ? m_services.notePage(m_model, *note, m_noteArea)
            : new EmptyState(QStringLiteral("note.text"), note->title().isEmpty() ? QStringLiteral("Untitled") : note->title(),
                  {}, m_noteArea);
    } else {
        m_page = new EmptyState(QStringLiteral("note.text"), QStringLiteral("No Note Selected"),
            QStringLiteral("Choose a note, or press Ctrl+N."), m_noteArea);
    }
    m_noteArea->layout()->addWidget(m_page);
    m_page->show();
    if (m_keyboardToPage)
        pageTakesKeyboard();
}

void NotesWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT closing();
    // A task bar entry is the only trace a closed window can leave here, so "Show in task bar"
    // keeps the window there, minimised.
    if (m_services.closeToTaskBar && m_services.closeToTaskBar()) {
        event->ignore();
        showMinimized();
        return;
    }
    event->accept();
}

void NotesWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Q_EMIT layoutChanged();
}

void NotesWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT layoutChanged();
}

void NotesWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}
