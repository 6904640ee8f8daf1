// Where the desk's windows go: stored frames fitted to today's screens, the cascade for windows
// never placed, and writing the windows' places back.

#include "Desk/DeskController.h"

#include "Desk/DeskHooks.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Store/KeepOnScreen.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "UuidKey.h"

#include <algorithm>

namespace {

// Stands in for a collapsed sticky's own height, which stays in the model for when it expands.
constexpr double collapsedHeight = 26;
// The cascade: five spots from 380 right of and 90 below the visible frame's top-left corner.
constexpr int cascadeSpots = 5;
// Spot 2, for example, lies 380 + 2 * 34 = 448 right of the corner and 90 + 2 * 30 = 150 below it.
constexpr double cascadeLeft = 380;
constexpr double cascadeTop = 90;
constexpr double cascadeStepX = 34;
constexpr double cascadeStepY = 30;
// Where a window is taken hold of, from its top-left corner.
constexpr double grabInset = 13;
constexpr double screenMargin = 8;

// Stored coordinates grow upward: a rectangle's top edge is its y plus its height.
double top(const QRectF& rect)
{
    return rect.y() + rect.height();
}

// Half-open, as the screens' frames are.
bool holds(const QRectF& rect, const QPointF& point)
{
    // Where screens spanning 0 to 1920 and 1920 to 3840 meet, x = 1920 belongs to the second
    // alone, so a point on a shared edge has one owner.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

// The first match wins. Both sides are optional, so a frame stored without a display matches a
// screen that has no UUID.
std::optional<Screens::Screen> DeskController::ScreenSet::forDisplay(const std::optional<QString>& display) const
{
    for (const Screens::Screen& screen : all) {
        if (screen.displayUUID == display)
            return screen;
    }
    return std::nullopt;
}

// The stored display's screen is preferred, then the main screen, then the first in the list. With
// no screens the frame comes back unchanged.
QRectF DeskController::ScreenSet::keep(const QRectF& frame, const std::optional<QString>& display) const
{
    std::optional<Screens::Screen> target = forDisplay(display);
    if (!target)
        target = main;
    if (!target && !all.isEmpty())
        target = all.first();
    if (!target)
        return frame;
    return keepOnScreen(frame, visibleFrames, target->visibleFrame);
}

DeskController::ScreenSet DeskController::screenSet() const
{
    ScreenSet set{m_screens.screens(), m_screens.mainScreen(), {}};
    for (const Screens::Screen& screen : std::as_const(set.all))
        set.visibleFrames.append(screen.visibleFrame);
    return set;
}

UuidHash<QList<Sticky*>> DeskController::sheetsByPad() const
{
    UuidHash<QList<Sticky*>> sheets;
    for (Sticky* sticky : m_model.stickies()) {
        // Loose and deleted stickies are left out, so a pad without live sheets has no entry in
        // the result.
        if (const std::optional<QUuid> pad = sticky->padUUID(); pad && !sticky->isDeleted())
            sheets[*pad].append(sticky);
    }
    // As the model orders a pad's sheets.
    for (QList<Sticky*>& list : sheets) {
        std::stable_sort(list.begin(), list.end(),
            [](const Sticky* a, const Sticky* b) { return a->padOrder() < b->padOrder(); });
    }
    return sheets;
}

// Returning early without a screen leaves the counter alone, so no spot is used up.
std::optional<QRectF> DeskController::cascade(const QUuid& id, const QSizeF& fullSize, const ScreenSet& screens)
{
    std::optional<Screens::Screen> screen = screens.main;
    if (!screen) {
        if (screens.all.isEmpty())
            return std::nullopt;
        screen = screens.all.first();
    }
    const QRectF visible = screen->visibleFrame;
    qint64 spot = 0;
    m_model.updateDevice([&](DeviceState& device) {
        // The counter lives in the device state and wraps by remainder: counts 0 to 4 take the
        // five spots and count 5 starts again at the first.
        spot = device.newCount % cascadeSpots;
        ++device.newCount;
    });
    const double x = visible.left() + cascadeLeft + cascadeStepX * double(spot);
    // Subtracting the height turns a top edge into the stored origin at the bottom. With the
    // visible top at 1000, spot 1 and height 200, the top edge is 880 and y is 680.
    const double y = top(visible) - (cascadeTop + cascadeStepY * double(spot)) - fullSize.height();
    const QRectF rect(QPointF(x, y), fullSize);
    // Storing the frame now lets the next lookup find it instead of taking another spot.
    m_model.updateDevice([&](DeviceState& device) { device.frames.insert(id, StoredFrame::from(rect, screen->displayUUID)); });
    return rect;
}

QRectF DeskController::stickyFrame(Sticky& sticky)
{
    return stickyFrame(sticky, screenSet());
}

QRectF DeskController::stickyFrame(Sticky& sticky, const ScreenSet& screens)
{
    const double width = sticky.width();
    const double height = sticky.collapsed() ? collapsedHeight : sticky.height();
    const QUuid id = sticky.uuid();
    const auto stored = m_model.device().frames.constFind(id);
    if (stored != m_model.device().frames.cend()) {
        const QRectF fitted = screens.keep(stored->rect(), stored->display);
        // The fitted frame gives just the left and top edges; the size comes from the sticky. A
        // fitted top of 500 with a height of 26 gives y = 474, so collapsing leaves the bar in
        // place.
        return QRectF(fitted.x(), top(fitted) - height, width, height);
    }
    // The cascade stores the expanded height even for a collapsed sticky, so the frame on record
    // is the full one.
    const QSizeF full(width, sticky.height());
    // With no screen at all nothing is stored, so the sticky gets a real spot once one is there.
    const std::optional<QRectF> placed = cascade(id, full, screens);
    if (!placed)
        return QRectF(0, 0, width, height);
    return QRectF(placed->x(), top(*placed) - height, width, height);
}

PadGeometry DeskController::padLayout(const Pad& pad) const
{
    return padLayout(pad, m_model.sheets(pad));
}

PadGeometry DeskController::padLayout(const Pad& pad, const QList<Sticky*>& sheets)
{
    QList<QSizeF> sizes;
    sizes.reserve(sheets.size());
    for (const Sticky* sheet : sheets)
        sizes.append(QSizeF(sheet->width(), sheet->height()));
    return PadLayout::layout(sizes, pad.spread(), pad.collapsed());
}

QRectF DeskController::padFrame(Pad& pad)
{
    return padFrame(pad, m_model.sheets(pad), screenSet());
}

QRectF DeskController::padFrame(Pad& pad, const QList<Sticky*>& sheets, const ScreenSet& screens)
{
    // A pad's size follows from its sheets, spread and collapsed state, so the size in its stored
    // frame matters only for fitting.
    const QSizeF size = padLayout(pad, sheets).bounds.size();
    const QUuid id = pad.uuid();
    double left = 0;
    double topEdge = 0;
    const auto stored = m_model.device().frames.constFind(id);
    if (stored != m_model.device().frames.cend()) {
        const QRectF fitted = screens.keep(stored->rect(), stored->display);
        left = fitted.x();
        topEdge = top(fitted);
    } else if (const std::optional<QRectF> placed = cascade(id, size, screens)) {
        left = placed->x();
        topEdge = top(*placed);
    } else {
        return QRectF(QPointF(0, 0), size);
    }
    const QRectF candidate(left, topEdge - size.height(), size.width(), size.height());

    std::optional<Screens::Screen> screen;
    // The pad belongs to the screen under this point, not the one showing most of it. A top-left
    // corner at (100, 900) gives (113, 887).
    const QPointF grab(left + grabInset, topEdge - grabInset);
    for (const Screens::Screen& each : screens.all) {
        if (holds(each.frame, grab)) {
            screen = each;
            break;
        }
    }
    if (!screen)
        screen = screens.main;
    if (!screen)
        return candidate;
    // A pad larger than the screen keeps its left and top edges visible.
    const QRectF visible = screen->visibleFrame;
    // The outer max lets the left edge win: a pad 1000 wide on a visible frame from 0 to 800 has
    // an upper limit of -208, and x ends at 8.
    const double x = std::max(visible.left() + screenMargin,
        std::min(candidate.x(), visible.right() - size.width() - screenMargin));
    // Here the outer min lets the top win. visible.top() is the smallest y, which is the lower
    // edge in stored coordinates. A pad 700 high on a visible frame from 0 to 600 gets y = -108,
    // so its top edge sits at 592.
    const double y = std::min(std::max(candidate.y(), visible.top() + screenMargin),
        top(visible) - size.height() - screenMargin);
    return QRectF(x, y, size.width(), size.height());
}

void DeskController::screensChanged()
{
    // This run covers a refit still waiting on the timer.
    m_screensTimer.stop();
    const ScreenSet screens = screenSet();
    m_model.updateDevice([&](DeviceState& device) {
        for (auto it = device.frames.begin(); it != device.frames.end(); ++it) {
            const QRectF stored = it->rect();
            const QRectF fitted = screens.keep(stored, it->display);
            // A frame that already fits keeps its recorded display as well as its place.
            if (fitted == stored)
                continue;
            // The display must be worked out again because fitting may have moved the frame to
            // another screen. The first screen it touches is taken, and none is recorded if it
            // touches none.
            std::optional<QString> display;
            for (const Screens::Screen& screen : screens.all) {
                if (screen.frame.intersects(fitted)) {
                    display = screen.displayUUID;
                    break;
                }
            }
            *it = StoredFrame::from(fitted, display);
        }
    });
    m_model.device().save(m_model.dataFolder());
    // Frames are corrected before the sync because stickyFrame and padFrame place windows from
    // them.
    syncPanels(false);
    // Calling an empty std::function throws, so an unset hook has to be skipped.
    if (DeskHooks::shared().keepWidgetsOnScreen)
        DeskHooks::shared().keepWidgetsOnScreen();
}

std::optional<Screens::Screen> DeskController::screenOf(const FloatingPanel& panel) const
{
    // Like a window's screen on the desktop: the one showing the largest part of the window.
    const QRectF frame = toStored(panel.geometry());
    std::optional<Screens::Screen> best;
    double bestArea = 0;
    for (const Screens::Screen& screen : m_screens.screens()) {
        const QRectF shared = screen.frame.intersected(frame);
        const double area = shared.width() * shared.height();
        // Starting from 0 with a strict comparison gives none for a window off every screen, and
        // on equal shares keeps the earlier screen.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

std::optional<QString> DeskController::displayOf(const FloatingPanel& panel) const
{
    const std::optional<Screens::Screen> screen = screenOf(panel);
    return screen ? screen->displayUUID : std::nullopt;
}

void DeskController::saveFrames()
{
    for (auto it = m_stickyPanels.cbegin(); it != m_stickyPanels.cend(); ++it) {
        const Sticky* sticky = m_model.sticky(it.key());
        // A collapsed window would store its short height over the expanded one.
        if (sticky && sticky->collapsed())
            continue;
        // The content frame is stored rather than the window's geometry, whose margin grows while
        // a peel plays.
        m_model.deskOps().recordFrame(it.key(), displayOf(*it.value()), toStored(it.value()->contentFrame()));
    }
    for (auto it = m_padPanels.cbegin(); it != m_padPanels.cend(); ++it) {
        const StoredFrame frame = StoredFrame::from(toStored(it.value()->contentFrame()), displayOf(*it.value()));
        // Pads have no collapsed check like the stickies above: padFrame takes their size from the
        // layout, and the stored frame supplies the top-left corner.
        m_model.updateDevice([&](DeviceState& device) { device.frames.insert(it.key(), frame); });
    }
}
