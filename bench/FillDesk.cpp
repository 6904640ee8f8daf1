// Fills a data folder for the launch measurement (bench/desk-launch.sh) through the app's own
// store: `count` text stickies of the default size spread over a screen of the given size, every tenth with a
// reminder tomorrow, and `notes` notes of about 1 KiB each.
// Usage: FillDesk <data folder> <stickies> <notes> <screen width> <screen height>

#include "DeskGrid.h"
#include "Identifier.h"
#include "Store/DeviceState.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// Builds eight blocks, each with its own identifier. Blocks 0, 3 and 6 are to-dos, the other five
// paragraphs.
QList<BlockData> blocksFor(int note)
{
    QList<BlockData> blocks;
    for (int i = 0; i < 8; ++i) {
        BlockData block;
        block.id = newIdentifier();
        block.kind = i % 3 == 0 ? BlockKind::todo : BlockKind::paragraph;
        block.text = QStringLiteral("Note %1, line %2: a sentence of ordinary length with #tag and [[Link]]").arg(note).arg(i);
        blocks.append(block);
    }
    return blocks;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name comes first in the list, hence six entries for five values.
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: FillDesk <data folder> <stickies> <notes> <screen width> <screen height>\n");
        return 2;
    }
    const QString folder = args.at(1);
    // toInt gives 0 for text that is not a number, so a mistyped count inserts nothing.
    const int count = args.at(2).toInt();
    const int notes = args.at(3).toInt();
    const double screenWidth = args.at(4).toDouble();
    const double screenHeight = args.at(5).toDouble();
    QDir().mkpath(folder);

    QString error;
    auto store = Store::open(StoreConfiguration{QStringLiteral("Dorvane"), false, folder}, modelList(), storeSchemaVersion, &error);
    if (!store) {
        std::fprintf(stderr, "FillDesk: %s\n", qPrintable(error));
        return 1;
    }
    ModelContext& context = store->mainContext();
    DeviceState device;
    device.seeded = true;
    const QDateTime tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
    // The default size is read from temporary stickies, so the grid spacing and the stored frames
    // use the same numbers.
    const double width = Sticky().width(), height = Sticky().height();
    for (int i = 0; i < count; ++i) {
        auto* sticky = context.insert(std::make_unique<Sticky>(StickyKind::text, allPaperColors[size_t(i) % allPaperColors.size()]));
        RichTextRun run;
        run.text = QStringLiteral("Sticky %1\nwith a second line of ordinary length").arg(i);
        run.fontSize = 14;
        sticky->setAttributedText(RichText{{run}});
        // Reminders are one minute apart per index: sticky 0 is due exactly at `tomorrow`, sticky
        // 10 ten minutes later.
        if (i % 10 == 0)
            sticky->setDue(tomorrow.addSecs(60 * i));
        const QRectF frame = deskGridFrame(i, width, height, screenWidth, screenHeight);
        // The frame goes into the device state, not the sticky, and the uuid is what ties the two
        // together.
        device.frames.insert(sticky->uuid(), StoredFrame{frame.x(), frame.y(), width, height, std::nullopt});
        // The counter is raised before it is used, so each sticky gets a higher value than the one
        // before and the counter ends at the last value given out.
        device.z.insert(sticky->uuid(), ++device.zCounter);
    }
    for (int i = 0; i < notes; ++i)
        context.insert(std::make_unique<Note>(QStringLiteral("Note %1").arg(i), QStringLiteral("Inbox"), blocksFor(i)));
    // The store is saved before the device state: if this fails, the program ends without writing
    // frames for stickies that were not stored.
    if (!context.save()) {
        std::fprintf(stderr, "FillDesk: could not save the store\n");
        return 1;
    }
    device.save(folder);
    return 0;
}
