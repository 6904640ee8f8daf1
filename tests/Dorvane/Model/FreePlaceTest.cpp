/*
 * Checks nearestFreePlace on seeded scatters of windows, from a few to a crowd. A place it returns
 * must keep the wanted size, lie inside the area and stay 8 clear of each window. How near it is
 * to the wanted spot is not checked.
 */
#include "Model/FreePlace.h"

#include <QList>
#include <QRandomGenerator>
#include <QRectF>

#include <gtest/gtest.h>

namespace {

constexpr double kFreePlaceGap = 8;

// A seeded scatter of sticky-sized windows over a 1600 x 1000 area.
QList<QRectF> scatteredWindows(quint32 seed, int count)
{
    // The seed fixes the layout, so a failure can be repeated from the trace. Windows start inside
    // the area but may reach past its right and bottom edges.
    QRandomGenerator random(seed);
    QList<QRectF> windows;
    for (int i = 0; i < count; ++i)
        windows << QRectF(random.bounded(1600), random.bounded(1000), 120 + random.bounded(200), 90 + random.bounded(140));
    return windows;
}

TEST(FreePlace, aPlaceFoundIsFreeAndWhereASizeFindsRoomEverySmallerOneDoes)
{
    const QRectF area(0, 0, 1600, 1000);
    // Must run from large to small in both directions: a place that holds one size then holds the
    // next.
    const QList<QSizeF> sizes{{900, 600}, {700, 450}, {500, 320}, {300, 200}, {120, 80}};
    for (quint32 seed = 1; seed <= 24; ++seed) {
        for (const int count : {3, 12, 40, 150}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << count << " windows");
            const QList<QRectF> taken = scatteredWindows(seed, count);
            bool roomForLarger = false;
            for (const QSizeF& size : sizes) {
                QRectF wanted(QPointF(), size);
                wanted.moveCenter(area.center());
                const std::optional<QRectF> place = nearestFreePlace(wanted, area, taken, kFreePlaceGap);
                EXPECT_TRUE(place || !roomForLarger) << size.width() << " x " << size.height();
                if (!place)
                    continue;
                roomForLarger = true;
                EXPECT_EQ(place->size(), size);
                EXPECT_TRUE(area.contains(*place));
                // Touching the widened window is allowed; overlapping it is not.
                for (const QRectF& window : taken)
                    EXPECT_FALSE(window.adjusted(-kFreePlaceGap, -kFreePlaceGap, kFreePlaceGap, kFreePlaceGap).intersects(*place));
            }
        }
    }
    // An area covered whole has no room for anything.
    EXPECT_FALSE(nearestFreePlace(QRectF(0, 0, 10, 10), area, {area}, kFreePlaceGap));
}

} // namespace
