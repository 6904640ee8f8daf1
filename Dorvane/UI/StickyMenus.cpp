/*
 * Builds the menus of a sticky: its reminder presets and alert levels, its main menu and its
 * right-click menu. The titles, ticks and choice of entries are read from the sticky and model
 * once, while a menu is built, so a menu shows the state of that moment. The handlers keep the
 * sticky's id rather than a pointer and look everything up again when an entry is chosen. Each
 * menu is a list of actions and null breaks passed to one helper, which makes the menu own its
 * actions. The work itself is handed to the model's operation objects, the desk and the shared
 * reminder and plan operations.
 */
#include "UI/StickyMenus.h"

#include "AlertEngine.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/DeskOps.h"
#include "Model/NoteOps.h"
#include "Model/PadOps.h"
#include "UI/DeskWindows.h"
#include "UI/FloatingPanel.h"
#include "Model/AppModel.h"
#include "Model/StickyOperations.h"
#include "Model/StickyOps.h"
#include "UI/ActionItem.h"
#include "UI/Icons.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// Upper limit on the "Add to" entries offered to a sticky that lies in no pad.
constexpr int padsOffered = 3;
// In minutes. The title "Start 25-min Timer" in the sticky menu spells the number out, so the two
// must change together.
constexpr qint64 defaultTimerMinutes = 25;

// Makes one entry, with its title escaped and its symbol drawn as an icon. The action has no
// parent yet: until build() adopts it, nothing owns it, so each result has to end up in a list
// given to build().
ActionItem* item(const QString& title, const QString& symbol, std::function<void()> handler,
    const QKeySequence& key = {})
{
    auto* action = new ActionItem(menuTitle(title), std::move(handler));
    action->setIcon(symbolIcon(symbol));
    if (!key.isEmpty()) {
        // Shown in the menu; the window's own keys do the work outside it.
        action->setShortcut(key);
        // With Qt's default context the key would be live across the window and compete with the
        // window's own handling of the same key. This context limits it to the focused widget that
        // holds the action.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

// Turns a list of entries into a finished menu. Null entries in the list stand between groups and
// carry no action, hence the test in the loop.
QMenu* build(const QString& title, const QList<QAction*>& items, QWidget* parent)
{
    QMenu* menu = menuWithItems(title, items, parent);
    for (QAction* action : items) {
        // Adding an action to a QMenu does not make the menu its owner. As children, the actions
        // are deleted together with the menu.
        if (action)
            action->setParent(menu);
    }
    // Qt menus leave action tooltips hidden by default; without this the marks set on the alert
    // levels would not appear.
    menu->setToolTipsVisible(true);
    return menu;
}

// Chosen later, an entry acts on its sticky only while it and the model still exist.
std::function<void()> on(AppModel& model, const QUuid& id, std::function<void(AppModel&, Sticky&)> act)
{
    // Captures the id and a guarded pointer by value, since the sticky passed at build time may be
    // deleted while the menu is open. The reference given to `act` is fetched fresh and is meant
    // for that call only; an `act` that defers work must capture the id again, as peelOffComplete
    // does.
    return [model = QPointer<AppModel>(&model), id, act = std::move(act)] {
        if (!model)
            return;
        if (Sticky* found = model->sticky(id))
            act(*model, *found);
    };
}

// An entry that acts on the model alone.
std::function<void()> onModel(AppModel& model, std::function<void(AppModel&)> act)
{
    // The same guard as on(), without a sticky: the entry still works if the sticky the menu was
    // opened on has gone.
    return [model = QPointer<AppModel>(&model), act = std::move(act)] {
        if (model)
            act(*model);
    };
}

// The shared object can be null, so each caller tests the result. Handlers ask for it when they
// run instead of capturing it when the menu is built.
ReminderOperations* reminders()
{
    return ReminderOperations::shared();
}

// Sets the reminder to the date worked out for a preset, with the model's calendar deciding what
// evening and tomorrow morning mean.
void preset(AppModel& model, Sticky& sticky, const AlertEngine::Snooze& choice)
{
    // Read once and used for both the due date and the toast, so the wording is relative to the
    // same instant the date was counted from.
    const QDateTime now = Clock::now();
    const QDateTime due = AlertEngine::snoozeDate(choice, now, model.calendar());
    if (ReminderOperations* operations = reminders())
        operations->setReminder(sticky, due, std::nullopt);
    model.showToast(QStringLiteral("Reminder · ") + Shorthand::when(due, now, model.calendar(), model.calendar().locale()));
    // Asked after the toast, on a later turn; nothing waits for it.
    QTimer::singleShot(0, qApp, [] {
        if (ReminderOperations* operations = reminders())
            operations->ensureAuthorization();
    });
}

// Starts a timer of the length the sticky already has, or of the default length when it has none,
// which is why one handler serves both "Reset Timer" and "Start 25-min Timer".
void startOrResetTimer(AppModel& model, Sticky& sticky)
{
    const std::optional<double> total = sticky.timerTotal();
    // The total is in seconds and startTimer takes whole minutes, so a fraction is dropped: 1500 s
    // gives 25, and 1530 s (25.5 minutes) gives 25 too.
    const qint64 minutes = total ? qint64(std::trunc(*total / 60)) : defaultTimerMinutes;
    if (ReminderOperations* operations = reminders())
        operations->startTimer(sticky, minutes);
    // Read again after the start so that the toast names the length the sticky now holds; without
    // one it falls back to 25 * 60 = 1500 s.
    const double seconds = sticky.timerTotal().value_or(double(defaultTimerMinutes * 60));
    model.showToast(QStringLiteral("Timer started · ") + Shorthand::duration(seconds));
}

// Beside the pad: 40 in from its left edge, just below its name tab.
void peelSheetOut(AppModel& model, Sticky& sticky, Pad& pad)
{
    QRectF padRect;
    std::optional<Screens::Screen> screen;
    if (DeskWindows* desk = DeskWindows::of(model)) {
        if (const std::optional<DeskWindows::Place> place = desk->padPlace(pad.uuid())) {
            padRect = place->stored;
            screen = place->screen;
        }
    }
    // Here y grows upward, so the top edge is y plus height, and the sheet's own height is
    // subtracted to reach its lower edge. For a pad at (50, 100) that is 300 high and a sheet 200
    // high, top is 400 and the frame starts at (90, 136); the sheet's top then lies at 336, 64
    // below the pad's.
    const double top = padRect.y() + padRect.height();
    const QRectF frame(padRect.x() + 40, top - 34 - 30 - sticky.height(), sticky.width(), sticky.height());
    model.padOps().peelOffSheet(sticky, screen, frame);
}

// Completes a sticky in two steps: the desk plays the animation, and its callback then changes the
// model. Without a desk neither step happens.
void peelOffComplete(AppModel& model, Sticky& sticky)
{
    DeskService* desk = model.desk();
    if (!desk)
        return;
    // Looked up again when the animation ends: the sticky may be gone or peeled by then.
    desk->peelOff(sticky.uuid(), [model = QPointer<AppModel>(&model), id = sticky.uuid()] {
        if (!model)
            return;
        if (Sticky* found = model->sticky(id))
            model->stickyOps().peelOff(*found);
    });
}

} // namespace

// Qt reads a single ampersand in an action's text as the mark of a keyboard mnemonic and hides it.
// Doubled, it is shown: "R&D" becomes "R&&D" and reads "R&D" in the menu. Pad names typed by the
// user pass through here as well.
QString menuTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Uses the application's text colour as it is now. The colour is painted into the pixmaps, so an
// icon made earlier does not follow a later palette change.
QIcon symbolIcon(const QString& symbol)
{
    return symbolIcon(symbol, QApplication::palette().color(QPalette::Text));
}

QIcon symbolIcon(const QString& symbol, const QColor& color)
{
    QIcon icon;
    // One pixmap for normal and one for double density screens: 16 by 16 and 32 by 32 pixels. The
    // device pixel ratio lets both be painted in the same 16 by 16 coordinates.
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // A new QPixmap holds undefined pixels, so it has to be cleared before the symbol is drawn
        // over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, QRectF(0, 0, 16, 16), symbol, 12, color);
        // Painting has to finish before the pixmap is handed to the icon, which shares its data.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Lists the presets and the custom picker, then the alert levels, then removal if there is
// something to remove. The sticky reference is used only during the build; inside the handlers `s`
// is the sticky that on() has just looked up.
QMenu* reminderMenu(AppModel& model, Sticky& sticky, QWidget* parent)
{
    using Snooze = AlertEngine::Snooze;
    Sticky* s = &sticky;
    QList<QAction*> items{
        item(QStringLiteral("In 1 Minute"), QStringLiteral("clock"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { preset(m, s, Snooze::minutes(1)); })),
        item(QStringLiteral("In 20 Minutes"), QStringLiteral("clock"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { preset(m, s, Snooze::minutes(20)); })),
        item(QStringLiteral("In 1 Hour"), QStringLiteral("clock"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { preset(m, s, Snooze::minutes(60)); })),
        item(QStringLiteral("This Evening"), QStringLiteral("sunset"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { preset(m, s, Snooze::evening()); })),
        item(QStringLiteral("Tomorrow Morning"), QStringLiteral("sunrise"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { preset(m, s, Snooze::tomorrowMorning()); })),
        item(QStringLiteral("Custom…"), QStringLiteral("calendar"), on(model, s->uuid(), [](AppModel& m, Sticky& s) {
            if (ReminderOperations* operations = reminders())
                operations->showReminderPicker(s);
        })),
        nullptr,
    };
    // No level counts as banner.
    const AlertLevel current = sticky.level().value_or(AlertLevel::banner);
    // One row per level. The loop below copies the level into its handler by value, because this
    // array is gone by the time an entry is chosen.
    const struct {
        const char* title;
        const char* symbol;
        const char* marks;
        AlertLevel level;
    } levels[] = {
        {"Banner", "bell", "!", AlertLevel::banner},
        {"Stay Until Clicked", "bell.badge", "!!", AlertLevel::stays},
        {"Alarm, Every 5 Min", "alarm", "!!!", AlertLevel::alarm},
    };
    for (const auto& level : levels) {
        ActionItem* action = item(QString::fromUtf8(level.title), QString::fromLatin1(level.symbol),
            on(model, s->uuid(), [value = level.level](AppModel& m, Sticky& s) {
                if (ReminderOperations* operations = reminders())
                    operations->setAlertLevel(s, value);
            }));
        action->setCheckable(true);
        // A sticky set to `stays` ticks only the second row; one without a level ticks Banner
        // through the default above.
        action->setChecked(level.level == current);
        action->setToolTip(QString::fromLatin1(level.marks));
        items << action;
    }
    // Offered only while a due time is set. A sticky can have a level without one, and then this
    // group is left out.
    if (sticky.due()) {
        items << nullptr;
        items << item(QStringLiteral("Remove Reminder"), QStringLiteral("minus.circle"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                if (ReminderOperations* operations = reminders())
                    operations->removeReminder(s);
            }));
    }
    return build(QStringLiteral("Remind"), items, parent);
}

// Adds entries according to the sticky's kind, timer, meeting link, plan day and pad. Since
// conditions are tested only here, a menu kept open does not gain or lose entries when the sticky
// changes.
QMenu* stickyMenu(AppModel& model, Sticky& sticky, QWidget* parent)
{
    Sticky* s = &sticky;
    QList<QAction*> items;
    if (sticky.kind() == StickyKind::linked)
        items << item(QStringLiteral("Open Note"), QStringLiteral("arrow.up.right"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.noteOps().showNote(s.noteUUID()); }));
    else
        items << item(QStringLiteral("Convert to Note"), QStringLiteral("doc.badge.plus"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.noteOps().convertToNote(s); }));
    items << item(sticky.due() ? QStringLiteral("Change Reminder…") : QStringLiteral("Remind Me…"), QStringLiteral("bell"),
        on(model, s->uuid(), [](AppModel& m, Sticky& s) {
            if (DeskService* desk = m.desk())
                desk->showReminderMenu(s.uuid());
        }),
        QKeySequence(Qt::CTRL | Qt::Key_R));
    // Decides both the wording of the timer entry and whether a removal entry follows it.
    const bool hasTimer = sticky.timerTotal().has_value();
    items << item(hasTimer ? QStringLiteral("Reset Timer") : QStringLiteral("Start 25-min Timer"), QStringLiteral("timer"),
        on(model, s->uuid(), [](AppModel& m, Sticky& s) { startOrResetTimer(m, s); }));
    if (hasTimer) {
        items << item(QStringLiteral("Remove Timer"), QStringLiteral("timer.circle"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                if (ReminderOperations* operations = reminders())
                    operations->removeTimer(s);
            }));
    }
    if (sticky.meetURL()) {
        items << item(QStringLiteral("Join Meeting"), QStringLiteral("video"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                if (PlanOperations* plans = PlanOperations::shared())
                    plans->openMeetingLink(s);
            }));
    }
    if (sticky.planDay()) {
        items << item(QStringLiteral("Move Unfinished to Tomorrow"), QStringLiteral("arrow.uturn.forward"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                if (PlanOperations* plans = PlanOperations::shared())
                    plans->moveUnfinishedToTomorrow(s);
            }));
    }
    items << item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"),
        on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.stickyOps().duplicate(s); }),
        QKeySequence(Qt::CTRL | Qt::Key_D));
    // A sketch without strokes has nothing to export, so the entry waits for the first one.
    if (sticky.kind() == StickyKind::draw && !sticky.strokes().isEmpty())
        items << item(QStringLiteral("Export as PNG…"), QStringLiteral("square.and.arrow.up"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.stickyOps().exportSketchPNG(s); }));
    items << nullptr;
    // A sticky in a pad can be taken out or sent to the back; one outside can join an existing pad
    // or start a new one. Pads, like stickies, are captured by id and looked up again on choice,
    // so an entry for a pad deleted meanwhile does nothing.
    if (Pad* pad = model.pad(sticky.padUUID())) {
        items << item(QStringLiteral("Peel Off “%1”").arg(pad->name()), QStringLiteral("arrow.up.right.square"),
            on(model, s->uuid(), [padID = pad->uuid()](AppModel& m, Sticky& s) {
                if (Pad* found = m.pad(padID))
                    peelSheetOut(m, s, *found);
            }));
        // A lone sheet has no other to come forward in its place.
        if (model.sheets(*pad).size() >= 2)
            items << item(QStringLiteral("Send to Back of Pad"), QStringLiteral("arrow.triangle.2.circlepath"),
                on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.padOps().flipToBack(s); }));
    } else {
        const QList<Pad*>& pads = model.pads();
        // The template argument is spelled out because the constant is an int and the list size a
        // qsizetype, which std::min cannot deduce together. Five pads give three entries, one pad
        // gives one, and none leaves just "New Pad from This…".
        for (qsizetype i = 0; i < std::min<qsizetype>(padsOffered, pads.size()); ++i) {
            Pad* target = pads.at(i);
            items << item(QStringLiteral("Add to “%1”").arg(target->name()), QStringLiteral("square.stack"),
                on(model, s->uuid(), [padID = target->uuid()](AppModel& m, Sticky& s) {
                    if (Pad* found = m.pad(padID))
                        m.padOps().addToPad(s, *found);
                }));
        }
        items << item(QStringLiteral("New Pad from This…"), QStringLiteral("square.stack.badge.plus"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                m.padOps().makePad({&s}, QStringLiteral("Untitled pad"), std::nullopt);
            }));
    }
    items << nullptr;
    // Both entries call the same toggle and differ only in title and symbol, so a choice flips
    // whatever the state is at that moment.
    if (sticky.isFloat())
        items << item(QStringLiteral("Stay on Desktop Layer"), QStringLiteral("pin.slash"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.stickyOps().toggleFloat(s); }));
    else
        items << item(QStringLiteral("Float Above Windows"), QStringLiteral("pin"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.stickyOps().toggleFloat(s); }));
    items << nullptr;
    items << item(QStringLiteral("Peel Off (complete)"), QStringLiteral("sparkles"),
        on(model, s->uuid(), [](AppModel& m, Sticky& s) { peelOffComplete(m, s); }));
    // The warning only decides whether the title ends in an ellipsis; either way the handler goes
    // through confirmDeleteSticky.
    items << item(model.confirmDeleteOps().deleteWarning(sticky) ? QStringLiteral("Delete…") : QStringLiteral("Delete"), QStringLiteral("trash"),
        on(model, s->uuid(), [](AppModel& m, Sticky& s) {
            m.confirmDeleteOps().confirmDeleteSticky(s);
        }), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    return build(QStringLiteral("Sticky"), items, parent);
}

// Mixes entries for the whole desk, wrapped in onModel(), with entries for this sticky, wrapped in
// on(). It sets no shortcuts, and its list is fixed apart from two titles that depend on state.
QMenu* stickyContextMenu(AppModel& model, Sticky& sticky, QWidget* parent)
{
    Sticky* s = &sticky;
    // Picks the title only. The handler toggles, so it acts on the hidden state current when the
    // entry is chosen.
    const bool hidden = model.device().hidden;
    const QList<QAction*> items{
        item(QStringLiteral("New Sticky"), QStringLiteral("note.text"),
            onModel(model, [](AppModel& m) { m.stickyOps().createNewSticky(); })),
        item(QStringLiteral("New Checklist"), QStringLiteral("checklist"),
            onModel(model, [](AppModel& m) { m.stickyOps().createNewChecklist(); })),
        item(QStringLiteral("New Sketch"), QStringLiteral("pencil.tip"),
            onModel(model, [](AppModel& m) { m.stickyOps().createNewSketch(); })),
        item(QStringLiteral("New Pad"), QStringLiteral("square.stack"),
            onModel(model, [](AppModel& m) { m.stickyOps().createNewPad(); })),
        nullptr,
        item(QStringLiteral("Remind Me…"), QStringLiteral("bell"), on(model, s->uuid(), [](AppModel& m, Sticky& s) {
            if (DeskService* desk = m.desk())
                desk->showReminderMenu(s.uuid());
        })),
        item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.stickyOps().duplicate(s); })),
        item(sticky.kind() == StickyKind::linked ? QStringLiteral("Open Note") : QStringLiteral("Convert to Note"),
            QStringLiteral("doc.badge.plus"), on(model, s->uuid(), [](AppModel& m, Sticky& s) {
                m.noteOps().convertToNote(s);
            })),
        nullptr,
        item(QStringLiteral("Tidy Up Stickies"), QStringLiteral("square.grid.2x2"),
            onModel(model, [](AppModel& m) { m.deskOps().tidy(); })),
        item(hidden ? QStringLiteral("Show All Stickies") : QStringLiteral("Hide All Stickies"), QStringLiteral("eye.slash"),
            onModel(model, [](AppModel& m) { m.deskOps().toggleHidden(); })),
        nullptr,
        item(QStringLiteral("Peel Off (complete)"), QStringLiteral("sparkles"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { peelOffComplete(m, s); })),
        item(QStringLiteral("Delete"), QStringLiteral("trash"),
            on(model, s->uuid(), [](AppModel& m, Sticky& s) { m.confirmDeleteOps().confirmDeleteSticky(s); })),
    };
    return build(QString(), items, parent);
}
