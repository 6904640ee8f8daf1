/*
 * Runs the app's tray presence: three tray items, a popover panel, a context menu and the images
 * drawn for them. install() makes the items and wires their clicks; before it has run there is no
 * model, and the popover and menu return early. State reaches the items through updateNext() and
 * updatePresenting(), which compare with what is already shown before touching the tray. A main
 * item click goes through togglePopover() and showPopover() to makePopover(), and the panel's
 * resign handler leaves a time stamp that the next toggle reads. The placement and image functions
 * are static and use no controller state.
 */
#include "StatusItemController.h"

#include "Log.h"
#include "Model/DeskOps.h"
#include "WindowSystem.h"

#include "Model/AppModel.h"
#include "Model/CapturePanelService.h"
#include "Model/ModelServices.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StickyOps.h"
#include "Store/DeviceState.h"
#include "Store/Prefs.h"
#include "System/MenuBarPopover.h"
#include "UI/ActionItem.h"
#include "UI/FloatingPanel.h"
#include "UI/Icons.h"
#include "UI/KeyPanel.h"
#include "UI/PopupPlacement.h"
#include "UI/Theme.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace {

const QColor kRed = Theme::rgb(0xFF3B30);
const QColor kBadgePurple = QColor(142, 68, 239);

// The fallback for Services::monotonicNow. The clock starts at the first call, so only differences
// between two readings mean anything; a wall clock could jump and upset the reopen guard.
qint64 elapsedSinceStart()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// Takes its size in points: 18 by 18 gives 72 by 72 pixels at iconScale 4. The device pixel ratio
// lets painters go on using point coordinates, and rounding up keeps the last partial pixel of a
// fractional size.
QImage canvas(qreal width, qreal height)
{
    const int scale = StatusItemController::iconScale;
    QImage image(int(std::ceil(width * scale)), int(std::ceil(height * scale)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it has to be cleared before anything is painted
    // over it.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    return image;
}

// Shared by badgeWidth() and presentingBadge(): the width is measured in the same font the text is
// drawn in.
QFont badgeFont()
{
    return Theme::systemFont(11.5, QFont::DemiBold);
}

} // namespace

// ---- PopoverState ----

PopoverState& PopoverState::shared()
{
    // Allocated once and not deleted, so no static destructor can remove it at exit while a view
    // still refers to it.
    static PopoverState* state = new PopoverState;
    return *state;
}

void PopoverState::setFocus(int focus)
{
    if (focus == m_focus)
        return;
    m_focus = focus;
    Q_EMIT focusChanged();
}

// ---- Controller ----

StatusItemController::StatusItemController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // togglePopover() and the resign handler call this without a check, and calling an empty
    // std::function throws.
    if (!m_services.monotonicNow)
        m_services.monotonicNow = elapsedSinceStart;
}

StatusItemController::~StatusItemController()
{
    // Both are QPointers: an object already destroyed elsewhere reads as null, and deleting null
    // does nothing.
    delete m_menu;
    delete m_popover;
}

// Once the main item exists a further call changes nothing. Without an item factory it returns
// before the model is stored, so the popover and the menu stay unavailable as well. The factory
// may return null for an item, hence the check around each one.
void StatusItemController::install(AppModel& model)
{
    if (m_main || !m_services.makeItem)
        return;
    m_model = &model;

    m_main = m_services.makeItem(mainName);
    if (m_main) {
        // The second argument marks the image as a shape for the tray to tint, as `!ringing` does
        // in updateNext().
        m_main->setIcon(menuIcon(), true);
        if (!m_services.iconThemePath.isEmpty())
            m_main->setIconName(symbolicIconName, m_services.iconThemePath);
        m_main->setAccessibleName(QStringLiteral("Dorvane"));
        m_main->setToolTip(QStringLiteral("Dorvane"));
        connect(m_main.get(), &StatusItem::activated, this, &StatusItemController::togglePopover);
        connect(m_main.get(), &StatusItem::contextRequested, this, &StatusItemController::showMenu);
        m_main->setVisible(true);
    }
    // Starts hidden: updateNext() shows it when there is something to name.
    m_next = m_services.makeItem(nextName);
    if (m_next) {
        connect(m_next.get(), &StatusItem::activated, this, &StatusItemController::revealNext);
        m_next->setVisible(false);
    }
    m_presenting = m_services.makeItem(presentingName);
    if (m_presenting) {
        connect(m_presenting.get(), &StatusItem::activated, this, &StatusItemController::stopPresenting);
        m_presenting->setVisible(false);
    }
    // Presentation mode changes the device state; so does everything else, which costs a comparison.
    connect(&model, &AppModel::deviceChanged, this, &StatusItemController::updatePresenting);
    // The desk raises its windows in their order after a change; the popover stays in front of them.
    connect(&model, &AppModel::deskRevisionChanged, this, [this] {
        // Queued so that the raise runs after the slots that answer the same signal directly,
        // whatever order they were connected in. Visibility is checked when the call runs, since
        // the popover may have closed in between, and the call is dropped if the controller is
        // gone.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (popoverVisible())
                    m_popover->raise();
            },
            Qt::QueuedConnection);
    });
    // The device may already be in presentation mode at this point, with no change signal to come.
    updatePresenting();

    // A main item the factory did not make counts as not hosted too. The flag limits the notice to
    // once per controller.
    if (!hosted() && !m_toldNoTray) {
        m_toldNoTray = true;
        qCWarning(logApp, "tray: this desktop shows no tray items; the menu opens with dorvane://menubar or by "
                          "starting Dorvane again");
        model.showToast(QStringLiteral("No tray on this desktop — start Dorvane again to open its menu"));
    }
}

bool StatusItemController::hosted() const
{
    return m_main && m_main->host() != StatusItem::Host::none;
}

bool StatusItemController::popoverVisible() const
{
    return m_popover && m_popover->isVisible();
}

// ---- Next up ----

void StatusItemController::updateNext(const AlertEngine::NextUp& up)
{
    const bool menuBarText = m_model ? m_model->prefs().boolValue(QStringLiteral("menuBarText")) : true;
    // Both values are compared because the setting can change while the reminder stays the same.
    // They start unset, so the first call goes through, and switching the text back on runs the
    // whole update again even for an unchanged reminder.
    if (m_lastUp == up && m_lastMenuBarText == menuBarText)
        return;
    m_lastUp = up;
    m_lastMenuBarText = menuBarText;
    if (!m_next)
        return;
    if (!menuBarText) {
        // The target stays: the setting only hides the item.
        m_next->setVisible(false);
        return;
    }

    QString symbol;
    bool ringing = false;
    switch (up.kind) {
    case AlertEngine::NextUp::Kind::ringing:
        symbol = QStringLiteral("alarm");
        ringing = true;
        break;
    case AlertEngine::NextUp::Kind::timer:
        symbol = QStringLiteral("timer");
        break;
    case AlertEngine::NextUp::Kind::upcoming:
        symbol = QStringLiteral("bell");
        break;
    case AlertEngine::NextUp::Kind::none:
        break;
    }
    // The symbol doubles as the sign that there is something to show: Kind::none leaves it empty,
    // which clears the target and hides the item.
    m_nextTarget = symbol.isEmpty() ? std::nullopt : std::optional<QUuid>(up.id);
    if (!m_nextTarget) {
        m_next->setVisible(false);
        return;
    }

    const QString label = QStringLiteral(" ") + up.label;
    // The label and the icon are compared separately, so a new label with the same symbol does not
    // paint and send the icon again.
    if (label != m_lastLabel) {
        m_lastLabel = label;
        m_next->setLabel(label);
    }
    if (m_lastSymbol != symbol || m_lastRinging != ringing) {
        m_lastSymbol = symbol;
        m_lastRinging = ringing;
        // Red and drawn as is while ringing; otherwise a shape the tray tints, which hosts that draw
        // theme icons take by name in the panel's own colour.
        m_next->setIcon(symbolImage(symbol, ringing ? kRed : QColor(Qt::black)), !ringing);
        if (!m_services.iconThemePath.isEmpty()) {
            // Named only when the symbol has a theme icon and its glyph can be drawn. While
            // ringing, an empty name replaces the one given earlier for a timer or bell, so the
            // red image is not paired with a tinted icon's name.
            const bool named = !ringing && nextSymbols().contains(symbol) && !symbolSvg(symbol).isEmpty();
            m_next->setIconName(named ? symbolicIconNameOf(symbol) : QString(), m_services.iconThemePath);
        }
    }
    const QString spoken = QStringLiteral("Next up: ") + up.label;
    m_next->setAccessibleName(spoken);
    // Trays that show no label still show this.
    m_next->setToolTip(spoken);
    // Shown once it has its icon: a tray item shown without one is an empty slot.
    m_next->setVisible(true);
}

void StatusItemController::revealNext()
{
    // A click can arrive when the target is cleared or the model is gone.
    if (!m_nextTarget || !m_model)
        return;
    if (AlertService* alerts = m_model->alerts())
        alerts->revealSticky(*m_nextTarget);
}

// ---- Presenting ----

void StatusItemController::updatePresenting()
{
    if (!m_presenting || !m_model)
        return;
    const bool on = m_model->device().presentation;
    // The contents are set only on the change from hidden to visible, and before the item is
    // shown. Other device changes end after the comparisons.
    if (on && !m_presenting->isVisible()) {
        // Painted once, at the first presentation, and reused afterwards.
        static const QImage badge = presentingBadge();
        m_presenting->setLabel(QString());
        m_presenting->setIcon(badge, false);
        m_presenting->setAccessibleName(QStringLiteral("Presenting — stickies hidden"));
        m_presenting->setToolTip(QStringLiteral("Presentation Mode — stickies are hidden. Click to show them again."));
    }
    if (on != m_presenting->isVisible())
        m_presenting->setVisible(on);
}

void StatusItemController::stopPresenting()
{
    if (m_model)
        m_model->deskOps().setPresentation(false, false);
    // Brings the item in line with the device state at once. If deviceChanged has already done so,
    // the comparisons find nothing to do.
    updatePresenting();
}

// ---- Popover ----

void StatusItemController::togglePopover(const QPoint& at)
{
    // Tested before the guard, so a click while the popover is open closes it whatever the time
    // stamp says.
    if (popoverVisible()) {
        hidePopover();
        return;
    }
    // The click that reached the tray also closed the popover (it went outside): it stays closed.
    if (m_closedByOutsideClickAt && m_services.monotonicNow() - *m_closedByOutsideClickAt < reopenGuardMs) {
        // The guard swallows one click. Closed at 5000 ms, a toggle at 5120 is 120 ms later, under
        // 300, and is dropped; with the stamp cleared, another click at 5200 opens the popover.
        m_closedByOutsideClickAt.reset();
        return;
    }
    showPopover(at);
}

// Builds the panel on the first call and returns the same one afterwards. It dereferences m_model,
// so the caller must have checked it.
KeyPanel& StatusItemController::makePopover()
{
    if (m_popover)
        return *m_popover;
    auto* panel = new KeyPanel(QSize(popoverWidth, 600), KeyPanel::Level::popUpMenu, true);
    panel->setWindowTitle(QStringLiteral("Dorvane"));
    panel->setAccessibleName(QStringLiteral("Dorvane"));
    QPointer<StatusItemController> self(this);
    panel->onResign = [self] {
        // A resign that comes when the popover is already hidden is no outside click and must not
        // start the guard.
        if (!self || !self->popoverVisible())
            return;
        self->m_closedByOutsideClickAt = self->m_services.monotonicNow();
        self->hidePopover();
    };
    // Leaves no time stamp, unlike onResign, so a tray click right after a cancel opens the
    // popover again.
    panel->onCancel = [self] {
        if (self)
            self->hidePopover();
    };
    // Set before the view is built: fit() does nothing while this is null, so a size reported
    // during construction would be lost.
    m_popover = panel;
    AppModel& model = *m_model;
    m_view = new MenuBarPopover(
        model, m_services.commands,
        [self] {
            if (self)
                self->hidePopover();
        },
        [self](QSize size) {
            if (self)
                self->fit(size);
        });
    panel->setContent(m_view);
    // Asked once, when the panel is made; a missing callback counts as translucent.
    m_view->setTranslucent(!m_services.translucent || m_services.translucent());
    fit(m_view->sizeHint());
    return *panel;
}

void StatusItemController::fit(const QSize& size)
{
    if (!m_popover)
        return;
    const QRect frame = m_popover->geometry();
    if (frame.size() == size)
        return;
    // Keeps the edge the popover hangs from: its top, or its bottom when it opened upward.
    const int top = m_opensUpward ? frame.bottom() + 1 - size.height() : frame.top();
    // QRect::bottom() is one less than top plus height, hence the added 1 above. Opened upward at
    // top 400 with height 600, the popover ends at 1000; shrunk to 500 it gets top 1000 - 500 =
    // 500 and still ends at 1000.
    m_popover->setGeometry(QRect(QPoint(frame.left(), top), size));
}

void StatusItemController::showPopover(const std::optional<QPoint>& at)
{
    // Shown over the model it was installed with, and not once that is gone.
    if (!m_model)
        return;
    KeyPanel& panel = makePopover();
    if (m_view->isHidden())
        m_view->show();
    // Refreshed before the size is asked for, so that the frame is worked out from the current
    // contents.
    m_view->refresh();
    int primary = -1;
    const QList<ScreenArea> screens = currentScreens(&primary);
    const QSize size = m_view->sizeHint();
    // Without a screen there is no frame, and the panel keeps the geometry it had.
    if (const std::optional<QRect> frame = popoverFrame(at, screens, primary, size)) {
        const ScreenArea* screen = nullptr;
        for (const ScreenArea& area : screens) {
            if (area.frame.intersects(*frame))
                screen = &area;
        }
        // Must stay the same test as in popoverFrame(): fit() relies on it to know which edge to
        // hold. Without a click the popover hangs from the top.
        m_opensUpward = at && screen && at->y() > screen->frame.center().y();
        panel.setGeometry(*frame);
    }
    // Forgets an earlier outside click, which could otherwise swallow the click meant to close or
    // reopen this showing.
    m_closedByOutsideClickAt.reset();
    panel.makeKeyAndOrderFront();
    // The hints that keep it on every workspace replace the window's states: it is put above the
    // floating stickies again.
    if (WindowSystem* windows = FloatingPanel::windowSystem())
        windows->setLevel(panel.windowHandle(), WindowSystem::Level::Floating);
    panel.raise();
    // Counting up gives a new value at each showing, so setFocus() does not drop it as unchanged.
    PopoverState::shared().setFocus(PopoverState::shared().focus() + 1);
}

void StatusItemController::hidePopover()
{
    if (m_popover && m_popover->isVisible())
        m_popover->orderOut();
}

std::optional<QRect> StatusItemController::popoverFrame(const std::optional<QPoint>& click,
                                                        const QList<ScreenArea>& screens, int primary,
                                                        const QSize& size)
{
    const ScreenArea* screen = nullptr;
    if (click) {
        for (const ScreenArea& area : screens) {
            if (area.frame.contains(*click)) {
                screen = &area;
                break;
            }
        }
    }
    // Falls back from the screen under the click to the primary one, then to the first in the
    // list. A primary of -1 or past the end is allowed.
    if (!screen && primary >= 0 && primary < screens.size())
        screen = &screens.at(primary);
    if (!screen && !screens.isEmpty())
        screen = &screens.constFirst();
    if (!screen)
        return std::nullopt;

    const QRect vf = screen->visibleFrame;
    // Added up by hand because QRect::right() and bottom() name the last pixel inside, one less
    // than the edge needed here.
    const int right = vf.x() + vf.width();
    const int bottom = vf.y() + vf.height();
    const int x = click ? click->x() : right - 40;

    int top = vf.y() + 2;
    if (click) {
        // On a screen 1080 high with a 40 high panel at the bottom, a click at 1060 and a height
        // of 500 give min(1060, 1040) - 2 - 500 = 538, so the popover ends at 1038. With a panel
        // 30 high at the top instead, a click at 10 gives max(10, 30) + 2 = 32.
        if (click->y() > screen->frame.center().y())
            top = std::min(click->y(), bottom) - 2 - size.height();
        else
            top = std::max(click->y(), vf.y()) + 2;
    }
    // Inside the visible frame, 4 in from its sides; its top wins over its bottom.
    const QRect wanted(x - popoverWidth / 2, top, popoverWidth, size.height());
    // On a visible frame from 0 to 1920 the sides allowed are 4 and 1916. A click at 1900 asks for
    // a left edge of 1900 - 180 = 1720, which would end at 2080, so the left edge becomes 1916 -
    // 360 = 1556.
    return QRect(PopupPlacement::inside(wanted, vf.adjusted(screenInset, 0, -screenInset, 0)).topLeft(), size);
}

QList<StatusItemController::ScreenArea> StatusItemController::currentScreens(int* primary)
{
    QList<ScreenArea> screens;
    *primary = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The list's size before the append is the index this screen is about to get. It stays -1
        // when no screen matches.
        if (screen == QGuiApplication::primaryScreen())
            *primary = int(screens.size());
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

// ---- Menu ----

QMenu* StatusItemController::makeMenu()
{
    // The actions hold a guarded model pointer and their own copy of the commands, so they do not
    // reach back into the controller when they run.
    QPointer<AppModel> model = m_model;
    const StatusCommands commands = m_services.commands;
    // Read once, while building: the title does not follow later changes, which is why showMenu()
    // makes a new menu each time.
    const bool hidden = model && model->device().hidden;
    auto item = [](const QString& title, const QString& symbol, std::function<void()> run) {
        auto* action = new ActionItem(title, std::move(run));
        action->setProperty("dorvaneSymbol", symbol);
        if (!symbol.isEmpty()) {
            // The palette's text colour is painted into the image, so a changed colour scheme
            // shows in the next menu built.
            QImage image = symbolImage(symbol, QGuiApplication::palette().color(QPalette::WindowText));
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        return action;
    };
    QList<QAction*> items{
        item(QStringLiteral("New Sticky"), QStringLiteral("note.text"),
             [model] {
                 if (model)
                     model->stickyOps().createNewSticky();
             }),
        item(QStringLiteral("Quick Capture"), QStringLiteral("sparkles"),
             [model] {
                 if (model && model->capturePanel())
                     model->capturePanel()->show(std::nullopt);
             }),
        item(hidden ? QStringLiteral("Show All Stickies") : QStringLiteral("Hide All Stickies"),
             QStringLiteral("eye.slash"),
             [model] {
                 if (model)
                     model->deskOps().toggleHidden();
             }),
        item(QStringLiteral("Add Desktop Widget…"), QStringLiteral("widget.small.badge.plus"),
             [commands] {
                 if (commands.addDesktopWidget)
                     commands.addDesktopWidget();
             }),
        nullptr,
        item(QStringLiteral("Open Dorvane"), QStringLiteral("macwindow"),
             [commands] {
                 if (commands.showNotesWindow)
                     commands.showNotesWindow();
             }),
        item(QStringLiteral("Settings…"), QStringLiteral("gearshape"),
             [model] {
                 if (model && model->settingsOpener())
                     model->settingsOpener()->open(std::nullopt);
             }),
        item(QStringLiteral("About Dorvane"), QStringLiteral("info.circle"),
             [commands] {
                 if (commands.showAbout)
                     commands.showAbout();
             }),
        item(QStringLiteral("Quit Dorvane"), QStringLiteral("power"),
             [commands] {
                 if (commands.quit)
                     commands.quit();
             }),
    };
    QMenu* menu = menuWithItems(QStringLiteral("Dorvane"), items);
    menu->setWindowTitle(QStringLiteral("Dorvane"));
    // Adding an action to a menu does not hand it over in Qt; the parent makes the menu delete it.
    // The null entry between the two groups has nothing to parent.
    for (QAction* action : items) {
        if (action)
            action->setParent(menu);
    }
    return menu;
}

void StatusItemController::showMenu(const QPoint& at)
{
    if (!m_model)
        return;
    hidePopover();
    // The previous menu is kept after it closes and goes here or in the destructor, so lastMenu()
    // can still return it. The QPointer is null if it was destroyed some other way.
    delete m_menu;
    m_menu = makeMenu();
    m_menu->setAttribute(Qt::WA_DeleteOnClose, false);
    // Kept on the screen the click came from.
    int primary = -1;
    const QList<ScreenArea> screens = currentScreens(&primary);
    QPoint point = at;
    const ScreenArea* screen = nullptr;
    for (const ScreenArea& area : screens) {
        if (area.frame.contains(at))
            screen = &area;
    }
    if (!screen && primary >= 0)
        screen = &screens.at(primary);
    if (screen) {
        // The menu has not been shown yet, so its size hint stands in for its real size.
        const QSize size = m_menu->sizeHint();
        const QRect vf = screen->visibleFrame;
        // With a visible frame from 0 to 1920 and a menu 220 wide, a click at 1850 moves to 1700.
        // The inner max matters for a menu wider than the screen: std::clamp is undefined when its
        // upper bound is below the lower.
        point.setX(std::clamp(at.x(), vf.left(), std::max(vf.left(), vf.right() + 1 - size.width())));
        point.setY(at.y() > screen->frame.center().y() ? std::min(at.y(), vf.bottom() + 1) - size.height()
                                                        : std::max(at.y(), vf.top()));
        // Applied after choosing the side, since a tall menu can still pass the other edge. If it
        // does not fit at all, its top stays visible.
        point.setY(std::clamp(point.y(), vf.top(), std::max(vf.top(), vf.bottom() + 1 - size.height())));
    }
    // popup() returns at once while the menu stays open, so the menu has to outlive this call.
    m_menu->popup(point);
}

// ---- Images ----

QImage StatusItemController::menuIcon()
{
    QImage image = canvas(18, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.moveTo(4.5, 2);
    body.lineTo(13.5, 2);
    // Both control points sit on the corner itself, which rounds it over 2 points; the other two
    // rounded corners work the same way.
    body.cubicTo(15.5, 2, 15.5, 2, 15.5, 4);
    body.lineTo(15.5, 8.8);
    body.lineTo(11.3, 13);
    body.lineTo(4.5, 13);
    body.cubicTo(2.5, 13, 2.5, 13, 2.5, 11);
    body.lineTo(2.5, 4);
    body.cubicTo(2.5, 2, 2.5, 2, 4.5, 2);
    body.closeSubpath();
    painter.fillPath(body, Qt::black);
    QPainterPath gap;
    gap.moveTo(16.6, 7.7);
    gap.lineTo(10.2, 7.7);
    gap.lineTo(10.2, 14.1);
    gap.closeSubpath();
    // The image is a single colour, so the fold can only show through a transparent gap. The
    // erased triangle reaches 1.1 points past the fold on its two straight sides (15.5 + 1.1 =
    // 16.6, 8.8 - 1.1 = 7.7) and shares its diagonal.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(gap, Qt::black);
    // Back to normal painting, or the fold and the lines below would erase instead of draw.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPath fold;
    fold.moveTo(15.5, 8.8);
    fold.lineTo(11.3, 8.8);
    fold.lineTo(11.3, 13);
    fold.closeSubpath();
    painter.fillPath(fold, Qt::black);
    // Round caps add half the pen's width at each end: the line from 3.6 to 14.4 covers 3 to 15
    // across and 14 to 15.2 down, the same as the first bar in symbolicIconSvg(). Change both
    // together.
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(3.6, 14.6), QPointF(14.4, 14.6));
    painter.drawLine(QPointF(4.4, 16.5), QPointF(13.6, 16.5));
    return image;
}

// Nothing is erased here: the note's outline itself runs along the gap, at 7.7 and 10.2.
QByteArray StatusItemController::symbolicIconSvg()
{
    // The shapes of `menuIcon`: the note less its turned-up corner, the corner, and two sheets
    // below as filled bars (a symbolic icon is recoloured by its fills).
    return QByteArrayLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"18\" height=\"18\" viewBox=\"0 0 18 18\">\n"
        "<path fill=\"#bebebe\" d=\"M4.5 2H13.5C15.5 2 15.5 2 15.5 4V7.7H10.2V13H4.5C2.5 13 2.5 13 2.5 11V4"
        "C2.5 2 2.5 2 4.5 2Z\"/>\n"
        "<path fill=\"#bebebe\" d=\"M15.5 8.8H11.3V13Z\"/>\n"
        "<rect fill=\"#bebebe\" x=\"3\" y=\"14\" width=\"12\" height=\"1.2\" rx=\"0.6\"/>\n"
        "<rect fill=\"#bebebe\" x=\"3.8\" y=\"15.9\" width=\"10.4\" height=\"1.2\" rx=\"0.6\"/>\n"
        "</svg>\n");
}

// Has to cover the tinted symbols updateNext() picks. "alarm" is left out because it is drawn in
// red, not in the panel's colour.
QStringList StatusItemController::nextSymbols()
{
    return {QStringLiteral("timer"), QStringLiteral("bell")};
}

// "timer" becomes "dorvane-timer-symbolic"; the icon in the theme has to carry exactly this name.
QString StatusItemController::symbolicIconNameOf(const QString& symbol)
{
    return QStringLiteral("dorvane-%1-symbolic").arg(symbol);
}

QByteArray StatusItemController::symbolSvg(const QString& symbol)
{
    const std::optional<char32_t> code = Icons::glyph(symbol);
    if (!code || !Icons::fontAvailable())
        return {};
    // Placed as `symbolImage` draws it: centred in the 16-pixel box at 12 points.
    constexpr qreal side = 16;
    const QFont font = Icons::font(12);
    const QFontMetricsF metrics(font);
    const QString text = QString::fromUcs4(&*code, 1);
    QPainterPath outline;
    // addText() places the baseline, not the top of the text, so the ascent is added to the
    // centred top edge.
    outline.addText(QPointF((side - metrics.horizontalAdvance(text)) / 2, (side - metrics.height()) / 2 + metrics.ascent()),
        font, text);
    if (outline.isEmpty())
        return {};
    // Always writes a decimal point whatever the locale, as SVG needs.
    const auto number = [](qreal value) { return QString::number(value, 'f', 2); };
    QString path;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            path += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
            break;
        case QPainterPath::LineToElement:
            path += QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
            break;
        // Qt stores a cubic curve as one CurveTo element followed by two data elements. This
        // writes "C" and the first control point, and the two that follow append their pairs,
        // making one command with six numbers.
        case QPainterPath::CurveToElement:
            path += QStringLiteral("C%1 %2").arg(number(e.x), number(e.y));
            break;
        case QPainterPath::CurveToDataElement:
            path += QStringLiteral(" %1 %2").arg(number(e.x), number(e.y));
            break;
        }
    }
    // Carried over because the two defaults differ: SVG fills nonzero, QPainterPath odd-even. The
    // wrong rule could fill a glyph's holes.
    const QString rule = outline.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero") : QStringLiteral("evenodd");
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
                          "<path fill=\"#bebebe\" fill-rule=\"%1\" d=\"%2\"/>\n</svg>\n")
        .arg(rule, path)
        .toUtf8();
}

QImage StatusItemController::symbolImage(const QString& symbol, const QColor& color)
{
    QImage image = canvas(16, 16);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Icons::paint(painter, QRectF(0, 0, 16, 16), symbol, 12, color);
    return image;
}

// The 33 is 8 before the icon, 13 for the icon, 4 between and 8 after the text. A text 62.3 wide
// is rounded up to 63, giving 96.
int StatusItemController::badgeWidth()
{
    return int(std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(QStringLiteral("Presenting")))) + 13 + 4 + 16;
}

QImage StatusItemController::presentingBadge()
{
    const int width = badgeWidth();
    QImage image = canvas(width, 18);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // A radius of 9 is half the height of 18, so both ends are full half circles.
    capsule.addRoundedRect(QRectF(0, 0, width, 18), 9, 9);
    painter.fillPath(capsule, kBadgePurple);
    Icons::paint(painter, QRectF(8, 0, 13, 18), QStringLiteral("eye.slash.fill"), 10, Qt::white);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    // The text starts at 8 + 13 + 4 = 25, after the icon. These offsets and the sum in
    // badgeWidth() have to change together, or the text is cut off or sits off centre.
    painter.drawText(QRectF(25, 0, width - 25, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Presenting"));
    return image;
}
