/*
 * Runs the window in the screen's corner that holds the alert cards. post and postPlan turn a
 * sticky into a Card and insert puts it first in m_state; the card stack follows that state and
 * reports its height back through fit, from which a frame clear of the notification server's
 * banners is worked out. A click and a key both end in perform, which hands the action to the
 * model's reminder or plan operations and then removes the card. The window refuses the focus
 * until focusAlerts takes it and notes who had it, and leaveKeyboard gives it back. AlertPanel
 * itself decides little: it passes keys, cancelling and the loss of focus on through callbacks.
 */
#include "Alerts/NotificationPanel.h"

#include "Alerts/NotificationCard.h"
#include "CheckItem.h"
#include "DayPlan.h"
#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOperations.h"
#include "QtScreens.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"
#include "UI/AboveDesk.h"
#include "UI/FloatingPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kJoin = QStringLiteral(" · ");

NotificationKind kindOf(NotificationPanelService::CardKind kind)
{
    switch (kind) {
    case NotificationPanelService::CardKind::due:
        return NotificationKind::due;
    case NotificationPanelService::CardKind::early:
        return NotificationKind::early;
    case NotificationPanelService::CardKind::timer:
        return NotificationKind::timer;
    }
    // Reached only by a value that matches no case above; it is then treated as due.
    return NotificationKind::due;
}

} // namespace

// The window.

AlertPanel::AlertPanel(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_translucent(translucent)
{
    setObjectName(QStringLiteral("AlertPanel"));
    setWindowTitle(QStringLiteral("Alerts"));
    // This attribute and the WindowDoesNotAcceptFocus flag together keep a new alert from taking
    // the keyboard from the program in use. setTakesFocus switches both.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Decided in the constructor because the attribute has to be set before the native window is
    // created.
    if (translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    else
        setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // A provisional height; fit replaces it once the stack has measured its cards.
    resize(NotificationPanel::panelWidth, 400);
}

void AlertPanel::setTakesFocus(bool takes)
{
    setAttribute(Qt::WA_ShowWithoutActivating, !takes);
    // Set on the native window alone: changing the widget's flags would re-create the window.
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
}

void AlertPanel::orderFrontRegardless()
{
    if (!isVisible())
        show();
    raise();
}

void AlertPanel::makeKeyAndOrderFront()
{
    // Creates the native window if there is none yet, as setTakesFocus can change the flag only on
    // an existing one. Focus then has to be allowed before the window is shown and activated, or
    // the window system may refuse to activate it.
    winId();
    setTakesFocus(true);
    if (!isVisible())
        show();
    raise();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void AlertPanel::orderOut()
{
    hide();
}

void AlertPanel::cancelOperation()
{
    // Hiding makes the window let go of the focus, and showing it again once it refuses the focus
    // leaves the cards on screen without the keyboard. onCancel comes last, because its handler
    // may activate another window, which the show() here should not disturb.
    hide();
    setTakesFocus(false);
    show();
    raise();
    if (onCancel)
        onCancel();
}

bool AlertPanel::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The focus can go in two ways: another window becomes active, or this one is hidden while it
    // is active. One departure may produce both events, so the onResign handler has to bear being
    // called twice.
    if (event->type() == QEvent::WindowDeactivate || (event->type() == QEvent::Hide && isActiveWindow())) {
        setTakesFocus(false);
        if (onResign)
            onResign();
    }
    return handled;
}

void AlertPanel::keyPressEvent(QKeyEvent* event)
{
    constexpr Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Shift is not in the list, so a capital J still gets through and becomes "j" below.
    if (event->modifiers() & commands) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cancelOperation();
        event->accept();
        return;
    }
    // Return arrives as "\r", the text handleKey compares with. Keys without text, such as the
    // arrows, go to the base class, and so does a key that onKey declines.
    const QString key = event->text().toLower();
    if (!key.isEmpty() && onKey && onKey(key)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The controller.

NotificationPanel::NotificationPanel(AppModel& model, Services services, QObject* parent)
    : QObject(parent), m_model(model), m_services(std::move(services))
{
}

NotificationPanel::~NotificationPanel()
{
    // Withdraws only its own registration; another panel that has been registered since then
    // stays.
    if (m_model.notificationPanel() == this)
        m_model.setNotificationPanel(nullptr);
    // The window has no parent that would delete it. If it was never created the pointer is null
    // and nothing happens.
    delete m_panel;
}

void NotificationPanel::later(int ms, std::function<void()> task)
{
    if (m_services.schedule) {
        m_services.schedule(ms, std::move(task));
        return;
    }
    // With this object as its context, the timer drops the task when the object is destroyed
    // first. A schedule service need not do so, which is why the tasks passed in hold a QPointer.
    QTimer::singleShot(ms, this, std::move(task));
}

// Builds the window and its stack on the first call and returns the same window from then on.
AlertPanel* NotificationPanel::panel()
{
    if (m_panel)
        return m_panel;
    // Without a service to ask, the window is taken to be translucent.
    const bool translucent = m_services.translucent ? m_services.translucent() : true;
    m_panel = new AlertPanel(translucent);
    // Hints that keep the panel on every workspace and out of task bars go on before the first map.
    FloatingPanel::makeOnTopDeskWindow(*m_panel, m_services.windows);
    // Above floating stickies too, however recently one was raised.
    AboveDesk::keep(*m_panel, m_services.windows);
    // The notification server's banners share the top-right corner: the cards go where they are not.
    if (m_services.windows) {
        m_services.windows->watchNotifications();
        connect(m_services.windows, &WindowSystem::notificationsChanged, this, [this] {
            if (isShown())
                placeAtCorner();
        });
    }
    // Through this pointer a callback that comes after the controller has gone does nothing, and
    // onKey answers false, as for a key it does not use.
    const QPointer<NotificationPanel> self(this);
    m_panel->onKey = [self](const QString& key) { return self ? self->handleKey(key) : false; };
    m_panel->onResign = [self] {
        if (self)
            self->m_state.setKeyboard(false);
    };
    m_panel->onCancel = [self] {
        if (self)
            self->leaveKeyboard(true);
    };
    // Clears the pointer when the window is destroyed, so that the next call of panel() builds a
    // new one.
    connect(m_panel, &QObject::destroyed, this, [this] { m_panel = nullptr; });
    NotificationStack::Actions actions;
    actions.perform = [self](const Card& card, const QString& actionID) {
        if (self)
            self->perform(card, actionID);
    };
    actions.reveal = [self](const QUuid& stickyID) {
        if (self) {
            if (AlertService* alerts = self->m_model.alerts())
                alerts->revealSticky(stickyID);
        }
    };
    actions.fit = [self](int height) {
        if (self)
            self->fit(height);
    };
    // The stack's constructor already calls actions.fit, at a time when m_stack is not assigned
    // yet, so fit must not use m_stack.
    m_stack = new NotificationStack(m_state, actions, !translucent, m_panel);
    connect(m_stack, &NotificationStack::rebuilt, this, [this] {
        if (!m_panel)
            return;
        const QRegion cards = m_stack->cardRegion();
        if (m_panel->isTranslucent()) {
            // The compositor blurs what lies behind the cards, where it can.
            if (m_services.windows)
                m_services.windows->setBlurRegion(m_panel->windowHandle(), cards);
        } else {
            // An empty mask would show the whole window.
            m_panel->setMask(cards.isEmpty() ? QRegion(0, 0, 1, 1) : cards);
        }
    });
    fit(m_stack->contentHeight());
    return m_panel;
}

bool NotificationPanel::isShown() const
{
    return m_panel && m_panel->isVisible();
}

// Cards.

int NotificationPanel::earlyMinutes(const std::optional<QDateTime>& due, const QDateTime& now)
{
    // The card's text needs a number even when there is no due time, and 1 is the lowest it shows.
    if (!due)
        return 1;
    const double minutes = double(now.msecsTo(*due)) / 60000.0;
    const double rounded = std::round(minutes);
    // Rounds to the nearest minute: 4 min 40 s is 4.67 and gives 5, while 20 s rounds to 0 and is
    // raised to 1, as is a time already past. The upper bound keeps the conversion to int within
    // range.
    return int(std::clamp(rounded, 1.0, double(std::numeric_limits<int>::max())));
}

NotificationPanel::Card NotificationPanel::makeCard(const AppModel& model, const Sticky& sticky, Kind kind,
                                                    const QDateTime& now)
{
    const Calendar& calendar = model.calendar();
    Card card;
    card.stickyID = sticky.uuid();
    card.kind = kind;
    card.title = model.displayTitle(sticky);
    const bool meeting = sticky.meetURL().has_value();
    QStringList parts;
    switch (kind) {
    case Kind::due: {
        // The early card uses the same reminder key, so when the due card is posted, insert puts
        // it in place of the heads-up for that sticky and does not show both.
        card.key = reminderKey(sticky.uuid());
        // A sticky without a level of its own gets a banner, the one level for which post starts
        // an expiry.
        card.level = sticky.level().value_or(AlertLevel::banner);
        card.hasJoin = meeting;
        parts << (meeting ? QStringLiteral("Starting now") : QStringLiteral("Now"));
        if (const std::optional<Repeat> rule = sticky.repeatRule())
            parts << rule->label;
        if (card.level == AlertLevel::alarm)
            parts << QStringLiteral("rings again in 5 min");
        break;
    }
    case Kind::early: {
        card.key = reminderKey(sticky.uuid());
        // The heads-up is a banner whatever level the sticky has, so it goes by itself even when
        // the due card will be an alarm.
        card.level = AlertLevel::banner;
        card.hasJoin = meeting;
        const std::optional<QDateTime> due = sticky.due();
        parts << QStringLiteral("Starts in ") + QString::number(earlyMinutes(due, now)) + QStringLiteral(" min · ")
                     + Shorthand::time(due.value_or(now), calendar, calendar.locale());
        break;
    }
    case Kind::timer:
    case Kind::plan:
        card.key = timerKey(sticky.uuid());
        // A plan card needs an item, which this method is not given; makePlanCard builds those. A
        // plan kind that arrives here is therefore turned into a timer card, matching its key.
        card.kind = Kind::timer;
        card.level = AlertLevel::stays;
        parts << QStringLiteral("Timer done · ") + Shorthand::duration(sticky.timerTotal().value_or(0));
        break;
    }
    // An empty part, such as a repeat rule with an empty label, would leave two separators next to
    // each other.
    parts.removeAll(QString());
    card.subtitle = parts.join(kJoin);
    return card;
}

NotificationPanel::Card NotificationPanel::makePlanCard(const AppModel& model, const Sticky& sticky,
                                                        const CheckItem& item, const QDateTime& now)
{
    const Calendar& calendar = model.calendar();
    Card card;
    card.key = planKey(sticky.uuid(), item.id);
    card.stickyID = sticky.uuid();
    card.kind = Kind::plan;
    card.level = AlertLevel::stays;
    card.title = item.text.isEmpty() ? QStringLiteral("Next in your plan") : item.text;
    card.itemID = item.id;
    // The item's own minutes take precedence. Otherwise DayPlan works from the item's position in
    // the sticky's list, and an item no longer found there is not looked up at all.
    if (item.minutes) {
        card.minutes = item.minutes;
    } else {
        const QList<CheckItem> items = sticky.items();
        const auto at = std::find_if(items.cbegin(), items.cend(), [&](const CheckItem& row) { return row.id == item.id; });
        if (at != items.cend())
            card.minutes = DayPlan::subtaskMinutes(items, int(at - items.cbegin()));
    }
    QStringList parts;
    parts << QStringLiteral("Now · ") + Shorthand::time(item.at.value_or(now), calendar, calendar.locale());
    if (card.minutes)
        parts << DayPlan::duration(*card.minutes);
    parts << QStringLiteral("Day plan");
    card.subtitle = parts.join(kJoin);
    return card;
}

void NotificationPanel::post(Sticky& sticky, CardKind kind)
{
    const Card card = makeCard(m_model, sticky, kindOf(kind), Clock::now());
    // The card's own key is the one to replace, so posting the same reminder again moves it to the
    // front and does not add a second card.
    insert(card, {card.key});
    if (card.level == AlertLevel::banner)
        armExpiry(card.key);
}

void NotificationPanel::postPlan(Sticky& sticky, const CheckItem& item)
{
    const Card card = makePlanCard(m_model, sticky, item, Clock::now());
    // A sticky has one plan card at a time. The earlier one may belong to another item and so have
    // another key, which is why it is found by kind and sticky.
    QStringList replacing;
    for (const Card& shown : m_state.cards()) {
        if (shown.kind == Kind::plan && shown.stickyID == card.stickyID)
            replacing << shown.key;
    }
    insert(card, replacing);
}

void NotificationPanel::insert(const Card& card, const QStringList& replacing)
{
    // Comes first so that the stack exists and is listening when setCards changes the state below.
    panel();
    QList<Card> cards;
    cards.reserve(m_state.cards().size() + 1);
    // The new card leads and the others keep their order: with A, B, C shown and B replaced, the
    // list becomes new B, A, C. Handing over the finished list at once spares the stack a separate
    // rebuild for the removal.
    cards << card;
    for (const Card& shown : m_state.cards()) {
        if (!replacing.contains(shown.key))
            cards << shown;
    }
    m_state.setCards(cards);
    // The stack calls fit only when its height changes, so a replacement of equal height would not
    // be placed by it. This settles the position before the window appears.
    placeAtCorner();
    m_panel->orderFrontRegardless();
    announce(card.title + QStringLiteral(". ") + card.subtitle);
}

void NotificationPanel::armExpiry(const QString& key)
{
    const QPointer<NotificationPanel> self(this);
    // If the card has the keyboard focus when the time is up, a full new wait begins. If it has
    // been removed in the meantime, remove finds nothing and returns.
    later(bannerMilliseconds, [self, key] {
        if (!self)
            return;
        const State& state = self->m_state;
        // A card the user is looking at from the keyboard stays while they do.
        if (state.keyboard() && state.focusKey() == key)
            self->armExpiry(key);
        else
            self->remove(key);
    });
}

void NotificationPanel::remove(const QString& key)
{
    QList<Card> cards = m_state.cards();
    const qsizetype removed = cards.removeIf([&](const Card& card) { return card.key == key; });
    // A key that is not shown ends here, so it causes neither a rebuild nor another delayed hide.
    if (removed == 0)
        return;
    m_state.setCards(cards);
    if (cards.isEmpty())
        hideWhenEmpty(false);
}

// Both ways can run for the same last card: remove starts the delayed hide, then handleKey asks
// for the immediate one, and the later call finds the window already hidden.
void NotificationPanel::hideWhenEmpty(bool atOnce)
{
    if (atOnce) {
        if (m_panel)
            m_panel->orderOut();
        return;
    }
    const QPointer<NotificationPanel> self(this);
    later(hideMilliseconds, [self] {
        // A card posted meanwhile keeps the panel up.
        if (self && self->m_state.cards().isEmpty() && self->m_panel)
            self->m_panel->orderOut();
    });
}

// Keyboard.

QString NotificationPanel::focusAnnouncement(const Card& card)
{
    // A card titled "Call" with the primary title "Done" and three actions reads "Call. Return for
    // Done, 1 to 3 for the other buttons, Escape to go back."
    QString text = card.title + QStringLiteral(". Return for ") + card.primaryTitle();
    if (const qsizetype count = card.actions().size(); count > 0)
        text += QStringLiteral(", 1 to ") + QString::number(count) + QStringLiteral(" for the other buttons");
    return text + QStringLiteral(", Escape to go back.");
}

void NotificationPanel::focusAlerts()
{
    if (m_state.cards().isEmpty()) {
        m_model.showToast(QStringLiteral("No alerts right now"));
        return;
    }
    AlertPanel* window = panel();
    // Who had the focus is noted only while the panel is not active itself. A second call would
    // otherwise record the panel and lose the window to return to.
    if (!window->isActiveWindow()) {
        m_previous.reset();
        m_previousWidget = QApplication::activeWindow();
        if (m_services.windows && m_services.windows->available())
            m_previous = m_services.windows->activeWindow();
    }
    // Set before the window is raised, so that it comes up with the key hints already on its first
    // card.
    m_state.setKeyboard(true);
    m_state.setFocusKey(m_state.cards().first().key);
    window->makeKeyAndOrderFront();
    if (const Card* focused = m_state.focused())
        announce(focusAnnouncement(*focused));
}

// The result says whether the key was used. A digit without a button counts as used, though it
// only beeps; false lets the window pass the key to its base class.
bool NotificationPanel::handleKey(const QString& key)
{
    const Card* focused = m_state.focused();
    if (!focused)
        return false;
    // A copy, because perform removes the card from the state and the pointer would then no longer
    // be good.
    const Card card = *focused;
    QString actionID;
    if (key == QStringLiteral("\r")) {
        actionID = QStringLiteral("done");
    } else if (key == QStringLiteral("j")) {
        if (!card.hasJoin)
            return false;
        actionID = QStringLiteral("join");
    } else if (key.size() == 1 && key.at(0) >= u'1' && key.at(0) <= u'4') {
        // Key 3 gives index 2, so on a card with two actions it beeps and the card stays.
        const int index = key.at(0).unicode() - u'1';
        const QList<Action> list = card.actions();
        if (index >= list.size()) {
            if (m_services.beep)
                m_services.beep();
            else
                QApplication::beep();
            return true;
        }
        actionID = list.at(index).id;
    } else {
        return false;
    }

    perform(card, actionID);
    if (!m_state.cards().isEmpty()) {
        // The card acted on is gone, so the focus goes to the top of the column, not to the card
        // below the old one.
        m_state.setFocusKey(m_state.cards().first().key);
        if (const Card* next = m_state.focused())
            announce(focusAnnouncement(*next));
    } else {
        // Nothing left to act on: the panel goes at once and the keyboard goes back.
        const bool hadKeyboard = m_state.keyboard();
        // Hiding the active window triggers onResign, which ends keyboard mode. That is why
        // hadKeyboard is read before this call.
        hideWhenEmpty(true);
        m_state.setKeyboard(false);
        if (hadKeyboard)
            leaveKeyboard(true);
    }
    return true;
}

void NotificationPanel::leaveKeyboard(bool giveBack)
{
    m_state.setKeyboard(false);
    if (!giveBack)
        return;
    if (m_previous) {
        // Copied and cleared before use, so that a remembered window serves for one return only.
        const WindowSystem::WindowInfo previous = *m_previous;
        m_previous.reset();
        // One of the program's own windows is activated through Qt, another program's through the
        // window system. If that does not succeed, the code goes on to the widget that was active
        // in this program.
        if (previous.ownWindow) {
            if (QWidget* own = QWidget::find(previous.id); own && own->isVisible()) {
                own->activateWindow();
                return;
            }
        } else if (m_services.windows && m_services.windows->activate(previous.id)) {
            return;
        }
    }
    if (m_previousWidget && m_previousWidget->isVisible() && m_previousWidget != m_panel)
        m_previousWidget->activateWindow();
    m_previousWidget = nullptr;
}

// Actions.

void NotificationPanel::perform(const Card& card, const QString& actionID)
{
    Sticky* sticky = m_model.sticky(card.stickyID);
    // A sticky that is missing or deleted skips the action, but its card is still removed at the
    // end.
    if (sticky && !sticky->isDeleted()) {
        PlanOperations* plans = PlanOperations::shared();
        const bool join = actionID == QStringLiteral("join");
        switch (card.kind) {
        case Kind::due:
            if (join) {
                if (plans)
                    plans->openMeetingLink(*sticky);
            } else if (actionID == QStringLiteral("done")) {
                m_model.reminderOps().completeReminder(*sticky);
            } else if (actionID == QStringLiteral("10") || actionID == QStringLiteral("60")) {
                // The id is itself the number of minutes, so "60" snoozes for 60.
                m_model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::minutes(actionID.toInt()));
            } else if (actionID == QStringLiteral("eve")) {
                m_model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::evening());
            } else if (actionID == QStringLiteral("tom")) {
                m_model.reminderOps().snoozeSticky(*sticky, AlertEngine::Snooze::tomorrowMorning());
            }
            break;
        case Kind::early:
            // "done" only acknowledges the heads-up.
            if (join && plans)
                plans->openMeetingLink(*sticky);
            break;
        case Kind::timer:
            if (actionID == QStringLiteral("+1") || actionID == QStringLiteral("+5")) {
                // Dropping the first character takes off the plus sign, so "+5" adds 5 minutes.
                m_model.reminderOps().addTimerMinutes(*sticky, actionID.mid(1).toInt());
            } else if (actionID == QStringLiteral("restart")) {
                int minutes = 25;
                // The total is in seconds and is cut down to whole minutes: 1500 gives 25, 90
                // gives 1, and 30 gives 0, which is raised to 1. Without a total the timer starts
                // again at 25.
                if (const std::optional<double> total = sticky->timerTotal())
                    minutes = int(std::clamp(std::trunc(*total / 60), 1.0, double(std::numeric_limits<int>::max())));
                m_model.reminderOps().startTimer(*sticky, minutes);
            } else if (actionID == QStringLiteral("done")) {
                m_model.reminderOps().removeTimer(*sticky);
            }
            break;
        case Kind::plan:
            if (!card.itemID || !plans)
                break;
            if (actionID == QStringLiteral("timer"))
                plans->startPlanItemTimer(*sticky, *card.itemID);
            else if (actionID == QStringLiteral("10") || actionID == QStringLiteral("30"))
                plans->movePlanItemLater(*sticky, *card.itemID, actionID.toInt());
            else if (actionID == QStringLiteral("done"))
                plans->markPlanItemDone(*sticky, *card.itemID);
            break;
        }
    }
    // Reached from each kind of card, even when the id matched nothing above. If the action has
    // already led to the card's removal, this does nothing.
    remove(card.key);
}

// Placement.

std::optional<QRect> NotificationPanel::visibleFrame(const QList<Screens::Screen>& screens,
                                                     const std::optional<Screens::Screen>& mainScreen,
                                                     const QRectF& primaryGeometry)
{
    std::optional<Screens::Screen> chosen = mainScreen;
    if (!chosen && !screens.isEmpty())
        chosen = screens.first();
    if (!chosen)
        return std::nullopt;
    // Converted because the result is compared with Qt window geometry and banner frames further
    // on.
    return toQtCoordinates(chosen->visibleFrame, primaryGeometry).toRect();
}

QRect NotificationPanel::frameFor(const QRect& visible, int height)
{
    // std::clamp needs a lower bound no greater than the upper one. The inner max ensures that on
    // a screen with less height than minimumHeight, where the panel then keeps minimumHeight.
    const int h = std::clamp(height, minimumHeight, std::max(minimumHeight, visible.height()));
    return QRect(visible.x() + visible.width() - panelWidth, visible.y(), panelWidth, h);
}

// Looks for the highest free place in the corner column. Take a visible area from y = 0, a corner
// height of 300, a banner from 0 to 100 and, for the example, a gap of 8: the first round moves
// the top to 108, and the second finds 108 to 408 free and returns it.
QRect NotificationPanel::frameClearOf(const QRect& visible, int height, const QList<QRect>& banners)
{
    const QRect corner = frameFor(visible, height);
    // Worked out from y and height because QRect::bottom() is one pixel less.
    const int bottom = visible.y() + visible.height();
    int top = visible.y();
    // Each round moves below one more banner; a clear column ends it.
    for (qsizetype round = 0; round <= banners.size(); ++round) {
        const QRect column(corner.x(), top, corner.width(), std::min(corner.height(), bottom - top));
        // Collects the lowest edge of the banners hit in this round, so several at the same height
        // are passed in one step.
        int below = top;
        for (const QRect& banner : banners) {
            if (column.intersects(banner))
                below = std::max(below, banner.y() + banner.height() + bannerGap);
        }
        // Below a banner the column may be shorter than the cards. It is accepted while it has
        // minimumRoom, or the full height if that is less; failing that, the panel goes to the
        // corner and overlaps the banners.
        if (below == top)
            return column.height() >= std::min(corner.height(), minimumRoom) ? column : corner;
        top = below;
        if (bottom - top < std::min(corner.height(), minimumRoom))
            return corner;
    }
    return corner;
}

QList<QRect> NotificationPanel::banners() const
{
    return m_services.windows ? m_services.windows->notificationFrames() : QList<QRect>();
}

std::optional<QRect> NotificationPanel::currentVisibleFrame() const
{
    if (m_services.screens)
        return visibleFrame(m_services.screens->screens(), m_services.screens->mainScreen(), QtScreens::primaryGeometry());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

void NotificationPanel::placeAtCorner()
{
    if (!m_panel)
        return;
    if (const std::optional<QRect> visible = currentVisibleFrame()) {
        // The cards' own height, not what a banner left of it last time.
        const int height = m_height > 0 ? m_height : m_panel->height();
        const QRect frame = frameClearOf(*visible, height, banners());
        // Banner changes that leave the panel's place as it was cause no window move.
        if (frame != m_panel->geometry())
            m_panel->setGeometry(frame);
    }
}

void NotificationPanel::fit(int height)
{
    // Kept even if there is no panel or screen to apply it to, so that placeAtCorner can use it
    // later.
    m_height = height;
    if (!m_panel)
        return;
    const std::optional<QRect> visible = currentVisibleFrame();
    if (!visible)
        return;
    // Banners are left out while the panel is hidden; insert calls placeAtCorner before showing
    // it, and they are taken into account there.
    m_panel->setGeometry(frameClearOf(*visible, height, isShown() ? banners() : QList<QRect>()));
    m_panel->update();
}

void NotificationPanel::announce(const QString& text)
{
    if (m_panel) {
        // Screen readers read the alert from the window's name.
        m_panel->setAccessibleName(text);
        QAccessibleEvent event(m_panel, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    // Sent whether or not a window exists to carry the accessible alert.
    Q_EMIT announced(text);
}
