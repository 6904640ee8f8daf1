/*
 * Builds the palette's panel once, places it on the screen under the pointer, lists the rows that
 * match the query and carries out the chosen one. The query, highlight, focus requests and pointer
 * sit in one state object that the view watches: a changed query makes the view refresh, and the
 * refresh asks items() for new rows. The view reports its measured height back through fit(), so
 * the panel follows the list. show() builds before anything else, and run() hides the panel before
 * it acts.
 */
#include "CommandPalette.h"

#include "Capture.h"
#include "Capture/PaletteView.h"
#include "Compositing.h"
#include "HotKeys.h"
#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/SampleOps.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "Store/Note.h"
#include "Store/Pad.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// ---- State ----

void CommandPaletteState::setQuery(const QString& query)
{
    // Setting the same text again emits nothing, so show() cannot count on this signal for fresh
    // rows and refreshes the view itself.
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void CommandPaletteState::setIndex(int index)
{
    // Typing resets the index to 0, often its value already. No signal is sent then; the rows took
    // their highlight from the rebuild that the query change caused.
    if (m_index == index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void CommandPaletteState::setFocus(int focus)
{
    // The value is a counter of requests, not a position: show() passes the old value plus one, so
    // each show differs and gets through.
    if (m_focus == focus)
        return;
    m_focus = focus;
    Q_EMIT focusChanged();
}

void CommandPaletteState::setPointer(const QPoint& pointer)
{
    // No signal here: the list reads the position only to compare it when the pointer enters a
    // row.
    m_pointer = pointer;
}

// ---- Palette ----

CommandPalette::CommandPalette(AppModel& model, QObject* parent) : CommandPalette(model, Services(), parent) {}

CommandPalette::CommandPalette(AppModel& model, Services services, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_services(std::move(services))
{
}

CommandPalette::~CommandPalette()
{
    // The panel is created without a parent, so it is freed here. The guarded pointer is null if
    // the panel was never built or has already gone, and deleting null does nothing.
    delete m_panel;
}

bool CommandPalette::isVisible() const
{
    // Before the first show there is no panel, which counts as hidden.
    return m_panel && m_panel->isVisible();
}

QPoint CommandPalette::cursor() const
{
    // show() and the list's hover check both read the pointer through here, so the positions they
    // compare come from the same source.
    return m_services.cursor ? m_services.cursor() : QCursor::pos();
}

QString CommandPalette::hotKeyText(const QString& name) const
{
    // An empty text leaves the row without a key caption.
    return m_services.hotKeys ? m_services.hotKeys->displayText(name) : QString();
}

void CommandPalette::build()
{
    if (m_panel)
        return;
    auto* panel = new KeyPanel(QSize(width, initialHeight), KeyPanel::Level::modalPanel, false);
    panel->setWindowTitle(tr("Command palette"));
    // The panel and the view hold on to these callbacks; the guarded pointer makes a call that
    // comes after the palette has gone do nothing.
    QPointer<CommandPalette> self(this);
    panel->onResign = [self] {
        if (self)
            self->hide();
    };
    // Both callbacks end in hide(), which returns early on a hidden panel, so one following the
    // other changes nothing.
    panel->onCancel = panel->onResign;
    m_panel = panel;
    // The first size report comes from the refresh() below, when m_panel and m_view are both set
    // and fit() can use them.
    m_view = new PaletteView(*this, [self](QSizeF size) {
        if (self)
            self->fit(size);
    });
    panel->setContent(m_view);
    // Where a clear margin cannot show, the window is the card alone (a compositor that shadows
    // the whole window would show that shadow as a dark square around it).
    m_view->setCardOnly(!Compositing::clearMargins());
    m_view->setTranslucent(Compositing::clearMargins());
    m_view->refresh();
    // While it shows, the list follows the notes, the sets and the presentation state.
    const auto follow = [this] {
        // A hidden palette skips the work, since show() refreshes before the panel appears.
        if (isVisible() && m_view)
            m_view->refresh();
    };
    connect(&m_model, &AppModel::notesChanged, this, follow);
    connect(&m_model, &AppModel::setsChanged, this, follow);
    connect(&m_model, &AppModel::deviceChanged, this, follow);
}

QString CommandPalette::trimmedQuery(const QString& query)
{
    // A tab is a control character, not a space separator, so it is tested by itself. No-break
    // spaces do belong to the separator category and are trimmed too.
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = query.size();
    while (from < to && blank(query.at(from)))
        ++from;
    // For a line of blanks, the first loop has already brought `from` up to `to`; this one stops
    // at once and the result is empty.
    while (to > from && blank(query.at(to - 1)))
        --to;
    return query.mid(from, to - from);
}

namespace {

// Whether `text`, lower-cased, contains `lowered`. For ASCII on both sides a case-insensitive
// search gives the same answer without making the lower-cased copy.
bool containsLowered(const QString& text, const QString& lowered, bool asciiQuery)
{
    // Qt's case-insensitive search compares folded case, which can differ from lower case outside
    // ASCII: a final “ς” lower-cases to itself but folds to “σ”. Such text takes the slower path
    // below.
    if (asciiQuery && QtPrivate::isAscii(QStringView(text)))
        return text.contains(lowered, Qt::CaseInsensitive);
    return text.toLower().contains(lowered);
}

} // namespace

bool CommandPalette::matches(const Item& item, const QString& lowered)
{
    if (lowered.isEmpty())
        return true;
    const bool ascii = QtPrivate::isAscii(QStringView(lowered));
    if (containsLowered(item.title, lowered, ascii))
        return true;
    // A note is found by its folder too; a command's key caption never counts.
    return item.isNote && containsLowered(item.key, lowered, ascii);
}

QString CommandPalette::folderDisplayName(const QString& path)
{
    // Only the exact path is renamed; “Inbox/Work” becomes “Inbox › Work”.
    if (path == QLatin1String("Inbox"))
        return QStringLiteral("Drawer");
    // Empty levels are dropped, so “/Work//Plans/” gives “Work › Plans”.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QStringLiteral(" › "));
}

QList<CommandPalette::Item> CommandPalette::items(const QString& query) const
{
    const QString q = trimmedQuery(query).toLower();
    // Order matters: the list view starts a new heading wherever isNote changes between
    // neighbours, so commands, sets and the restore row stay together ahead of the notes.
    QList<Item> list;
    const auto add = [&](Item item) {
        if (matches(item, q))
            list.append(std::move(item));
    };
    AppModel* model = &m_model;
    const Services& services = m_services;

    add({QStringLiteral("capture"), QStringLiteral("sparkles"), QStringLiteral("Quick Capture"),
         hotKeyText(HotKeyName::capture), false, [model] {
             if (CapturePanelService* capture = model->capturePanel())
                 capture->show(std::nullopt);
         }});
    add({QStringLiteral("sticky"), QStringLiteral("note.text"), QStringLiteral("New Sticky"),
         QStringLiteral("Ctrl+Shift+N"), false, [model] { model->stickyOps().createNewSticky(); }});
    add({QStringLiteral("note"), QStringLiteral("square.and.pencil"), QStringLiteral("New Note"),
         QStringLiteral("Ctrl+N"), false, [model] { model->noteOps().newNote(QString(), std::nullopt, {}, true); }});
    // A service left empty still gives a row. Its action is then empty too, and run() does no more
    // than hide the panel.
    add({QStringLiteral("plan"), QStringLiteral("sun.horizon"), QStringLiteral("Plan My Day"),
         QStringLiteral("Ctrl+Shift+D"), false, services.openDayPlan});
    add({QStringLiteral("pin"), QStringLiteral("pin"), QStringLiteral("Pin Current Note to Desktop"),
         QStringLiteral("Ctrl+P"), false, [model] {
             // The selected note is looked up when the row runs, not when the list is made, as the
             // selection may have changed in between.
             if (Note* note = model->note(model->selectedNote()))
                 model->stickyOps().pinNoteToDesktop(*note);
             else
                 model->showToast(QStringLiteral("Open a note first"));
         }});
    add({QStringLiteral("tidy"), QStringLiteral("square.grid.2x2"), QStringLiteral("Tidy Up Stickies"), QString(),
         false, [model] { model->deskOps().tidy(); }});
    add({QStringLiteral("hide"), QStringLiteral("eye.slash"), QStringLiteral("Hide / Show All Stickies"),
         QStringLiteral("Ctrl+Alt+H"), false, [model] { model->deskOps().toggleHidden(); }});
    add({QStringLiteral("widget"), QStringLiteral("widget.small.badge.plus"), QStringLiteral("Add Desktop Widget…"),
         QString(), false, services.addDesktopWidget});
    add({QStringLiteral("canvas"), QStringLiteral("rectangle.3.group"), QStringLiteral("Open Canvas"), QString(),
         false, services.showCanvas});
    add({QStringLiteral("appearance"), QStringLiteral("circle.lefthalf.filled"), QStringLiteral("Toggle Dark Mode"),
         QString(), false, [model] { model->toggleAppearance(); }});
    add({QStringLiteral("meeting"), QStringLiteral("calendar"), QStringLiteral("Next Meeting Sticky"), QString(),
         false, services.makeMeetingSticky});
    add({QStringLiteral("sweep"), QStringLiteral("sunset"), QStringLiteral("Evening Sweep"), QString(), false,
         services.eveningSweep});
    // The title and the action share this one reading, so the row does what it says. A device
    // change refreshes a visible list and renews both.
    const bool presenting = m_model.device().presentation;
    add({QStringLiteral("present"), QStringLiteral("rectangle.on.rectangle.slash"),
         presenting ? QStringLiteral("Turn Off Presentation Mode") : QStringLiteral("Presentation Mode"),
         hotKeyText(HotKeyName::presentation), false, [model, presenting] { model->deskOps().setPresentation(!presenting, false); }});
    add({QStringLiteral("help"), QStringLiteral("questionmark.circle"), QStringLiteral("Shortcuts & Shorthand"),
         QString(), false, services.showHelp});
    // Without a menu bar on this desktop, the palette is the way to the About panel.
    add({QStringLiteral("about"), QStringLiteral("info.circle"), QStringLiteral("About Dorvane"), QString(), false,
         services.showAbout});
    add({QStringLiteral("settings"), QStringLiteral("gearshape"), QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"),
         false, [model] {
             if (SettingsOpenerService* settings = model->settingsOpener())
                 settings->open(std::nullopt);
         }});

    const QList<DesktopSet*>& sets = m_model.sets();
    for (qsizetype p = 0; p < sets.size(); ++p) {
        const DesktopSet* set = sets.at(p);
        // The action keeps the set's id and its own copy of the service, not the set's pointer, so
        // it does not rely on the set still existing when it runs.
        const QUuid id = set->uuid();
        const auto apply = services.applySet;
        // The first nine sets, p from 0 to 8, can show a hot key; later ones have no caption.
        add({QStringLiteral("set-") + id.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("display"),
             QStringLiteral("Switch to “%1” Set").arg(set->name()),
             p < 9 ? hotKeyText(HotKeyName::sets().at(p)) : QString(), false, [apply, id] {
                 if (apply)
                     apply(id);
             }});
    }

    add({QStringLiteral("reset"), QStringLiteral("arrow.counterclockwise"), QStringLiteral("Restore Sample Notes…"),
         QString(), false, [model] {
             if (Screens* screens = model->screens())
                 model->sampleOps().restoreSampleNotes(*screens);
         }});

    // Notes: the row is made only once it matches; the folder text is worked out once per folder.
    struct Folder {
        QString shown;
        bool matches = false;
    };
    QHash<QString, Folder> folders;
    const bool asciiQuery = QtPrivate::isAscii(QStringView(q));
    const QList<Note*>& notes = m_model.notes();
    // Room for the case where all notes match, so the list need not grow inside the loop.
    list.reserve(list.size() + notes.size());
    const CommandPalette* self = this;
    for (const Note* note : notes) {
        if (note->archived())
            continue;
        QString title = note->title();
        if (title.isEmpty())
            title = QStringLiteral("Untitled");
        const QString space = note->space();
        auto folder = folders.constFind(space);
        // The path as stored is the key. insert() may rehash and invalidate the old iterator, so
        // the one it returns replaces it.
        if (folder == folders.constEnd()) {
            const QString shown = folderDisplayName(space);
            folder = folders.insert(space, Folder{shown, containsLowered(shown, q, asciiQuery)});
        }
        // This is the test of matches() for a note, title or folder, made before a row exists. A
        // change to one has to be made in the other.
        if (!q.isEmpty() && !folder->matches && !containsLowered(title, q, asciiQuery))
            continue;
        const QUuid id = note->uuid();
        list.append({QStringLiteral("n-") + id.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("doc.text"),
                     title, folder->shown, true, [self, id] {
                         // The notes list goes back to all notes before the note is shown. Without
                         // that service the note is shown just the same.
                         if (self->m_services.showAllNotes)
                             self->m_services.showAllNotes();
                         self->m_model.noteOps().showNote(id);
                     }});
    }
    return list;
}

void CommandPalette::moveSelection(int step, int count)
{
    // With no rows the remainder below would divide by zero.
    if (count <= 0)
        return;
    // The remainder of a negative number is negative in C++, hence the added count. With 5 rows, a
    // step of -1 from 0 gives -1, then 4, then 4; a step of 1 from 4 gives 0.
    m_state.setIndex(((m_state.index() + step) % count + count) % count);
}

QRect CommandPalette::frameFor(const QRect& visibleFrame, const QSize& size)
{
    // On a frame of 1920 by 1040 at the origin, a 640 wide panel gets left 960 - 320 = 640 and top
    // 166.4, rounded to 166.
    const int left = int(std::lround(visibleFrame.left() + visibleFrame.width() / 2.0 - size.width() / 2.0));
    const int top = int(std::lround(visibleFrame.top() + 0.16 * visibleFrame.height()));
    return QRect(QPoint(left, top), size);
}

void CommandPalette::show()
{
    build();
    m_state.setQuery(QString());
    m_state.setIndex(0);
    // The model may have changed while the palette was away.
    m_view->refresh();
    const QPoint pointer = cursor();
    // Stored before the panel appears, so that a row coming up under a resting pointer does not
    // take the highlight from the first one.
    m_state.setPointer(pointer);

    QScreen* target = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The full geometry decides which screen holds the pointer, even over a task bar; the
        // panel is then placed within the available part.
        if (screen->geometry().contains(pointer)) {
            target = screen;
            break;
        }
    }
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().first();
    // With no screen at all the panel keeps the geometry it has.
    if (target)
        m_panel->setGeometry(frameFor(target->availableGeometry(), m_panel->size()));
    m_panel->makeKeyAndOrderFront();
    m_state.setFocus(m_state.focus() + 1);
}

void CommandPalette::hide()
{
    if (m_panel && m_panel->isVisible())
        m_panel->orderOut();
}

void CommandPalette::run(const Item* item)
{
    const QString line = trimmedQuery(m_state.query());
    // Copied first: hiding may rebuild the list the item lives in.
    const std::function<void()> action = item ? item->run : std::function<void()>();
    hide();
    // From here the pointer is only tested, not read, because the row behind it may be gone.
    if (item) {
        if (action)
            action();
        return;
    }
    // A blank line with no row chosen makes no sticky.
    if (line.isEmpty())
        return;
    // The names are gathered anew for each capture, so the parser is given the pads as they are
    // now.
    QStringList padNames;
    for (const Pad* pad : m_model.pads())
        padNames << pad->name();
    m_model.captureOps().addCapturedSticky(Capture::parse(line, padNames, Clock::now(), m_model.calendar()));
}

void CommandPalette::fit(const QSizeF& size)
{
    // A report without height would collapse the panel, so it is ignored.
    if (!m_panel || size.height() <= 0)
        return;
    // Rounded up so that no part of a pixel is cut off: 300.2 becomes 301.
    const int height = int(std::ceil(size.height()));
    const QRect frame = m_panel->geometry();
    m_panel->setGeometry(frame.x(), frame.y(), int(std::ceil(size.width())), height);
    if (m_view)
        m_view->resize(m_panel->width(), height);
}
