/*
 * Runs the app model against real files in a temporary folder to check what survives between runs.
 * One test fills the device state with frames and stacking entries for windows that do not exist,
 * reopens the model and watches them go, then follows a deleted sticky's frame up to closing. The
 * other starts from a device file with extreme counters and checks that a new sticky still gets a
 * usable place and stacking number. Each model reads its folder on construction, so the files must
 * be complete before it is built.
 */
#include "FakeScreens.h"
#include "QtTestApp.h"
#include "TestTime.h"

#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "Model/StoreLifetime.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/Store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

AppModel::Config onDisk(const QString& folder)
{
    return AppModel::Config{false, folder, folder, TestTime::calendar(), folder + QStringLiteral("/prefs.ini")};
}

// Only the first field varies, so each n gives a distinct id and 5000 calls fill 5000 separate
// entries.
QUuid stale(uint n)
{
    return QUuid(n, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7);
}

class StoreLifetimeTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
};

// Frames of windows that are gone are dropped at launch and at quit, never while undo could bring
// the window back; the file stops growing.
TEST_F(StoreLifetimeTest, theDeskFileKeepsOnlyWindowsThatExist)
{
    QUuid kept;
    QUuid pad;
    {
        // The inner scope destroys this model before a second one opens the same folder, as two
        // runs of the app would follow each other.
        AppModel model(onDisk(folder.path()));
        StickyOps::NewSticky request;
        request.text = QStringLiteral("Stays");
        request.quiet = true;
        kept = model.stickyOps().addSticky(request)->uuid();
        pad = model.context().insert(std::make_unique<Pad>(QStringLiteral("Shelf")))->uuid();
        model.updateDevice([&](DeviceState& device) {
            device.frames.insert(kept, StoredFrame{1, 2, 3, 4, std::nullopt});
            device.frames.insert(pad, StoredFrame{1, 2, 3, 4, std::nullopt});
            for (uint i = 0; i < 5000; ++i) {
                device.frames.insert(stale(i), StoredFrame{double(i), 2, 3, 4, std::nullopt});
                device.z.insert(stale(i), i);
            }
        });
        model.saveNow();
    }
    {
        AppModel model(onDisk(folder.path()));
        EXPECT_EQ(model.device().frames.size(), 2);
        EXPECT_TRUE(model.device().frames.contains(kept));
        EXPECT_TRUE(model.device().frames.contains(pad));
        // The one entry left belongs to the sticky: making it through stickyOps gave it a stacking
        // number, while the pad was inserted straight into the context and has none.
        EXPECT_EQ(model.device().z.size(), 1);

        // A sticky deleted during the run keeps its frame until the quit.
        Sticky* sticky = model.sticky(kept);
        ASSERT_TRUE(sticky);
        model.stickyOps().deleteSticky(*sticky, false);
        model.saveNow();
        EXPECT_TRUE(DeviceState::load(folder.path()).frames.contains(kept));
        // Closing is what drops the deleted sticky's frame. The save just before it still wrote
        // that frame, so only the pad's is left on disk now.
        StoreLifetime::closeStore(model);
        EXPECT_EQ(DeviceState::load(folder.path()).frames.keys(), QList<UuidKey>{pad});
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Dorvane.sqlite.lock"))));
}

// A count no run could reach places the next sticky on the screen, in the cascade's first spot.
TEST_F(StoreLifetimeTest, hostileCountsStillPlaceNewStickiesOnTheScreen)
{
    const QRectF visible(0, 0, 1440, 875);
    FakeScreens screens({Screens::Screen{QStringLiteral("D"), visible, visible}});
    // The first two are the largest 64-bit signed value and its negative, where adding one to the
    // first would overflow; -3 is a small count that is still out of range.
    for (const char* count : {"9223372036854775807", "-9223372036854775807", "-3"}) {
        SCOPED_TRACE(count);
        QTemporaryDir data;
        QFile file(data.filePath(QStringLiteral("device.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"newCount":)") + count + R"(,"zCounter":)" + count + "}");
        file.close();
        AppModel model(onDisk(data.path()));
        model.setScreens(&screens);
        StickyOps::NewSticky request;
        request.quiet = true;
        Sticky* sticky = model.stickyOps().addSticky(request);
        const StoredFrame frame = model.device().frames.value(sticky->uuid());
        EXPECT_TRUE(visible.contains(frame.rect())) << frame.x << ' ' << frame.y;
        // Both counters must be positive again after one sticky, so the bad values are not carried
        // on into the next save. The new sticky holds the highest stacking number, equal to
        // zCounter.
        EXPECT_GT(model.device().newCount, 0);
        EXPECT_EQ(model.device().z.value(sticky->uuid()), model.device().zCounter);
        EXPECT_GT(model.device().zCounter, 0);
        model.setScreens(nullptr);
    }
}

} // namespace
