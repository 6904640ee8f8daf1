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

constexpr int padsOffered = 3;
constexpr qint64 defaultTimerMinutes = 25;

ActionItem* item(const QString& title, const QString& symbol, std::function<void()> handler,
    const QKeySequence& key = {})
{
    auto* action = new ActionItem(menuTitle(title), std::move(handler));
    action->setIcon(symbolIcon(symbol));
    if (!key.isEmpty()) {
        // Shown in the menu; the window's own keys do the work outside it.
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

QMenu* build(const QString& title, const QList<QAction*>& items, QWidget* parent)
{
    QMenu* menu = menuWithItems(title, items, parent);
    for (QAction* action : items) {
        if (action)
            action->setParent(menu);
    }
    menu->setToolTipsVisible(true);
    return menu;
}

// Chosen later, an entry acts on its sticky only while it still exists.
std::function<void()> on(const QUuid& id, std::function<void(Sticky&)> act)
{
    return [id, act = std::move(act)] {
        if (Sticky* found = AppModel::shared().sticky(id))
            act(*found);
    };
}

ReminderOperations* reminders()
{
    return ReminderOperations::shared();
}

void preset(Sticky& sticky, const AlertEngine::Snooze& choice)
{
    AppModel& model = AppModel::shared();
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

void startOrResetTimer(Sticky& sticky)
{
    const std::optional<double> total = sticky.timerTotal();
    const qint64 minutes = total ? qint64(std::trunc(*total / 60)) : defaultTimerMinutes;
    if (ReminderOperations* operations = reminders())
        operations->startTimer(sticky, minutes);
    const double seconds = sticky.timerTotal().value_or(double(defaultTimerMinutes * 60));
    AppModel::shared().showToast(QStringLiteral("Timer started · ") + Shorthand::duration(seconds));
}

// Beside the pad: 40 in from its left edge, just below its name tab.
void peelSheetOut(Sticky& sticky, Pad& pad)
{
    AppModel& model = AppModel::shared();
    QRectF padRect;
    std::optional<Screens::Screen> screen;
    if (DeskWindows* desk = DeskWindows::shared()) {
        if (const std::optional<DeskWindows::Place> place = desk->padPlace(pad.uuid())) {
            padRect = place->stored;
            screen = place->screen;
        }
    }
    const double top = padRect.y() + padRect.height();
    const QRectF frame(padRect.x() + 40, top - 34 - 30 - sticky.height(), sticky.width(), sticky.height());
    model.padOps().peelOffSheet(sticky, screen, frame);
}

void peelOffComplete(Sticky& sticky)
{
    AppModel& model = AppModel::shared();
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

QString menuTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QIcon symbolIcon(const QString& symbol)
{
    return symbolIcon(symbol, QApplication::palette().color(QPalette::Text));
}

QIcon symbolIcon(const QString& symbol, const QColor& color)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(16, 16) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, QRectF(0, 0, 16, 16), symbol, 12, color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QMenu* reminderMenu(Sticky& sticky, QWidget* parent)
{
    using Snooze = AlertEngine::Snooze;
    Sticky* s = &sticky;
    QList<QAction*> items{
        item(QStringLiteral("In 1 Minute"), QStringLiteral("clock"), on(s->uuid(), [](Sticky& s) { preset(s, Snooze::minutes(1)); })),
        item(QStringLiteral("In 20 Minutes"), QStringLiteral("clock"), on(s->uuid(), [](Sticky& s) { preset(s, Snooze::minutes(20)); })),
        item(QStringLiteral("In 1 Hour"), QStringLiteral("clock"), on(s->uuid(), [](Sticky& s) { preset(s, Snooze::minutes(60)); })),
        item(QStringLiteral("This Evening"), QStringLiteral("sunset"), on(s->uuid(), [](Sticky& s) { preset(s, Snooze::evening()); })),
        item(QStringLiteral("Tomorrow Morning"), QStringLiteral("sunrise"), on(s->uuid(), [](Sticky& s) { preset(s, Snooze::tomorrowMorning()); })),
        item(QStringLiteral("Custom…"), QStringLiteral("calendar"), on(s->uuid(), [](Sticky& s) {
            if (ReminderOperations* operations = reminders())
                operations->showReminderPicker(s);
        })),
        nullptr,
    };
    // No level counts as banner.
    const AlertLevel current = sticky.level().value_or(AlertLevel::banner);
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
        ActionItem* action = item(QString::fromUtf8(level.title), QString::fromLatin1(level.symbol), on(s->uuid(), [value = level.level](Sticky& s) {
            if (ReminderOperations* operations = reminders())
                operations->setAlertLevel(s, value);
        }));
        action->setCheckable(true);
        action->setChecked(level.level == current);
        action->setToolTip(QString::fromLatin1(level.marks));
        items << action;
    }
    if (sticky.due()) {
        items << nullptr;
        items << item(QStringLiteral("Remove Reminder"), QStringLiteral("minus.circle"), on(s->uuid(), [](Sticky& s) {
            if (ReminderOperations* operations = reminders())
                operations->removeReminder(s);
        }));
    }
    return build(QStringLiteral("Remind"), items, parent);
}

QMenu* stickyMenu(Sticky& sticky, QWidget* parent)
{
    AppModel& model = AppModel::shared();
    Sticky* s = &sticky;
    QList<QAction*> items;
    if (sticky.kind() == StickyKind::linked)
        items << item(QStringLiteral("Open Note"), QStringLiteral("arrow.up.right"), on(s->uuid(), [](Sticky& s) { AppModel::shared().noteOps().showNote(s.noteUUID()); }));
    else
        items << item(QStringLiteral("Convert to Note"), QStringLiteral("doc.badge.plus"), on(s->uuid(), [](Sticky& s) { AppModel::shared().noteOps().convertToNote(s); }));
    items << item(sticky.due() ? QStringLiteral("Change Reminder…") : QStringLiteral("Remind Me…"), QStringLiteral("bell"),
        on(s->uuid(), [](Sticky& s) {
            if (DeskService* desk = AppModel::shared().desk())
                desk->showReminderMenu(s.uuid());
        }),
        QKeySequence(Qt::CTRL | Qt::Key_R));
    const bool hasTimer = sticky.timerTotal().has_value();
    items << item(hasTimer ? QStringLiteral("Reset Timer") : QStringLiteral("Start 25-min Timer"), QStringLiteral("timer"),
        on(s->uuid(), [](Sticky& s) { startOrResetTimer(s); }));
    if (hasTimer) {
        items << item(QStringLiteral("Remove Timer"), QStringLiteral("timer.circle"), on(s->uuid(), [](Sticky& s) {
            if (ReminderOperations* operations = reminders())
                operations->removeTimer(s);
        }));
    }
    if (sticky.meetURL()) {
        items << item(QStringLiteral("Join Meeting"), QStringLiteral("video"), on(s->uuid(), [](Sticky& s) {
            if (PlanOperations* plans = PlanOperations::shared())
                plans->openMeetingLink(s);
        }));
    }
    if (sticky.planDay()) {
        items << item(QStringLiteral("Move Unfinished to Tomorrow"), QStringLiteral("arrow.uturn.forward"), on(s->uuid(), [](Sticky& s) {
            if (PlanOperations* plans = PlanOperations::shared())
                plans->moveUnfinishedToTomorrow(s);
        }));
    }
    items << item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), on(s->uuid(), [](Sticky& s) { AppModel::shared().stickyOps().duplicate(s); }),
        QKeySequence(Qt::CTRL | Qt::Key_D));
    if (sticky.kind() == StickyKind::draw && !sticky.strokes().isEmpty())
        items << item(QStringLiteral("Export as PNG…"), QStringLiteral("square.and.arrow.up"), on(s->uuid(), [](Sticky& s) { AppModel::shared().stickyOps().exportSketchPNG(s); }));
    items << nullptr;
    if (Pad* pad = model.pad(sticky.padUUID())) {
        items << item(QStringLiteral("Peel Off “%1”").arg(pad->name()), QStringLiteral("arrow.up.right.square"),
            on(s->uuid(), [padID = pad->uuid()](Sticky& s) {
                if (Pad* found = AppModel::shared().pad(padID))
                    peelSheetOut(s, *found);
            }));
        if (model.sheets(*pad).size() >= 2)
            items << item(QStringLiteral("Send to Back of Pad"), QStringLiteral("arrow.triangle.2.circlepath"),
                on(s->uuid(), [](Sticky& s) { AppModel::shared().padOps().flipToBack(s); }));
    } else {
        const QList<Pad*>& pads = model.pads();
        for (qsizetype i = 0; i < std::min<qsizetype>(padsOffered, pads.size()); ++i) {
            Pad* target = pads.at(i);
            items << item(QStringLiteral("Add to “%1”").arg(target->name()), QStringLiteral("square.stack"),
                on(s->uuid(), [padID = target->uuid()](Sticky& s) {
                    if (Pad* found = AppModel::shared().pad(padID))
                        AppModel::shared().padOps().addToPad(s, *found);
                }));
        }
        items << item(QStringLiteral("New Pad from This…"), QStringLiteral("square.stack.badge.plus"),
            on(s->uuid(), [](Sticky& s) { AppModel::shared().padOps().makePad({&s}, QStringLiteral("Untitled pad"), std::nullopt); }));
    }
    items << nullptr;
    if (sticky.isFloat())
        items << item(QStringLiteral("Stay on Desktop Layer"), QStringLiteral("pin.slash"), on(s->uuid(), [](Sticky& s) { AppModel::shared().stickyOps().toggleFloat(s); }));
    else
        items << item(QStringLiteral("Float Above Windows"), QStringLiteral("pin"), on(s->uuid(), [](Sticky& s) { AppModel::shared().stickyOps().toggleFloat(s); }));
    items << nullptr;
    items << item(QStringLiteral("Peel Off (complete)"), QStringLiteral("sparkles"), on(s->uuid(), [](Sticky& s) { peelOffComplete(s); }));
    items << item(model.confirmDeleteOps().deleteWarning(sticky) ? QStringLiteral("Delete…") : QStringLiteral("Delete"), QStringLiteral("trash"),
        on(s->uuid(), [](Sticky& s) { AppModel::shared().confirmDeleteOps().confirmDeleteSticky(s); }), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    return build(QStringLiteral("Sticky"), items, parent);
}

QMenu* stickyContextMenu(Sticky& sticky, QWidget* parent)
{
    Sticky* s = &sticky;
    const bool hidden = AppModel::shared().device().hidden;
    const QList<QAction*> items{
        item(QStringLiteral("New Sticky"), QStringLiteral("note.text"),
            [] { AppModel::shared().stickyOps().createNewSticky(); }),
        item(QStringLiteral("New Checklist"), QStringLiteral("checklist"),
            [] { AppModel::shared().stickyOps().createNewChecklist(); }),
        item(QStringLiteral("New Sketch"), QStringLiteral("pencil.tip"),
            [] { AppModel::shared().stickyOps().createNewSketch(); }),
        item(QStringLiteral("New Pad"), QStringLiteral("square.stack"),
            [] { AppModel::shared().stickyOps().createNewPad(); }),
        nullptr,
        item(QStringLiteral("Remind Me…"), QStringLiteral("bell"), on(s->uuid(), [](Sticky& s) {
            if (DeskService* desk = AppModel::shared().desk())
                desk->showReminderMenu(s.uuid());
        })),
        item(QStringLiteral("Duplicate"), QStringLiteral("plus.square.on.square"), on(s->uuid(), [](Sticky& s) { AppModel::shared().stickyOps().duplicate(s); })),
        item(sticky.kind() == StickyKind::linked ? QStringLiteral("Open Note") : QStringLiteral("Convert to Note"),
            QStringLiteral("doc.badge.plus"), on(s->uuid(), [](Sticky& s) { AppModel::shared().noteOps().convertToNote(s); })),
        nullptr,
        item(QStringLiteral("Tidy Up Stickies"), QStringLiteral("square.grid.2x2"), [] { AppModel::shared().deskOps().tidy(); }),
        item(hidden ? QStringLiteral("Show All Stickies") : QStringLiteral("Hide All Stickies"), QStringLiteral("eye.slash"),
            [] { AppModel::shared().deskOps().toggleHidden(); }),
        nullptr,
        item(QStringLiteral("Peel Off (complete)"), QStringLiteral("sparkles"), on(s->uuid(), [](Sticky& s) { peelOffComplete(s); })),
        item(QStringLiteral("Delete"), QStringLiteral("trash"), on(s->uuid(), [](Sticky& s) { AppModel::shared().confirmDeleteOps().confirmDeleteSticky(s); })),
    };
    return build(QString(), items, parent);
}
