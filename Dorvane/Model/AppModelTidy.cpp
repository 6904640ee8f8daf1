/*
 * Lines up the shown stickies and pads in columns, screen by screen. tidy() puts each item in the
 * group of the screen it overlaps most, has TidyLayout::arrange() find a spot for every group
 * member, and writes the spots into the device frames, which are then saved before the panels are
 * synced. Stored rectangles have y growing upward with the origin at the bottom edge, while the
 * layout counts down from the top of the visible area, so tidy() converts once on the way in and
 * once on the way out.
 */
#include "Model/AppModel.h"

#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "TidyLayout.h"

#include <vector>

namespace {

constexpr double columnWidth = 252;
constexpr double columnTop = 14;
constexpr double bottomMargin = 70;
constexpr double collapsedHeight = 26;
constexpr double leftInset = 8;

// The rectangle decides the screen and the top edge; the height is what the layout reserves, and
// may differ from the rectangle's.
struct TidyItem {
    QUuid id;
    QRectF rect; // stored coordinates
    double height = 0;
};

double overlapArea(const QRectF& a, const QRectF& b)
{
    const QRectF both = a.intersected(b);
    return both.isValid() ? both.width() * both.height() : 0;
}

// The index of the screen holding the largest part of the rectangle; the first on ties and misses.
qsizetype bestScreenIndex(const QList<Screens::Screen>& screens, const QRectF& rect)
{
    qsizetype best = 0;
    double bestArea = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const double area = overlapArea(screens[i].frame, rect);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // An empty list gives 0 too, so callers test for screens before they index with it.
    return best;
}

} // namespace

// Empty only when there is no screen at all: a rectangle off every screen still gets the first
// one.
std::optional<Screens::Screen> AppModel::bestScreen(const QRectF& rect) const
{
    const QList<Screens::Screen> all = m_screens ? m_screens->screens() : QList<Screens::Screen>();
    if (all.isEmpty())
        return std::nullopt;
    return all[bestScreenIndex(all, rect)];
}

void AppModel::tidy()
{
    if (m_desk)
        m_desk->saveFrames();

    const QList<Screens::Screen> screens = m_screens ? m_screens->screens() : QList<Screens::Screen>();
    std::vector<QList<TidyItem>> groups(size_t(screens.size()));
    // Used when there is no desk to ask. An id without a frame gives a null rectangle, which
    // overlaps nothing and so lands on the first screen.
    const auto storedRect = [&](const QUuid& id) {
        const auto found = m_device.frames.constFind(id);
        return found == m_device.frames.cend() ? QRectF() : found->rect();
    };
    // Without a screen nothing can be placed; the rest still happens.
    const auto collect = [&](const TidyItem& item) {
        if (!screens.isEmpty())
            groups[size_t(bestScreenIndex(screens, item.rect))].push_back(item);
    };

    for (Sticky* sticky : looseStickies()) {
        if (!isShownOnDesk(sticky->uuid()))
            continue;
        const QRectF rect = m_desk ? m_desk->stickyFrame(*sticky) : storedRect(sticky->uuid());
        collect(TidyItem{sticky->uuid(), rect, sticky->collapsed() ? collapsedHeight : sticky->height()});
    }

    // Spread pads are measured, and placed, as stacks.
    context().processPendingChanges();
    withoutUndo([&] { foldSpreadPads(); });

    for (Pad* pad : std::as_const(m_pads)) {
        if (pad->hidden() || !isShownOnDesk(pad->uuid()))
            continue;
        const QRectF rect = m_desk ? m_desk->padFrame(*pad) : storedRect(pad->uuid());
        collect(TidyItem{pad->uuid(), rect, rect.height()});
    }

    updateDevice([&](DeviceState& device) {
        for (size_t s = 0; s < groups.size(); ++s) {
            const Screens::Screen& screen = screens[qsizetype(s)];
            const QRectF visible = screen.visibleFrame;
            const double visibleTop = visible.y() + visible.height();
            QList<TidyLayout::Unit> units;
            for (const TidyItem& item : groups[s]) {
                // Bottom-up to top-down: with the visible top at 1000, a rectangle at y 700 and
                // 200 high starts 100 below the top.
                units.push_back(TidyLayout::Unit{
                    item.id.toString(), visibleTop - (item.rect.y() + item.rect.height()), item.height});
            }
            const QHash<QString, QPointF> spots
                = TidyLayout::arrange(units, visible.size(), columnWidth, columnTop, bottomMargin);
            for (const TidyItem& item : groups[s]) {
                const auto spot = spots.constFind(item.id.toString());
                if (spot == spots.cend())
                    continue;
                // A collapsed sticky keeps its full stored size; only its top edge moves.
                const auto stored = device.frames.constFind(item.id);
                const QSizeF size = stored != device.frames.cend() ? QSizeF(stored->w, stored->h) : item.rect.size();
                // Back to bottom-up: with the visible top at 1000, a spot at y 14 and a height of
                // 200 give y 786, so the top edge sits at 986. An x of 0 is pushed in to the left
                // inset of 8.
                device.frames[item.id] = StoredFrame{visible.x() + std::max(spot->x(), leftInset),
                    visibleTop - spot->y() - size.height(), size.width(), size.height(), screen.displayUUID};
            }
        }
    });
    m_device.save(m_dataFolder);
    if (m_desk)
        m_desk->syncPanels(true);
    showToast(QStringLiteral("Stickies tidied"));
}
