/*
 * Keeps one notes window, built at the first showing and reused after it has been closed. Its
 * frame and divider are read from the preferences when it is built, then written back shortly
 * after the user moves them, and at once on closing. The window's own signals drive both saves.
 * The closing signal arrives while the window is still open, so text and layout are stored before
 * it hides or minimises.
 */
#include "Notes/NotesWindowController.h"

#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/NotesUI.h"
#include "Model/Onboarding.h"
#include "Model/OnboardingService.h"
#include "Store/Prefs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include <algorithm>

NotesWindowController::NotesWindowController(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps,
    Services services, QObject* parent)
    : QObject(parent), m_model(model), m_ui(ui), m_folders(folders), m_folderOps(folderOps), m_services(std::move(services))
{
    // Each layout change restarts this timer, so a drag of many moves is written once, 400 ms
    // after the last.
    m_saveLayout.setSingleShot(true);
    m_saveLayout.setInterval(400);
    connect(&m_saveLayout, &QTimer::timeout, this, &NotesWindowController::saveLayout);
}

NotesWindowController::~NotesWindowController()
{
    if (m_window) {
        // A save still waiting has to read the window before it is deleted.
        if (m_saveLayout.isActive())
            saveLayout();
        delete m_window;
    }
}

void NotesWindowController::create()
{
    m_window = new NotesWindow(m_model, m_ui, m_folders, m_folderOps, m_services.window);
    Prefs& prefs = m_model.prefs();
    const QByteArray frame = prefs.value(frameKey).toByteArray();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (frame.isEmpty() || !m_window->restoreGeometry(frame)) {
        if (screen) {
            // Centred, and no larger than a small screen (a laptop's at a high scale).
            const QRect available = screen->availableGeometry();
            // The minimum size wins over the screen: an available area of 1366 × 640 gives 1060 ×
            // 640, but 700 × 400 gives 760 × 440.
            QRect centred(QPoint(), NotesWindow::defaultFrame.boundedTo(available.size()).expandedTo(NotesWindow::smallestFrame));
            centred.moveCenter(available.center());
            m_window->setGeometry(centred);
        }
    }
    // The title bar stays where the pointer can take it, whatever screen the frame was saved on.
    if (QScreen* shown = m_window->screen() ? m_window->screen() : screen) {
        const QRect available = shown->availableGeometry();
        const QRect placed = m_window->geometry();
        // In an area from 0 to 1919, a saved left of 2500 becomes 1819. The inner max keeps the
        // upper bound from dropping below the lower one, which std::clamp forbids.
        const QPoint topLeft(std::clamp(placed.left(), available.left(), std::max(available.left(), available.right() - 100)),
            std::max(placed.top(), available.top()));
        // geometry() leaves out the window frame but move() places it, so the offset between the
        // two is added back.
        if (topLeft != placed.topLeft())
            m_window->move(topLeft + (m_window->pos() - placed.topLeft()));
    }
    // The sidebar's width comes back; a sidebar hidden in the last run shows again in a new window.
    const QByteArray split = prefs.value(splitKey).toByteArray();
    if (!split.isEmpty() && m_window->splitter()->restoreState(split) && m_window->splitter()->sizes().value(0) == 0)
        m_window->splitter()->setSizes({220, NotesWindow::defaultFrame.width() - 220});
    // Read at each close, so a changed preference applies to a window already built.
    m_window->setCloseToTaskBar([this] { return m_model.prefs().boolValue(QStringLiteral("showInDock")); });
    connect(m_window, &NotesWindow::closing, this, &NotesWindowController::closed);
    connect(m_window, &NotesWindow::layoutChanged, this, [this] {
        if (m_window && m_window->isVisible())
            m_saveLayout.start();
    });
}

void NotesWindowController::show()
{
    const bool created = !m_window;
    if (created)
        create();
    if (m_services.setInTaskBar)
        m_services.setInTaskBar(true);
    m_window->selectFirstNoteIfNone();
    m_window->show();
    // A window that closing left minimised would stay so after show() alone.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    // A new window starts with no field focused, unless a new note's title is waiting for it.
    if (created && !m_ui.focusTitleFor()) {
        // Deferred so that focus given during the showing is there to clear; the call is dropped
        // if the window is destroyed first.
        QTimer::singleShot(0, m_window, [window = m_window] {
            if (QWidget* focused = window ? window->focusWidget() : nullptr)
                focused->clearFocus();
        });
    }
    if (OnboardingService* onboarding = m_model.onboarding())
        onboarding->tick(Onboarding::openApp);
}

void NotesWindowController::saveLayout()
{
    if (!m_window)
        return;
    // A direct call from closed() makes a pending save redundant.
    m_saveLayout.stop();
    Prefs& prefs = m_model.prefs();
    prefs.setValue(frameKey, m_window->saveGeometry());
    prefs.setValue(splitKey, m_window->splitter()->saveState());
    prefs.settings().sync();
}

void NotesWindowController::closed()
{
    // What is being typed becomes part of the note before the window goes.
    if (EditorDocument* editor = m_model.activeEditor())
        editor->flush();
    m_ui.setSlashBlock(std::nullopt);
    if (m_services.hideSlashMenu)
        m_services.hideSlashMenu();
    // Follows the flush, so that the save includes the text just typed.
    m_model.saveNow();
    saveLayout();
    if (!m_model.prefs().boolValue(QStringLiteral("showInDock"))) {
        // The window is still visible during its closing signal, so the check waits a turn; a
        // show() in between keeps the task bar entry.
        QTimer::singleShot(0, this, [this] {
            if (m_services.setInTaskBar && !(m_window && m_window->isVisible()))
                m_services.setInTaskBar(false);
        });
    }
}
