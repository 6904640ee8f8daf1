#include "Desk/DeskController.h"

#include "Desk/DeskHooks.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "UI/HoverContainer.h"
#include "UI/PanelUI.h"
#include "UI/StickyMenus.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "QtScreens.h"
#include "UuidKey.h"
#include "WindowSystem.h"
#include "UI/AccessibilityOptions.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

constexpr int entranceMs = 450;
// Where the reminder menu opens in a sticky's window: 10 points into the paper, 40 below its top.
constexpr QPoint reminderMenuAt{10, 40};

FloatingPanel::Level levelFor(bool floats)
{
    return floats ? FloatingPanel::Level::floating : FloatingPanel::desktopLevel;
}

} // namespace

DeskController::DeskController(AppModel& model, Screens& screens, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_screens(screens)
    , m_primaryGeometry(&QtScreens::primaryGeometry)
    , m_cursor([] { return QPointF(QCursor::pos()); })
{
    m_screensTimer.setSingleShot(true);
    m_screensTimer.setInterval(0);
    connect(&m_screensTimer, &QTimer::timeout, this, &DeskController::screensChanged);
    connect(&m_screens, &Screens::changed, &m_screensTimer, qOverload<>(&QTimer::start));
    // Until the sticky view observes its sticky itself, its window draws again on every change.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int) {
        if (auto* sticky = dynamic_cast<Sticky*>(object))
            stickyObjectChanged(sticky->uuid());
    });
}

DeskController::~DeskController()
{
    if (m_model.desk() == this)
        m_model.setDesk(nullptr);
    if (m_sheetDragState)
        delete m_sheetDragState->ghost;
    for (StickyPanel* panel : std::as_const(m_stickyPanels))
        delete panel;
    for (PadWindow* panel : std::as_const(m_padPanels))
        delete panel;
}

void DeskController::setPrimaryGeometry(std::function<QRectF()> primaryGeometry)
{
    m_primaryGeometry = std::move(primaryGeometry);
}

QRect DeskController::toQt(const QRectF& stored) const
{
    const QRectF qt = toQtCoordinates(stored, m_primaryGeometry());
    // Each edge on its own: growing to whole pixels would feed a wider window back into the size.
    return QRect(qRound(qt.x()), qRound(qt.y()), qRound(qt.width()), qRound(qt.height()));
}

QRectF DeskController::toStored(const QRect& qt) const
{
    return toStoredCoordinates(QRectF(qt), m_primaryGeometry());
}

bool DeskController::DeskFilter::contains(const QUuid& id) const
{
    return shown && !hiddenPads.contains(id) && (!members || members->contains(id));
}

DeskController::DeskFilter DeskController::deskFilter() const
{
    DeskFilter filter;
    const DeviceState& device = m_model.device();
    filter.shown = !device.hidden && !device.presentation;
    for (const Pad* pad : m_model.pads()) {
        if (pad->hidden())
            filter.hiddenPads.insert(pad->uuid());
    }
    // Members that cannot be read hide nothing.
    if (const DesktopSet* set = m_model.deskOps().activeSet()) {
        if (const std::optional<QList<QUuid>> members = set->members())
            filter.members = UuidSet(members->begin(), members->end());
    }
    return filter;
}

bool DeskController::isOnDesk(const QUuid& id) const
{
    return deskFilter().contains(id);
}

void DeskController::closePanel(FloatingPanel* panel)
{
    if (m_dropTarget && m_dropTarget->panel == panel)
        m_dropTarget.reset();
    panel->orderOut();
    // The others keep their order.
    m_stackOrder.removeAll(panel);
    // The window may be handling the very event that led here.
    panel->deleteLater();
}

void DeskController::adopt(FloatingPanel* panel)
{
    // Brought to the front by the app, a window is on top of the others; clicked, the window
    // manager may have raised it or not, so the order is no longer known.
    connect(panel, &FloatingPanel::orderedFront, this, [this, panel] {
        m_stackOrder.removeAll(panel);
        m_stackOrder.append(panel);
    });
    connect(panel, &FloatingPanel::activated, this, [this] { m_stackDirty = true; });
}

void DeskController::syncPanels(bool animated)
{
    const DeskFilter filter = deskFilter();
    const ScreenSet screens = screenSet();
    FloatingPanel::refreshCompositing();
    const DeviceState& device = m_model.device();
    // Windows still to make, each made and shown in turn once both lists are known.
    struct Fresh {
        qint64 z = 0;
        Sticky* sticky = nullptr;
        Pad* pad = nullptr;
        QRect target;
    };
    QList<Fresh> fresh;
    // The windows of what is no longer on the desk close.
    const auto closeAllBut = [this](auto& panels, const UuidSet& wanted) {
        for (auto it = panels.begin(); it != panels.end();) {
            if (wanted.contains(it.key())) {
                ++it;
                continue;
            }
            closePanel(it.value());
            it = panels.erase(it);
        }
    };

    QList<Sticky*> loose;
    UuidSet looseIDs;
    for (Sticky* sticky : m_model.looseStickies()) {
        if (filter.contains(sticky->uuid())) {
            loose.append(sticky);
            looseIDs.insert(sticky->uuid());
        }
    }
    closeAllBut(m_stickyPanels, looseIDs);
    for (Sticky* sticky : std::as_const(loose)) {
        const QUuid id = sticky->uuid();
        const QRect target = toQt(stickyFrame(*sticky, screens));
        if (StickyPanel* panel = m_stickyPanels.value(id)) {
            if (m_dragging != id && !panel->inLiveResize() && panel->contentFrame() != target)
                panel->setContentFrame(target, animated);
            panel->setLevel(levelFor(sticky->isFloat()));
            const QString label = QStringLiteral("Sticky: ") + m_model.displayTitle(*sticky);
            if (panel->accessibleName() != label)
                panel->setAccessibilityLabel(label);
            // A window on the desk is on screen, whatever hid or minimised it meanwhile.
            if (!panel->isOnScreen())
                panel->orderFrontRegardless();
        } else {
            fresh.append({device.z.value(id, 0), sticky, nullptr, target});
        }
    }

    const UuidHash<QList<Sticky*>> sheets = sheetsByPad();
    QList<Pad*> pads;
    UuidSet padIDs;
    for (Pad* pad : m_model.pads()) {
        if (filter.contains(pad->uuid()) && sheets.contains(pad->uuid())) {
            pads.append(pad);
            padIDs.insert(pad->uuid());
        }
    }
    closeAllBut(m_padPanels, padIDs);
    for (Pad* pad : std::as_const(pads)) {
        const QUuid id = pad->uuid();
        const QRect target = toQt(padFrame(*pad, sheets.value(id), screens));
        if (PadWindow* panel = m_padPanels.value(id)) {
            if (m_dragging != id && panel->contentFrame() != target)
                panel->setContentFrame(target, animated);
            panel->setLevel(levelFor(pad->isFloat()));
            const QString label = QStringLiteral("Pad: ") + pad->name();
            if (panel->accessibleName() != label)
                panel->setAccessibilityLabel(label);
            if (!panel->isOnScreen())
                panel->orderFrontRegardless();
            panel->update();
        } else {
            fresh.append({device.z.value(id, 0), nullptr, pad, target});
        }
    }

    // New windows are made and come up in stacking order, each on top of the last, so the
    // restack finds them in place and raises none of them again. Each is shown as soon as it is
    // made: the window manager and the X server take in one window while the next is built,
    // rather than all of them after the last. Equal ranks keep the restack's order.
    std::stable_sort(fresh.begin(), fresh.end(), [](const Fresh& a, const Fresh& b) { return a.z < b.z; });
    for (const Fresh& item : std::as_const(fresh)) {
        FloatingPanel* created = nullptr;
        if (item.sticky) {
            auto* panel = new StickyPanel(m_model, *item.sticky, item.target, this);
            m_stickyPanels.insert(item.sticky->uuid(), panel);
            created = panel;
        } else if (PadWindowFactory* factory = PadWindowFactory::shared()) {
            if (PadWindow* panel = factory->createPadWindow(m_model, *item.pad, item.target)) {
                m_padPanels.insert(item.pad->uuid(), panel);
                created = panel;
            }
        }
        if (!created)
            continue;
        adopt(created);
        created->orderFrontRegardless();
    }
    // Every widget shown asks to be drawn later; asked now, before any new window is exposed, its
    // first paint draws it whole and no second paint of the whole window follows.
    if (!fresh.isEmpty())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    restack();
}

void DeskController::restack()
{
    // Collected in the model's order, stickies before pads, so equal ranks keep that order.
    const DeviceState& device = m_model.device();
    QList<std::pair<qint64, FloatingPanel*>> order;
    order.reserve(m_stickyPanels.size() + m_padPanels.size());
    for (const Sticky* sticky : m_model.stickies()) {
        if (StickyPanel* panel = m_stickyPanels.value(sticky->uuid()))
            order.append({device.z.value(sticky->uuid(), 0), panel});
    }
    for (const Pad* pad : m_model.pads()) {
        if (FloatingPanel* panel = m_padPanels.value(pad->uuid()))
            order.append({device.z.value(pad->uuid(), 0), panel});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<FloatingPanel*> visible;
    visible.reserve(order.size());
    for (const auto& [z, panel] : std::as_const(order)) {
        if (panel->isVisible())
            visible.append(panel);
    }
    // The longest run of wanted windows from the bottom that already lie in that order (others may
    // lie between them) stays put; raising the rest in turn gives the wanted stack.
    qsizetype first = 0;
    if (!m_stackDirty) {
        qsizetype at = 0;
        for (; first < visible.size(); ++first) {
            while (at < m_stackOrder.size() && m_stackOrder.at(at) != visible.at(first))
                ++at;
            if (at == m_stackOrder.size())
                break;
            ++at;
        }
    }
    for (qsizetype i = first; i < visible.size(); ++i)
        visible.at(i)->orderFrontRegardless();
    m_stackOrder = visible;
    m_stackDirty = false;
}

FloatingPanel* DeskController::resolveWindow(const QUuid& id) const
{
    QUuid key = id;
    if (const Sticky* sticky = m_model.sticky(id); sticky && sticky->padUUID())
        key = *sticky->padUUID();
    if (StickyPanel* panel = m_stickyPanels.value(key))
        return panel;
    return m_padPanels.value(key);
}

void DeskController::bringToFront(const QUuid& id)
{
    FloatingPanel* panel = resolveWindow(id);
    if (!panel)
        return;
    panel->orderFrontRegardless();
    panel->ui().setPulse(panel->ui().pulse() + 1);
}

void DeskController::focus(const QUuid& id)
{
    FloatingPanel* panel = resolveWindow(id);
    if (!panel)
        return;
    panel->makeKeyAndOrderFront();
    panel->ui().setFocusRequest(panel->ui().focusRequest() + 1);
}

void DeskController::showReminderMenu(const QUuid& stickyID)
{
    Sticky* sticky = m_model.sticky(stickyID);
    FloatingPanel* panel = sticky ? resolveWindow(stickyID) : nullptr;
    if (!panel)
        return;
    QMenu* menu = reminderMenu(m_model, *sticky, panel);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint paper = panel->container() ? panel->container()->contentArea().topLeft()
                                            : QPoint(panel->clearMargin(), panel->clearMargin());
    menu->popup(panel->mapToGlobal(paper + reminderMenuAt));
}

std::optional<QUuid> DeskController::keyWindowStickyID() const
{
    // A sticky's window names its sticky, a pad's window its top sheet.
    if (auto* panel = qobject_cast<FloatingPanel*>(QApplication::activeWindow()))
        return panel->objectID();
    return std::nullopt;
}

void DeskController::startRenamingPad(const QUuid& padID)
{
    // Next turn, so that the window the same change creates is there.
    QTimer::singleShot(0, this, [this, padID] {
        if (FloatingPanel* panel = m_padPanels.value(padID)) {
            panel->makeKeyAndOrderFront();
            panel->ui().setRenaming(true);
        }
    });
}

void DeskController::animateEntrance(const QUuid& stickyID)
{
    PanelUI* ui = panelUI(stickyID);
    if (!ui || AccessibilityOptions::shared().reduceMotion())
        return;
    ui->setEntering(true);
    QTimer::singleShot(entranceMs, ui, [ui] { ui->setEntering(false); });
}

PanelUI* DeskController::panelUI(const QUuid& id) const
{
    if (StickyPanel* panel = m_stickyPanels.value(id))
        return &panel->ui();
    if (FloatingPanel* panel = m_padPanels.value(id))
        return &panel->ui();
    if (const Sticky* sticky = m_model.sticky(id); sticky && sticky->padUUID()) {
        if (FloatingPanel* panel = m_padPanels.value(*sticky->padUUID()))
            return &panel->ui();
    }
    return nullptr;
}

void DeskController::peelOff(const QUuid& stickyID, std::function<void()> completion)
{
    // The sticky is looked up again when the peel ends: one deleted or peeled meanwhile is left alone.
    auto finish = [model = QPointer<AppModel>(&m_model), stickyID, completion = std::move(completion)] {
        if (completion && model && model->sticky(stickyID))
            completion();
    };
    const Sticky* sticky = m_model.sticky(stickyID);
    FloatingPanel* panel = nullptr;
    bool inPad = false;
    if (sticky && sticky->padUUID()) {
        panel = m_padPanels.value(*sticky->padUUID());
        inPad = panel != nullptr;
    }
    if (!panel)
        panel = m_stickyPanels.value(stickyID);
    auto* pad = inPad ? static_cast<PadWindow*>(panel) : nullptr;
    if (!panel || (pad && !pad->topSheetID()) || AccessibilityOptions::shared().reduceMotion()) {
        finish();
        return;
    }
    if (auto running = m_peels.find(panel); running != m_peels.end()) {
        running->append(std::move(finish));
        return;
    }
    m_peels.insert(panel, {std::move(finish)});
    auto done = [desk = QPointer<DeskController>(this), panel] {
        if (!desk)
            return;
        const QList<std::function<void()>> completions = desk->m_peels.take(panel);
        for (const std::function<void()>& run : completions)
            run();
    };
    // A sheet of a pad peels itself, whichever sheet is on top.
    if (pad) {
        pad->peelTopSheet(stickyID, std::move(done));
        return;
    }
    const QPointer<FloatingPanel> guard(panel);
    panel->setExtraMargin(peelMargin, peelMs, std::move(done));
    // Next turn, so the view starts its peel in the widened window.
    QTimer::singleShot(0, panel, [guard] {
        if (guard)
            guard->ui().setPeeling(true);
    });
}

void DeskController::stickyObjectChanged(const QUuid& id)
{
    if (StickyPanel* panel = m_stickyPanels.value(id))
        panel->stickyChanged();
}

void DeskController::beginStickyDrag(const QUuid& id)
{
    m_dragging = id;
    m_model.deskOps().bringToFront(id);
    if (StickyPanel* panel = m_stickyPanels.value(id)) {
        panel->stopFrameAnimation();
        panel->ui().setLifted(true);
    }
}

void DeskController::stickyDragMoved(const QUuid& id, const QPointF& point)
{
    if (StickyPanel* panel = m_stickyPanels.value(id))
        updateDropTarget(*panel, std::nullopt, point);
}

std::optional<DeskController::DropTarget> DeskController::findDropTarget(const FloatingPanel& dragged, const QPointF& point) const
{
    // Only the one window right below the dragged one counts, whoever's it is.
    std::optional<WId> below;
    if (WindowSystem* windows = FloatingPanel::windowSystem()) {
        // Global logical pixels: the window system scales them to the screen's pixels itself.
        below = windows->windowBelow(point.toPoint(), dragged.winId());
    } else {
        // Without the window manager's stack, the desk's own order stands in.
        const QPoint at = point.toPoint();
        for (auto it = m_stackOrder.crbegin(); it != m_stackOrder.crend(); ++it) {
            const FloatingPanel* candidate = *it;
            if (candidate != &dragged && candidate->isVisible() && candidate->geometry().contains(at)
                && candidate->container() && candidate->container()->hits(candidate->container()->mapFromGlobal(at))) {
                below = candidate->winId();
                break;
            }
        }
    }
    if (!below)
        return std::nullopt;
    const auto onContent = [&](FloatingPanel* panel) { return QRectF(panel->contentFrame()).contains(point); };
    for (StickyPanel* panel : m_stickyPanels) {
        if (panel != &dragged && panel->winId() == *below)
            return onContent(panel) ? std::optional<DropTarget>(DropTarget{panel, &panel->ui()}) : std::nullopt;
    }
    for (PadWindow* panel : m_padPanels) {
        if (panel->winId() == *below && onContent(panel))
            return DropTarget{panel, &panel->ui()};
    }
    return std::nullopt;
}

void DeskController::updateDropTarget(const FloatingPanel& dragged, const std::optional<QUuid>& excludedPad, const QPointF& point)
{
    std::optional<DropTarget> target = findDropTarget(dragged, point);
    if (target && excludedPad && m_padPanels.value(*excludedPad) == target->panel)
        target.reset();
    const FloatingPanel* now = target ? target->panel.data() : nullptr;
    const FloatingPanel* before = m_dropTarget ? m_dropTarget->panel.data() : nullptr;
    if (now == before)
        return;
    if (m_dropTarget && m_dropTarget->panel)
        m_dropTarget->ui->setDropLabel(std::nullopt);
    m_dropTarget = target;
    if (target) {
        const bool onSticky = qobject_cast<StickyPanel*>(target->panel.data()) != nullptr;
        target->ui->setDropLabel(onSticky ? dropOnSticky : dropOnPad);
    }
}

void DeskController::beginSheetDrag(const QUuid& sheetID, bool byCorner)
{
    Sticky* sticky = m_model.sticky(sheetID);
    if (!sticky || !sticky->padUUID() || m_sheetDragState)
        return;
    PadWindow* pad = m_padPanels.value(*sticky->padUUID());
    const std::optional<QRect> rect = pad ? pad->sheetFrame(sheetID) : std::nullopt;
    if (!rect)
        return;
    auto* ghost = new StickyPanel(m_model, *sticky, *rect, this);
    ghost->setLevel(pad->level());
    ghost->ui().setLifted(!byCorner);
    ghost->orderFrontRegardless();
    pad->ui().setHiddenSheet(sheetID);
    // Where the pointer is now, not where the button went down.
    m_sheetDragState = SheetDrag{sheetID, pad->padID(), ghost, m_cursor(), *rect, byCorner};
}

void DeskController::moveSheetDrag(const QPointF& point)
{
    if (!m_sheetDragState || !m_sheetDragState->ghost)
        return;
    const SheetDrag& drag = *m_sheetDragState;
    const QPointF travel = point - drag.startCursor;
    drag.ghost->setContentFrame(drag.startRect.translated(travel.toPoint()), false);
    // Only sideways travel turns a sheet held by its corner.
    if (drag.byCorner)
        drag.ghost->ui().setTilt(std::clamp(travel.x() * tiltPerPoint, -maxTilt, maxTilt));
    updateDropTarget(*drag.ghost, drag.padID, point);
}

void DeskController::endSheetDrag(bool moved, const QPointF& point)
{
    if (!m_sheetDragState)
        return;
    const SheetDrag drag = *m_sheetDragState;
    m_sheetDragState.reset();
    PadWindow* source = m_padPanels.value(drag.padID);
    if (source)
        source->ui().setHiddenSheet(std::nullopt);
    std::optional<DropTarget> target;
    if (m_dropTarget) {
        if (m_dropTarget->panel)
            m_dropTarget->ui->setDropLabel(std::nullopt);
        target = m_dropTarget;
        m_dropTarget.reset();
    }
    StickyPanel* ghost = drag.ghost;
    const auto dropGhost = [ghost] {
        if (ghost) {
            ghost->orderOut();
            ghost->deleteLater();
        }
    };
    Sticky* sticky = m_model.sticky(drag.id);
    if (!moved || !sticky || !ghost) {
        dropGhost();
        return;
    }
    const QPointF travel = point - drag.startCursor;
    const double distance = std::hypot(travel.x(), travel.y());
    FloatingPanel* onto = target ? target->panel.data() : nullptr;
    auto* onSticky = qobject_cast<StickyPanel*>(onto);
    if (Sticky* below = onSticky ? m_model.sticky(onSticky->id()) : nullptr) {
        dropGhost();
        m_model.padOps().makePad({sticky, below}, QStringLiteral("Untitled pad"), toStored(onSticky->contentFrame()));
        return;
    }
    auto* onPad = qobject_cast<PadWindow*>(onto);
    if (Pad* pad = onPad ? m_model.pad(onPad->padID()) : nullptr) {
        dropGhost();
        m_model.padOps().addToPad(*sticky, *pad);
        return;
    }
    if (distance < putBackDistance) {
        dropGhost();
        if (source)
            source->ui().setPulse(source->ui().pulse() + 1);
        return;
    }
    // The ghost stays on the desk as the sticky's own window; the refresh finds it there.
    ghost->ui().setLifted(false);
    ghost->ui().setTilt(0);
    m_stickyPanels.insert(drag.id, ghost);
    adopt(ghost);
    m_stackDirty = true;
    const std::optional<Screens::Screen> screen = screenOf(*ghost);
    m_model.padOps().peelOffSheet(*sticky, screen, toStored(ghost->contentFrame()));
    ghost->ui().setPulse(ghost->ui().pulse() + 1);
}

std::optional<DeskWindows::Place> DeskController::padPlace(const QUuid& padID) const
{
    PadWindow* panel = m_padPanels.value(padID);
    if (!panel)
        return std::nullopt;
    return Place{toStored(panel->contentFrame()), screenOf(*panel)};
}

void DeskController::endStickyDrag(const QUuid& id, bool moved)
{
    std::optional<DropTarget> target;
    if (m_dropTarget) {
        if (m_dropTarget->panel)
            m_dropTarget->ui->setDropLabel(std::nullopt);
        target = m_dropTarget;
        m_dropTarget.reset();
    }
    StickyPanel* panel = m_stickyPanels.value(id);
    Sticky* sticky = m_model.sticky(id);
    if (moved && panel && sticky) {
        auto* onSticky = target ? qobject_cast<StickyPanel*>(target->panel.data()) : nullptr;
        Sticky* below = onSticky ? m_model.sticky(onSticky->id()) : nullptr;
        Pad* pad = nullptr;
        if (target && target->panel && !onSticky) {
            for (auto it = m_padPanels.cbegin(); it != m_padPanels.cend(); ++it) {
                if (it.value() == target->panel)
                    pad = m_model.pad(it.key());
            }
        }
        if (below) {
            const QRectF place = toStored(onSticky->contentFrame());
            m_model.deskOps().recordFrame(below->uuid(), displayOf(*onSticky), place);
            m_model.padOps().makePad({sticky, below}, QStringLiteral("Untitled pad"), place);
        } else if (pad) {
            m_model.padOps().addToPad(*sticky, *pad);
        } else {
            QRectF rect = toStored(panel->contentFrame());
            // A collapsed sticky keeps its expanded size in the stored frame.
            if (sticky->collapsed()) {
                if (const auto stored = m_model.device().frames.constFind(id); stored != m_model.device().frames.cend()) {
                    const double top = rect.y() + rect.height();
                    rect = QRectF(rect.x(), top - stored->h, stored->w, stored->h);
                }
            }
            m_model.deskOps().recordFrame(id, displayOf(*panel), rect);
        }
    }
    endDrag(id);
}

void DeskController::endDrag(const QUuid& id)
{
    m_dragging.reset();
    if (StickyPanel* panel = m_stickyPanels.value(id))
        panel->ui().setLifted(false);
}

void DeskController::stickyResizeEnded(const QUuid& id)
{
    m_dragging.reset();
    if (StickyPanel* panel = m_stickyPanels.value(id))
        m_model.deskOps().recordFrame(id, displayOf(*panel), toStored(panel->contentFrame()));
}

void DeskController::padMoved(const QUuid& id)
{
    PadWindow* panel = m_padPanels.value(id);
    if (!panel)
        return;
    const StoredFrame frame = StoredFrame::from(toStored(panel->contentFrame()), displayOf(*panel));
    m_model.updateDevice([&](DeviceState& device) { device.frames.insert(id, frame); });
    m_model.deskOps().bringToFront(id);
    m_model.scheduleSave();
}
