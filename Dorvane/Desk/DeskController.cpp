#include "Desk/DeskController.h"

#include "Desk/DeskHooks.h"
#include "Desk/PadPlaceholder.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "QtScreens.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UI/AccessibilityOptions.h"
#include "UI/PanelUI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>

namespace {

constexpr int entranceMs = 450;
// Where the reminder menu opens in a sticky's window: 10 points into the paper, 40 below its top.
constexpr QPoint reminderMenuAt{FloatingPanel::inset + 10, FloatingPanel::inset + 40};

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
    , m_padPanelFactory([](Pad& pad, DeskController& desk, const QRect& rect) -> FloatingPanel* {
        return new PadPlaceholder(pad, desk, rect);
    })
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
    for (StickyPanel* panel : std::as_const(m_stickyPanels))
        delete panel;
    for (FloatingPanel* panel : std::as_const(m_padPanels))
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
    if (const DesktopSet* set = m_model.activeSet()) {
        if (const std::optional<QList<QUuid>> members = set->members())
            filter.members = QSet<QUuid>(members->begin(), members->end());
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
    m_stackDirty = true;
    // The window may be handling the very event that led here.
    panel->deleteLater();
}

void DeskController::adopt(FloatingPanel* panel)
{
    // Shown, raised or clicked by anyone else, the windows may no longer be in the order restack left.
    connect(panel, &FloatingPanel::orderedFront, this, [this] { m_stackDirty = true; });
    connect(panel, &FloatingPanel::activated, this, [this] { m_stackDirty = true; });
}

void DeskController::syncPanels(bool animated)
{
    const DeskFilter filter = deskFilter();
    const ScreenSet screens = screenSet();
    FloatingPanel::refreshCompositing();

    QList<Sticky*> loose;
    QSet<QUuid> looseIDs;
    for (Sticky* sticky : m_model.looseStickies()) {
        if (filter.contains(sticky->uuid())) {
            loose.append(sticky);
            looseIDs.insert(sticky->uuid());
        }
    }
    for (auto it = m_stickyPanels.begin(); it != m_stickyPanels.end();) {
        if (looseIDs.contains(it.key())) {
            ++it;
            continue;
        }
        closePanel(it.value());
        it = m_stickyPanels.erase(it);
    }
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
        } else {
            auto* created = new StickyPanel(*sticky, target, this);
            m_stickyPanels.insert(id, created);
            adopt(created);
            created->orderFrontRegardless();
        }
    }

    const QHash<QUuid, QList<Sticky*>> sheets = sheetsByPad();
    QList<Pad*> pads;
    QSet<QUuid> padIDs;
    for (Pad* pad : m_model.pads()) {
        if (filter.contains(pad->uuid()) && sheets.contains(pad->uuid())) {
            pads.append(pad);
            padIDs.insert(pad->uuid());
        }
    }
    for (auto it = m_padPanels.begin(); it != m_padPanels.end();) {
        if (padIDs.contains(it.key())) {
            ++it;
            continue;
        }
        closePanel(it.value());
        it = m_padPanels.erase(it);
    }
    for (Pad* pad : std::as_const(pads)) {
        const QUuid id = pad->uuid();
        const QRect target = toQt(padFrame(*pad, sheets.value(id), screens));
        if (FloatingPanel* panel = m_padPanels.value(id)) {
            if (m_dragging != id && panel->contentFrame() != target)
                panel->setContentFrame(target, animated);
            panel->setLevel(levelFor(pad->isFloat()));
            const QString label = QStringLiteral("Pad: ") + pad->name();
            if (panel->accessibleName() != label)
                panel->setAccessibilityLabel(label);
            panel->update();
        } else if (FloatingPanel* created = m_padPanelFactory(*pad, *this, target)) {
            m_padPanels.insert(id, created);
            adopt(created);
            created->orderFrontRegardless();
        }
    }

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
    // Windows already in order at the bottom stay put: raising the rest in turn gives the same stack.
    qsizetype first = 0;
    if (!m_stackDirty) {
        while (first < visible.size() && first < m_stackOrder.size() && visible.at(first) == m_stackOrder.at(first))
            ++first;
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
    const auto& build = DeskHooks::shared().reminderMenu;
    if (!panel || !build)
        return;
    QMenu* menu = build(*sticky, panel);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(panel->mapToGlobal(reminderMenuAt));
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

void DeskController::peelOff(const QUuid&, std::function<void()> completion)
{
    // The peel animation comes with the sticky view; until then the peel completes at once, as
    // it does under Reduce Motion.
    if (completion)
        completion();
}

void DeskController::stickyObjectChanged(const QUuid& id)
{
    if (StickyPanel* panel = m_stickyPanels.value(id))
        panel->stickyChanged();
}

void DeskController::beginStickyDrag(const QUuid& id)
{
    m_dragging = id;
    m_model.bringToFront(id);
    if (StickyPanel* panel = m_stickyPanels.value(id)) {
        panel->stopFrameAnimation();
        panel->ui().setLifted(true);
    }
}

void DeskController::stickyDragMoved(const QUuid&, const QPointF&)
{
    // Drop targets come with dragging between windows.
}

void DeskController::endStickyDrag(const QUuid& id, bool moved)
{
    if (m_dropTarget) {
        if (m_dropTarget->ui)
            m_dropTarget->ui->setDropLabel(std::nullopt);
        m_dropTarget.reset();
    }
    StickyPanel* panel = m_stickyPanels.value(id);
    const Sticky* sticky = m_model.sticky(id);
    if (moved && panel && sticky) {
        QRectF rect = toStored(panel->contentFrame());
        // A collapsed sticky keeps its expanded size in the stored frame.
        if (sticky->collapsed()) {
            if (const auto stored = m_model.device().frames.constFind(id); stored != m_model.device().frames.cend()) {
                const double top = rect.y() + rect.height();
                rect = QRectF(rect.x(), top - stored->h, stored->w, stored->h);
            }
        }
        m_model.recordFrame(id, displayOf(*panel), rect);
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
        m_model.recordFrame(id, displayOf(*panel), toStored(panel->contentFrame()));
}

void DeskController::padMoved(const QUuid& id)
{
    FloatingPanel* panel = m_padPanels.value(id);
    if (!panel)
        return;
    const StoredFrame frame = StoredFrame::from(toStored(panel->contentFrame()), displayOf(*panel));
    m_model.updateDevice([&](DeviceState& device) { device.frames.insert(id, frame); });
    m_model.bringToFront(id);
    m_model.scheduleSave();
}
