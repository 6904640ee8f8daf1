/*
 * Builds the eight menus of the app and runs their commands, whether an item is clicked or its key
 * is pressed. `populate` collects actions in one list and turns each batch into a menu; plain
 * items carry a handler, while responder items carry a command name and tag as dynamic properties
 * and look for their target when they run. Key presses reach the same actions through an event
 * filter on the application, which asks `itemForKeys` for a match and triggers it. `hasResponder`
 * decides whether a responder item is offered and `sendToResponder` carries it out, so the two
 * must search in the same order. The filter works only after `installKeyEquivalents` ran, and the
 * model must outlive the menus.
 */
#include "MainMenu.h"

#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/ReminderOps.h"
#include "Model/URLRouter.h"
#include "Shell/AppPlatform.h"
#include "Shell/Links.h"
#include "UI/ActionItem.h"
#include "UI/Icons.h"
#include "UI/KeyRecording.h"

#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/DeviceState.h"
#include "Store/Note.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

#include <utility>

namespace {

// Dynamic properties that tie an action to its symbol and its command. An action without one reads
// as an empty string, an empty command or tag 0, and an empty command is how the rest of the code
// recognises a plain item.
const char* const kSymbolProperty = "dorvaneSymbol";
const char* const kResponderProperty = "dorvaneResponder";
const char* const kTagProperty = "dorvaneResponderTag";

// Draws the symbol at 16 and 32 pixels a side, with a size argument of three quarters of that (12
// and 24), in the palette's text colour at the moment of drawing.
QIcon menuBarIcon(const QString& symbol)
{
    QIcon icon;
    for (int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, QRectF(0, 0, side, side), symbol, side * 0.75,
                     QApplication::palette().color(QPalette::WindowText));
        // The painter lets go of the pixmap before the icon takes its copy, so the icon never
        // shares pixels that are still being painted.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A menu item's symbol, drawn the first time something asks for its image rather than for every
// item while the menus are built at launch (which would also load the symbol font then).
class MenuSymbol final : public QIconEngine {
public:
    explicit MenuSymbol(QString symbol) : m_symbol(std::move(symbol)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    // Even a question about sizes has to draw the symbol, as only the finished icon knows which
    // pixmaps it holds.
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    // Answered without drawing: a check whether the action has an icon must not set off the work
    // this class puts off.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("dorvane-menu-symbol"); }
    // Copies the name and whatever is drawn so far; a copy taken before the first drawing draws
    // for itself later.
    QIconEngine* clone() const override { return new MenuSymbol(*this); }

private:
    // A null `m_drawn` means "not drawn yet". `menuBarIcon` adds two pixmaps, so the icon is no
    // longer null afterwards and the drawing happens once per engine.
    const QIcon& drawn()
    {
        if (m_drawn.isNull())
            m_drawn = menuBarIcon(m_symbol);
        return m_drawn;
    }

    QString m_symbol;
    QIcon m_drawn;
};

// These three act on a whole window through its flags and are never looked up as slots. Both
// responder functions test for them first.
bool isWindowCommand(const QByteArray& command)
{
    return command == "performClose" || command == "performMiniaturize" || command == "performZoom";
}

// The window the command acts on: the active one, when it has that command's title-bar button.
// Frameless windows (the desk's stickies and pads, panels, cards) have none, so they never close,
// minimise or zoom this way.
QWidget* windowCommandTarget(const QByteArray& command)
{
    QWidget* window = QApplication::activeWindow();
    if (!window || (window->windowFlags() & Qt::FramelessWindowHint))
        return nullptr;
    // Any command other than the first two falls through to the maximise button, so callers must
    // have passed `isWindowCommand` before.
    const Qt::WindowType button = command == "performClose"      ? Qt::WindowCloseButtonHint
                                  : command == "performMiniaturize" ? Qt::WindowMinimizeButtonHint
                                                                    : Qt::WindowMaximizeButtonHint;
    return window->windowFlags().testFlag(button) ? window : nullptr;
}

// The slot of our own widgets that answers a command.
QByteArray slotFor(const QByteArray& command)
{
    // Only "addFontTrait" takes its tag as an argument; "underline", for example, becomes
    // "underline()".
    return command == "addFontTrait" ? QByteArrayLiteral("addFontTrait(int)") : command + "()";
}

// Climbs from the focused widget through its parents, so the nearest one with the method wins. The
// signature has to match exactly, inherited methods count, and a null focus gives null. Qt's text
// widgets have slots such as `copy()` and `selectAll()`, so those commands find them here without
// special handling.
QWidget* widgetWithSlot(QWidget* focus, const QByteArray& signature)
{
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return widget;
    }
    return nullptr;
}

// Null also for a read-only edit or one that takes plain text only, and for a null focus, so
// callers need no check of their own before asking.
QTextEdit* editableRichText(QWidget* focus)
{
    auto* edit = qobject_cast<QTextEdit*>(focus);
    return edit && !edit->isReadOnly() && edit->acceptRichText() ? edit : nullptr;
}

// Qt's text widgets answer these from their own keys; the menu must not take the keys from them.
bool answeredByTextWidgets(const QByteArray& command)
{
    // This concerns keys only: choosing Cut or Copy with the mouse still goes through
    // `sendToResponder`. "pasteAsPlainText" is not in the list, so the menu does run its key.
    return command == "cut" || command == "copy" || command == "paste" || command == "selectAll";
}

} // namespace

// The constructor only stores its arguments; the menus exist once `populate` ran. The constructor
// is private, which is why `new` is used here rather than `std::make_unique`.
std::unique_ptr<MainMenu> MainMenu::build(AppModel& model, const LaunchServices& services, Panels panels)
{
    std::unique_ptr<MainMenu> menu(new MainMenu(model, services, std::move(panels)));
    menu->populate();
    return menu;
}

// The model is held by reference, while the services and panels are copied: changing the caller's
// structs afterwards has no effect on the menu.
MainMenu::MainMenu(AppModel& model, const LaunchServices& services, Panels panels)
    : m_model(model)
    , m_services(services)
    , m_panels(std::move(panels))
{
}

MainMenu::~MainMenu()
{
    // The application object may already be gone when the menu is destroyed at exit, hence the
    // test of `qApp`.
    if (m_filterInstalled && qApp)
        qApp->removeEventFilter(this);
    qDeleteAll(m_menus);
}

// Appends the new action to `items` and returns it for callers that adjust it later. Empty `keys`
// or `symbol` leave that part out.
QAction* MainMenu::addItem(QList<QAction*>& items, const QString& title, const QString& keys, const QString& symbol,
                           std::function<void()> handler)
{
    // `replace` changes the string in place, so it works on a copy of the title. "Shortcuts &
    // Shorthand" becomes "Shortcuts && Shorthand", which Qt shows with a single "&"; `titleOf`
    // reverses it.
    QString text = title;
    auto* action = new ActionItem(text.replace(QLatin1Char('&'), QLatin1String("&&")), std::move(handler), this);
    if (!keys.isEmpty()) {
        action->setShortcut(QKeySequence::fromString(keys, QKeySequence::PortableText));
        // The menu dispatches its keys itself (see installKeyEquivalents); Qt's shortcut map must
        // not fire them a second time.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    // The name is kept beside the icon because `symbolOf` cannot read it back from the icon. The
    // icon owns the engine it is given.
    if (!symbol.isEmpty()) {
        action->setProperty(kSymbolProperty, symbol);
        action->setIcon(QIcon(new MenuSymbol(symbol)));
    }
    items << action;
    return action;
}

// The handler captures just the command and tag. The target is searched for when the item runs, so
// one action serves whichever widget or window has the focus then.
QAction* MainMenu::addResponderItem(QList<QAction*>& items, const QString& title, const QString& keys,
                                    const QByteArray& command, int tag)
{
    QAction* action = addItem(items, title, keys, {}, [command, tag] { sendToResponder(command, tag); });
    action->setProperty(kResponderProperty, command);
    action->setProperty(kTagProperty, tag);
    return action;
}

// The order of the menus is fixed by their readers: `windowsMenu()` takes index 6 and `helpMenu()`
// index 7, so a menu inserted before them shifts both. Handlers test a service or panel function
// for null when they run, and an item whose service is not set does nothing.
void MainMenu::populate()
{
    AppModel* const model = &m_model;
    const LaunchServices services = m_services;
    const Panels panels = m_panels;
    // Filled by the calls below and emptied by `finishMenu`, so whatever was added since the last
    // `finishMenu` belongs to the next menu. A null entry stands for a separator.
    QList<QAction*> items;
    auto separator = [&items] { items << nullptr; };
    auto finishMenu = [this, &items](const QString& title) {
        QMenu* menu = menuWithItems(title, items);
        // While it shows, the menu offers only what the focused control can do (a note's block
        // has bold and italic marks but no underline); its keys check the same for themselves.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            QWidget* focus = QApplication::focusWidget();
            for (QAction* action : menu->actions()) {
                const QByteArray command = action->property(kResponderProperty).toByteArray();
                if (!command.isEmpty())
                    action->setEnabled(hasResponder(command, action->property(kTagProperty).toInt(), focus));
            }
        });
        // A disabled action ignores `trigger()`. Without this step an item greyed while the menu
        // was open would stay dead for its key, even after the focus moved to a widget that
        // answers it.
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            for (QAction* action : menu->actions()) {
                if (!action->property(kResponderProperty).toByteArray().isEmpty())
                    action->setEnabled(true);
            }
        });
        m_menus << menu;
        items.clear();
    };

    // Each title carries its Alt+letter, so Alt+F opens File instead of typing an "f" into the note.
    addItem(items, QStringLiteral("About Dorvane"), {}, {}, [panels] {
        if (panels.showAboutPanel)
            panels.showAboutPanel();
    });
    separator();
    addItem(items, QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"), {}, [services] {
        if (services.settings)
            services.settings->open(std::nullopt);
    });
    separator();
    addItem(items, QStringLiteral("Hide Dorvane"), QStringLiteral("Ctrl+H"), {}, [services] {
        if (services.app)
            services.app->hide();
    });
    separator();
    addItem(items, QStringLiteral("Quit Dorvane"), QStringLiteral("Ctrl+Q"), {}, [services] {
        if (services.app)
            services.app->terminate();
    });
    finishMenu(QStringLiteral("&Dorvane"));

    addItem(items, QStringLiteral("New Note"), QStringLiteral("Ctrl+N"), QStringLiteral("square.and.pencil"),
            [model] { model->noteOps().newNote(QString(), std::nullopt, {}, true); });
    addItem(items, QStringLiteral("New Sticky"), QStringLiteral("Ctrl+Shift+N"), QStringLiteral("note.text"),
            [model] { model->stickyOps().createNewSticky(); });
    addItem(items, QStringLiteral("New Checklist"), QStringLiteral("Ctrl+Shift+L"), QStringLiteral("checklist"),
            [model] { model->stickyOps().createNewChecklist(); });
    addItem(items, QStringLiteral("New Day Plan"), QStringLiteral("Ctrl+Shift+D"), QStringLiteral("sun.horizon"),
            [model, services] {
                // The date is worked out when the item is chosen, so an app left running past
                // midnight opens the new day.
                if (services.routines)
                    services.routines->openDayPlan(model->calendar().dateOf(Clock::now()));
            });
    addItem(items, QStringLiteral("New Sketch"), {}, QStringLiteral("pencil.tip"),
            [model] { model->stickyOps().createNewSketch(); });
    addItem(items, QStringLiteral("New Pad"), {}, QStringLiteral("square.stack"),
            [model] { model->stickyOps().createNewPad(); });
    addItem(items, QStringLiteral("New Folder"), QStringLiteral("Ctrl+Alt+N"), QStringLiteral("folder.badge.plus"),
            [services] {
                if (services.notesWindow)
                    services.notesWindow->newFolder();
            });
    addItem(items, QStringLiteral("Quick Capture"), {}, QStringLiteral("sparkles"), [services] {
        if (services.capture)
            services.capture->show(std::nullopt);
    });
    separator();
    addItem(items, QStringLiteral("Import Notes…"), {}, QStringLiteral("square.and.arrow.down"),
            [model] { model->noteOps().importNotes(); });
    addItem(items, QStringLiteral("Export as Markdown…"), {}, QStringLiteral("square.and.arrow.up"),
            [model] { model->noteOps().exportNotesAsMarkdown(); });
    separator();
    // Ctrl+W runs this only where the active window has a close button; elsewhere the key goes on
    // to the focused widget.
    addResponderItem(items, QStringLiteral("Close"), QStringLiteral("Ctrl+W"), "performClose");
    finishMenu(QStringLiteral("&File"));

    addItem(items, QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"), {}, [model] { model->undo(); });
    addItem(items, QStringLiteral("Redo"), QStringLiteral("Ctrl+Shift+Z"), {}, [model] { model->redo(); });
    separator();
    addResponderItem(items, QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), "cut");
    addResponderItem(items, QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), "copy");
    addResponderItem(items, QStringLiteral("Paste"), QStringLiteral("Ctrl+V"), "paste");
    addResponderItem(items, QStringLiteral("Paste and Match Style"), QStringLiteral("Ctrl+Alt+Shift+V"),
                     "pasteAsPlainText");
    addResponderItem(items, QStringLiteral("Select All"), QStringLiteral("Ctrl+A"), "selectAll");
    separator();
    addResponderItem(items, QStringLiteral("Find…"), QStringLiteral("Ctrl+F"), "performFindPanelAction");
    addItem(items, QStringLiteral("Command Palette"), QStringLiteral("Ctrl+K"), QStringLiteral("command"), [services] {
        if (services.palette)
            services.palette->show();
    });
    finishMenu(QStringLiteral("&Edit"));

    // The tags are the ones `sendToResponder` tests for: 2 toggles bold, 1 toggles italic.
    addResponderItem(items, QStringLiteral("Bold"), QStringLiteral("Ctrl+B"), "addFontTrait", 2);
    addResponderItem(items, QStringLiteral("Italic"), QStringLiteral("Ctrl+I"), "addFontTrait", 1);
    addResponderItem(items, QStringLiteral("Underline"), QStringLiteral("Ctrl+U"), "underline");
    // The mnemonic is "o" because File already has "f"; the eight menus use eight different
    // letters.
    finishMenu(QStringLiteral("F&ormat"));

    // The notes window answers it; a sidebar hidden by dragging the divider comes back this way.
    QAction* sidebar = addResponderItem(items, QStringLiteral("Show Sidebar"), QStringLiteral("Ctrl+Alt+S"), "toggleSidebar");
    separator();
    addItem(items, QStringLiteral("Canvas"), {}, QStringLiteral("rectangle.3.group"), [this] { showCanvas(); });
    addItem(items, QStringLiteral("Toggle Appearance"), {}, QStringLiteral("moon"),
            [model] { model->toggleAppearance(); });
    separator();
    addItem(items, QStringLiteral("Hide All Stickies"), QStringLiteral("Ctrl+Alt+H"), QStringLiteral("eye.slash"),
            [model] { model->deskOps().toggleHidden(); });
    addItem(items, QStringLiteral("Tidy Up Stickies"), {}, QStringLiteral("square.grid.2x2"),
            [model] { model->deskOps().tidy(); });
    separator();
    addItem(items, QStringLiteral("Evening Sweep"), {}, QStringLiteral("sunset"), [services] {
        if (services.routines)
            services.routines->eveningSweep(false);
    });
    addItem(items, QStringLiteral("Presentation Mode"), {}, QStringLiteral("rectangle.on.rectangle.slash"),
            [this] { togglePresentation(); });
    addItem(items, QStringLiteral("Save Layout as Set"), {}, QStringLiteral("square.stack.3d.up"), [services] {
        if (services.routines)
            services.routines->saveCurrentSet();
    });
    finishMenu(QStringLiteral("&View"));
    // Named for what it will do: "Hide Sidebar" while the window shows its sidebar.
    connect(m_menus.last(), &QMenu::aboutToShow, sidebar, [sidebar] {
        // The same fallback as in `sendToResponder`, so the title describes the window that the
        // command would reach.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        const QWidget* window = widgetWithSlot(focus, "toggleSidebar()");
        sidebar->setText(window && window->property("sidebarShown").toBool() ? QStringLiteral("Hide Sidebar")
                                                                              : QStringLiteral("Show Sidebar"));
    });
    // `item()` finds actions by their current title, so the fixed name comes back as soon as the
    // menu closes.
    connect(m_menus.last(), &QMenu::aboutToHide, sidebar, [sidebar] { sidebar->setText(QStringLiteral("Show Sidebar")); });

    // With no note selected, this item and "Copy Link to Note" do nothing, as `withSelectedNote`
    // then skips its body.
    addItem(items, QStringLiteral("Pin to Desktop"), QStringLiteral("Ctrl+P"), QStringLiteral("pin"), [this, model] {
        withSelectedNote([model](Note& note) { model->stickyOps().pinNoteToDesktop(note); });
    });
    addItem(items, QStringLiteral("Add Reminder"), QStringLiteral("Ctrl+R"), QStringLiteral("bell"),
            [model] { model->reminderOps().addReminder(); });
    addItem(items, QStringLiteral("Copy Link to Note"), {}, QStringLiteral("link"), [this, model] {
        withSelectedNote([model](Note& note) { model->urlRouter().copyNoteLink(note); });
    });
    QAction* history = addItem(items, QStringLiteral("Version History…"), {}, QStringLiteral("clock.arrow.circlepath"),
                               [this] { showVersionHistory(); });
    addItem(items, QStringLiteral("Lock Note"), {}, QStringLiteral("lock"), [this] { toggleLockOfSelectedNote(); });
    finishMenu(QStringLiteral("&Note"));
    // A locked note's history stays closed until the note is unlocked.
    connect(m_menus.last(), &QMenu::aboutToShow, history, [this, history] { history->setEnabled(!selectedNoteIsLocked()); });

    addResponderItem(items, QStringLiteral("Minimize"), QStringLiteral("Ctrl+M"), "performMiniaturize");
    addResponderItem(items, QStringLiteral("Zoom"), {}, "performZoom");
    separator();
    addItem(items, QStringLiteral("Notes"), QStringLiteral("Ctrl+O"), QStringLiteral("macwindow"), [services] {
        if (services.notesWindow)
            services.notesWindow->show();
    });
    finishMenu(QStringLiteral("&Window"));

    addItem(items, QStringLiteral("Shortcuts & Shorthand"), QStringLiteral("Ctrl+/"), QStringLiteral("keyboard"),
            [panels] {
                if (panels.showHelp)
                    panels.showHelp();
            });
    addItem(items, QStringLiteral("Dorvane Website"), {}, {}, [this] { openLink(Links::website()); });
    addItem(items, QStringLiteral("Dorvane Support"), {}, {}, [this] { openLink(Links::support()); });
    finishMenu(QStringLiteral("&Help"));
}

// Returns the first match in menu order. The title is compared without doubled "&", so callers
// pass "Shortcuts & Shorthand" as it is shown.
QAction* MainMenu::item(const QString& title) const
{
    for (QMenu* menu : m_menus) {
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && titleOf(action) == title)
                return action;
        }
    }
    return nullptr;
}

// Undoes the doubling done in `addItem`. This works because item texts hold no mnemonics; those
// appear only in the menu titles.
QString MainMenu::titleOf(const QAction* action)
{
    QString text = action->text();
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

QString MainMenu::symbolOf(const QAction* action)
{
    return action->property(kSymbolProperty).toString();
}

// Each window gets its own bar, but the bars share the same `QMenu` objects. `addMenu` does not
// take ownership, so closing a window destroys its bar and leaves the menus for the others.
QMenuBar* MainMenu::makeMenuBar(QWidget* window) const
{
    auto* bar = new QMenuBar(window);
    for (QMenu* menu : m_menus)
        bar->addMenu(menu);
    // F10 opens the first menu, as in the desktop's other programs (so does Alt pressed alone, in
    // the key equivalents' filter).
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    // F10 goes through Qt's shortcut map, unlike the items' keys, and answers only while this
    // window is the active one.
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] { openFirstMenu(*bar); });
    return bar;
}

// Making the action active also pops up its menu; a bar without menus is left as it is.
void MainMenu::openFirstMenu(QMenuBar& bar)
{
    const QList<QAction*> menus = bar.actions();
    if (!menus.isEmpty())
        bar.setActiveAction(menus.constFirst());
}

// Follows Alt across separate events with `m_altAlone`: a press of Alt sets it, another key, a
// click or a lost window clears it, and the release uses it up. Every path but the one that opens
// a menu returns false, so the events still reach their widgets.
bool MainMenu::altTapped(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt held alone; any other key (Alt+Tab, Ctrl+Alt+H) or a click makes it a modifier.
        if (key->key() == Qt::Key_Alt) {
            // Repeats of a held Alt are skipped, or they could mark it as alone again after
            // another key had cleared it. Alt itself may be among the modifiers and is masked out;
            // with Ctrl already down something remains, and the press does not count as alone.
            if (!key->isAutoRepeat())
                m_altAlone = (key->modifiers() & ~(Qt::AltModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        } else {
            m_altAlone = false;
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    // Once the window is left, the release of Alt may go elsewhere, so a mark kept here could open
    // the menu on a later, unrelated release.
    case QEvent::WindowDeactivate:
        m_altAlone = false;
        return false;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // `exchange` clears the mark on any release of Alt, even when an open popup then stops the
        // menu, so one press opens it at most once.
        if (key->key() != Qt::Key_Alt || !std::exchange(m_altAlone, false) || QApplication::activePopupWidget())
            return false;
        QWidget* window = QApplication::activeWindow();
        const QList<QMenuBar*> bars = window ? window->findChildren<QMenuBar*>() : QList<QMenuBar*>();
        for (QMenuBar* bar : bars) {
            // `findChildren` also descends into child dialogs, whose bars belong to another
            // window; these and hidden bars are passed over.
            if (bar->window() == window && bar->isVisible()) {
                openFirstMenu(*bar);
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// A second call does nothing. A filter on the application sees events before the widget they are
// meant for, which is what puts the menu's keys ahead of text fields.
void MainMenu::installKeyEquivalents()
{
    if (m_filterInstalled || !qApp)
        return;
    qApp->installEventFilter(this);
    m_filterInstalled = true;
}

QAction* MainMenu::itemForKeys(QKeyCombination keys, QWidget* focus) const
{
    // A shortcut recorder wants the keys themselves.
    if (qobject_cast<QKeySequenceEdit*>(focus) || KeyRecording::active(focus))
        return nullptr;
    // The masked flags tell where a key sits or which keyboard group is on, and the items'
    // shortcuts are stored without them. Ctrl with "/" on the number pad arrives as Ctrl+Keypad+/
    // and matches "Ctrl+/" only after this.
    const QKeyCombination pressed(keys.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier),
                                  keys.key());
    for (QMenu* menu : m_menus) {
        for (QAction* action : menu->actions()) {
            // Separators and items without keys have an empty sequence. Only the first chord is
            // compared, so a shortcut of several chords would run on its first.
            if (action->shortcut().isEmpty() || action->shortcut()[0] != pressed)
                continue;
            // The first item with these keys settles the search. If it is a responder item that
            // nothing answers, the result is null and the key passes on: Ctrl+B in a field without
            // bold reaches that field as an ordinary key press.
            const QByteArray command = action->property(kResponderProperty).toByteArray();
            if (command.isEmpty())
                return action;
            if (answeredByTextWidgets(command))
                return nullptr;
            return hasResponder(command, action->property(kTagProperty).toInt(), focus) ? action : nullptr;
        }
    }
    return nullptr;
}

// Returning true ends the event here. `altTapped` runs before the test for key presses because it
// also needs releases, clicks and deactivation.
bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    // The application filter also sees events of windows' native counterparts and other objects.
    // Skipping them keeps one key press from being handled at two levels, and the cast of
    // `watched` to a widget below relies on it.
    if (!watched->isWidgetType())
        return false;
    if (altTapped(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    // A modal alert keeps the rest of the app waiting, menus included.
    if (QApplication::activeModalWidget())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    // With nothing focused, the widget that received the key starts the search.
    QAction* action = itemForKeys(keyEvent->keyCombination(), focus ? focus : static_cast<QWidget*>(watched));
    if (!action)
        return false;
    // The key is used up, so a text field does not act on it as well. Repeats of a held key arrive
    // as presses too and trigger the item again.
    action->trigger();
    return true;
}

void MainMenu::showCanvas()
{
    if (!m_services.notesWindow)
        return;
    // The filter is set first, so the window comes up already on the canvas.
    m_services.notesWindow->setCanvasFilter();
    m_services.notesWindow->show();
}

void MainMenu::togglePresentation()
{
    m_model.deskOps().setPresentation(!m_model.device().presentation, false);
}

// Runs `body` at most once and before returning, which lets callers pass lambdas that capture
// locals by reference. Without a selected note nothing happens.
void MainMenu::withSelectedNote(const std::function<void(Note&)>& body)
{
    if (Note* note = m_model.note(m_model.selectedNote()))
        body(*note);
}

// No selection counts as not locked.
bool MainMenu::selectedNoteIsLocked() const
{
    const Note* note = m_model.note(m_model.selectedNote());
    return note && m_model.noteOps().isNoteLocked(*note);
}

void MainMenu::showVersionHistory()
{
    // Tested here as well as in the menu, since the item's greyed state is refreshed only when the
    // Note menu opens and this method can be called directly.
    if (selectedNoteIsLocked())
        return;
    // The typing of the last moments becomes part of the note before a version can replace it.
    if (EditorDocument* editor = m_model.activeEditor())
        editor->flush();
    if (m_services.notesWindow)
        m_services.notesWindow->setShowHistory(true);
}

void MainMenu::toggleLockOfSelectedNote()
{
    withSelectedNote([this](Note& note) {
        if (m_services.notesWindow)
            m_services.notesWindow->toggleLock(note);
    });
}

void MainMenu::openLink(const QUrl& url)
{
    if (m_services.app)
        m_services.app->openURL(url);
}

// Searches in the order of `sendToResponder`: window commands, then slots up the parent chain,
// then Qt's own text widgets. A command added to one must be added to the other, or an item is
// offered that does nothing. The tag plays no part in the answer.
bool MainMenu::hasResponder(const QByteArray& command, int tag, QWidget* focus)
{
    Q_UNUSED(tag);
    if (isWindowCommand(command))
        return windowCommandTarget(command) != nullptr;
    // With nothing focused the chain starts at the active window, as a window answers commands too.
    if (!focus)
        focus = QApplication::activeWindow();
    // `indexOfMethod` compares text, so the signature is brought into Qt's normal form first.
    if (widgetWithSlot(focus, QMetaObject::normalizedSignature(slotFor(command).constData())))
        return true;
    if (command == "pasteAsPlainText")
        return editableRichText(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus);
    if (command == "addFontTrait" || command == "underline")
        return editableRichText(focus) != nullptr;
    return false;
}

bool MainMenu::sendToResponder(const QByteArray& command, int tag)
{
    if (isWindowCommand(command)) {
        QWidget* window = windowCommandTarget(command);
        if (!window)
            return false;
        // The result says that the command was delivered, not that it succeeded: a window can
        // still refuse to close. Zoom switches between maximised and normal size.
        if (command == "performClose")
            window->close();
        else if (command == "performMiniaturize")
            window->showMinimized();
        else if (window->isMaximized())
            window->showNormal();
        else
            window->showMaximized();
        return true;
    }

    // Both can be null when no window of the app is active; the search and the casts below accept
    // that, and the result is false.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    const QByteArray signature = QMetaObject::normalizedSignature(slotFor(command).constData());
    if (QWidget* target = widgetWithSlot(focus, signature)) {
        // The method's index is looked up again on the widget that was found, as it differs
        // between classes. The result is false if the call itself fails.
        const QMetaMethod method = target->metaObject()->method(target->metaObject()->indexOfMethod(signature));
        return command == "addFontTrait" ? method.invoke(target, Q_ARG(int, tag)) : method.invoke(target);
    }

    // Qt's own text widgets, which have no slot of that name.
    if (command == "pasteAsPlainText") {
        // Only the clipboard's plain text is taken, so the inserted words get the format at the
        // cursor. The insert calls replace a selection.
        const QString text = QGuiApplication::clipboard()->text();
        if (QTextEdit* edit = editableRichText(focus)) {
            edit->insertPlainText(text);
            return true;
        }
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
            plain->insertPlainText(text);
            return true;
        }
        if (auto* line = qobject_cast<QLineEdit*>(focus)) {
            line->insert(text);
            return true;
        }
        return false;
    }
    if (QTextEdit* edit = editableRichText(focus)) {
        if (command == "underline") {
            // The new state is the opposite of the format at the cursor, so a selection of mixed
            // text becomes uniform.
            edit->setFontUnderline(!edit->fontUnderline());
            return true;
        }
        if (command == "addFontTrait" && tag == 2) {
            // Bold or heavier goes back to normal, anything lighter becomes bold: weight 700 turns
            // into 400, and a semi-bold 600 turns into 700.
            edit->setFontWeight(edit->fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
            return true;
        }
        if (command == "addFontTrait" && tag == 1) {
            edit->setFontItalic(!edit->fontItalic());
            return true;
        }
    }
    return false;
}
