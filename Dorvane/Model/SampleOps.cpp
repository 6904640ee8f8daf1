/*
 * Fills the store and the desk state with sample content, on a first run or after the user agrees
 * to replace everything. Both paths go through seedSamples, which inserts databases and notes
 * first, then stickies, pads, desktop sets and today items if there is a main screen. It works
 * with the undo manager detached and empties the history at the end. The callers set the seeded
 * flag themselves.
 */
#include "Model/SampleOps.h"

#include "Model/AppModel.h"
#include "Model/Seed.h"
#include "Model/WarningAlertService.h"
#include "Store/Clock.h"
#include "Store/Database.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "Store/UndoManager.h"

#include <algorithm>

SampleOps::SampleOps(AppModel& model) : m_model(model) {}

void SampleOps::seedIfNeeded(const Screens& screens)
{
    if (m_model.device().seeded)
        return;
    // Every sticky counts, archived ones and pad sheets too.
    if (m_model.context().count<Sticky>() == 0)
        seedSamples(screens);
    // Set even when the store already had stickies and nothing was added, so deleting them all
    // later does not bring the sample back.
    m_model.updateDevice([](DeviceState& device) { device.seeded = true; });
    m_model.device().save(m_model.dataFolder());
    m_model.reload();
    m_model.saveNow();
}

void SampleOps::restoreSampleNotes(const Screens& screens)
{
    const QString restore = QStringLiteral("Restore");
    const WarningAlert alert{QStringLiteral("Restore the sample stickies and notes?"),
        QStringLiteral("This deletes everything you’ve created in Dorvane on this computer."),
        {restore, QStringLiteral("Cancel")}};
    // Without anyone to ask, nothing is deleted.
    if (!m_warningAlerts || m_warningAlerts->run(alert) != 0)
        return;

    ModelContext& ctx = m_model.context();
    for (const Entity* entity : ctx.entities())
        ctx.removeAll(*entity);
    // The old frames, ranks and active set belong to deleted items, so the desk state starts
    // afresh. This also drops the seeded flag, which is set again below.
    m_model.setDevice(DeviceState{});
    seedSamples(screens);
    m_model.updateDevice([](DeviceState& device) { device.seeded = true; });
    m_model.deskChanged();
    m_model.showToast(QStringLiteral("Sample notes restored"));
}

void SampleOps::seedSamples(const Screens& screens)
{
    ModelContext& ctx = m_model.context();
    UndoManager* undo = ctx.undoManager();
    ctx.setUndoManager(nullptr);

    const QDateTime now = Clock::now();
    auto databases = Seed::databases(m_model.calendar(), now);
    const Database& tracker = *databases[0];
    const Database& books = *databases[1];
    auto notes = Seed::notes(tracker, books, now);
    // Used again for the desk stickies after the notes have moved into the context. Moving the
    // owning pointer does not move the note, so the reference holds as long as the context keeps
    // it.
    const Note& plan = *notes[0];
    for (auto& database : databases)
        ctx.insert(std::move(database));
    for (auto& note : notes)
        ctx.insert(std::move(note));

    if (const std::optional<Screens::Screen> screen = screens.mainScreen()) {
        QList<QUuid> desk;
        for (auto& [sticky, offset] : Seed::deskStickies(plan, screen->visibleFrame.size(), now)) {
            Sticky* inserted = ctx.insert(std::move(sticky));
            placeSampleSticky(*inserted, *screen, offset.x(), offset.y());
            desk << inserted->uuid();
        }

        QList<QUuid> pads;
        for (auto& [pad, sheets] : Seed::pads()) {
            Pad* inserted = ctx.insert(std::move(pad));
            qint64 order = 0;
            for (auto& sheet : sheets) {
                Sticky* placed = ctx.insert(std::move(sheet));
                placed->setPadUUID(inserted->uuid());
                placed->setPadOrder(order++);
            }
            pads << inserted->uuid();
        }

        // The Lisbon pad's offset takes the larger of the two on purpose: on a short screen
        // the desk brings it back into view.
        const QRectF v = screen->visibleFrame;
        const double w = v.width();
        const double h = v.height();
        const double maxY = v.y() + v.height();
        // On a visible frame of 1920 by 1040 at the origin, this pad lands at x 1396, y 58 and the
        // next at x 1658, y 228, with gaps of 26 between them and to the right edge. At a height
        // of 800 this one gets y -66, below the frame.
        placeSample(pads[0], QRectF(v.x() + w - 524, maxY - std::max(h - 242, 682.0) - 184, 236, 184), *screen);
        placeSample(pads[1], QRectF(v.x() + w - 262, maxY - std::min(668.0, h - 70) - 144, 236, 144), *screen);

        auto everything = std::make_unique<DesktopSet>(QStringLiteral("Everything"), std::nullopt, 0, std::nullopt);
        // Read before the move, which leaves the pointer empty; the device state needs the id to
        // make this set active.
        const QUuid everythingID = everything->uuid();
        ctx.insert(std::move(everything));
        // The indexes follow the order in which Seed returns its stickies and pads, so reordering
        // them there changes what the sets hold. The sticky at index 4 is in both.
        ctx.insert(std::make_unique<DesktopSet>(QStringLiteral("Work"),
            QList<QUuid>{desk[2], desk[3], desk[4], pads[1]}, 1, QStringLiteral("Work Focus")));
        ctx.insert(std::make_unique<DesktopSet>(QStringLiteral("Life"),
            QList<QUuid>{desk[0], desk[1], desk[4], pads[0]}, 2, QStringLiteral("Personal Focus")));
        m_model.updateDevice([&](DeviceState& device) { device.activeSet = everythingID; });

        for (auto& item : Seed::todayItems())
            ctx.insert(std::move(item));
        // A failed save is tried again by the next one.
        ctx.save();
    }

    // Pending changes are settled while no undo manager is attached; put back earlier, it could
    // still record the seeding.
    ctx.processPendingChanges();
    ctx.setUndoManager(undo);
    if (undo)
        undo->removeAllActions();
}

void SampleOps::placeSampleSticky(Sticky& sticky, const Screens::Screen& screen, double x, double y)
{
    const QRectF v = screen.visibleFrame;
    const double maxY = v.y() + v.height();
    // Stored y grows upward and names the lower edge. With the top at 1040, an offset of 100 and a
    // height of 200 give y 740.
    placeSample(sticky.uuid(), QRectF(v.x() + x, maxY - y - sticky.height(), sticky.width(), sticky.height()), screen);
}

void SampleOps::placeSample(const QUuid& id, const QRectF& frame, const Screens::Screen& screen)
{
    m_model.updateDevice([&](DeviceState& device) {
        device.frames.insert(id, StoredFrame::from(frame, screen.displayUUID));
        // Counted up before use, so a window placed later ranks above the earlier ones: the sample
        // pads end up over the stickies.
        device.z.insert(id, ++device.zCounter);
    });
}
