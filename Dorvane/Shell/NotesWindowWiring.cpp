/*
 * Joins the notes window to the rest of the app: calls from the shell and the model are passed on
 * to the window controller, the notes UI state, the folder store and operations, or the note lock.
 * The filter and history setters write to the same UI state the controller was given. Showing does
 * more than forward, as it also settles the window's first place among the desk's windows. The
 * free function at the end fills the services a controller is built with.
 */
#include "Shell/NotesWindowWiring.h"

#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Editor/EditorDoc.h"
#include "Editor/SlashMenuPanel.h"
#include "HotKeys.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "QtScreens.h"
#include "Screens.h"
#include "Notes/NoteLock.h"
#include "Shell/FeatureViewMakers.h"
#include "Shell/MainMenu.h"
#include "Shell/QtAppPlatform.h"
#include "Shell/WorkingWindow.h"
#include "Notes/NotesWindow.h"
#include "Store/HotKeyName.h"
#include "Store/Prefs.h"

// Members are built in declared order: the folder operations refer to the store and the controller
// to both, so that order must stay. The show callback uses m_controller and must not run before it
// exists.
NotesWindowWiring::NotesWindowWiring(AppModel& model, NotesWindowController::Services services)
    : m_model(model),
      m_ui(model.editorOps().ui()),
      m_folders(model.prefs(), [&model] { return model.undoManager(); }),
      m_folderOps(model, m_folders, m_ui, [this] { show(); }),
      m_controller(model, m_ui, m_folders, m_folderOps, std::move(services)),
      m_slashMenu(new SlashMenuPanel)
{
    m_model.noteOps().setNotesWindow(this);
}

NotesWindowWiring::~NotesWindowWiring()
{
    // The window that owned the panel may have deleted it already; the weak pointer is then null
    // and this does nothing.
    delete m_slashMenu.data();
    m_model.noteOps().setNotesWindow(nullptr);
}

void NotesWindowWiring::show()
{
    // Both flags are read before the controller shows, since afterwards a window exists and
    // opening would be false. With a window already there, placedBefore is true and neither branch
    // below runs.
    const bool opening = !m_controller.window();
    const bool placedBefore = !opening || !m_model.prefs().value(NotesWindowController::frameKey).toByteArray().isEmpty();
    m_controller.show();
    // A first start: the window opens beside the desk's windows rather than over the greeting and
    // the desktop cards, which lie below it.
    if (!placedBefore && m_controller.window()) {
        QWidget& window = *m_controller.window();
        WorkingWindow::fitBesideDesk(window, NotesWindow::smallestFrame,
                                     {QStringLiteral("Sticky: Get started"), QStringLiteral("Shortcuts card"),
                                      QStringLiteral("Today widget"), QStringLiteral("Resurfaced widget")},
                                     m_makeRoom);
        // Where the screen had no room beside them, the desk's windows it lies under move off it
        // where they find room.
        const QRectF frame = toStoredCoordinates(QRectF(WorkingWindow::frameOf(window)), QtScreens::primaryGeometry());
        // The frame was read after the fit, so the desk clears the place the window took.
        if (const std::optional<Screens::Screen> screen = m_model.deskOps().bestScreen(frame))
            m_model.deskOps().moveOff(frame, screen->visibleFrame);
    } else if (opening && m_controller.window() && m_openedAtItsPlace)
        m_openedAtItsPlace();
}

void NotesWindowWiring::setCanvasFilter()
{
    m_ui.setFilter(NotesFilter::canvas());
}

void NotesWindowWiring::setAllNotesFilter()
{
    m_ui.setFilter(NotesFilter::all());
}

void NotesWindowWiring::setShowHistory(bool show)
{
    m_ui.setShowHistory(show);
    // The history opens over the note's page, so the page is brought forward with it.
    if (show)
        m_controller.show();
}

void NotesWindowWiring::reconcileFolders(const QList<Note*>& notes)
{
    m_folders.reconcile(notes, m_ui);
}

void NotesWindowWiring::newFolder()
{
    m_folderOps.newFolder(std::nullopt);
}

void NotesWindowWiring::toggleLock(Note& note)
{
    // Null until setNoteLock is called; a toggle before that only shows the toast.
    if (m_lock)
        m_lock->toggle(note);
    else
        m_model.showToast(QStringLiteral("Can't verify it's you on this computer"));
}

std::optional<QString> NotesWindowWiring::folderFilter() const
{
    return m_ui.filter().folder();
}

void NotesWindowWiring::focusTitleFor(const QUuid& noteID)
{
    m_ui.setFocusTitleFor(noteID);
}

// The callbacks hold references to platform and hotKeys, so both must outlive the returned
// services.
NotesWindowController::Services notesWindowServices(
    QtAppPlatform& platform, HotKeys& hotKeys, std::function<void(Note&)> toggleLock)
{
    NotesWindowController::Services services;
    services.window.notePage = notePageMaker(std::move(toggleLock));
    services.window.canvas = canvasViewMaker();
    services.window.menuBar = [&platform](QWidget* window) -> QMenuBar* {
        // Looked up when a window asks for its bar, because the platform has no menu until one is
        // installed.
        return platform.mainMenu() ? platform.mainMenu()->makeMenuBar(window) : nullptr;
    };
    services.window.captureKeys = [&hotKeys] { return hotKeys.displayText(HotKeyName::capture); };
    services.setInTaskBar = [&platform](bool regular) {
        platform.setActivationPolicy(regular ? AppPlatform::ActivationPolicy::regular : AppPlatform::ActivationPolicy::accessory);
    };
    services.hideSlashMenu = [] {
        if (SlashMenuPresenter* menu = SlashMenuPresenter::shared())
            menu->hide();
    };
    return services;
}
