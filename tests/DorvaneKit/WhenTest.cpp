/*
 * Checks the raw values, order and labels of alert levels, and which settings make hasWhen() true.
 */
#include "AlertLevel.h"
#include "When.h"

#include <gtest/gtest.h>

namespace {

TEST(AlertLevel, rawValuesLabelsAndOrder)
{
    // Raw values run from 1 to 3, so 0 and 4 are the nearest misses on either side.
    EXPECT_EQ(alertLevelFromRaw(0), std::nullopt);
    EXPECT_EQ(alertLevelFromRaw(4), std::nullopt);
    EXPECT_EQ(alertLevelFromRaw(-1), std::nullopt);
    for (AlertLevel level : allAlertLevels)
        EXPECT_EQ(alertLevelFromRaw(rawValue(level)), level);
    EXPECT_EQ(rawValue(allAlertLevels[0]), 1);
    EXPECT_EQ(rawValue(allAlertLevels[2]), 3);
    EXPECT_LT(AlertLevel::banner, AlertLevel::stays);
    EXPECT_LT(AlertLevel::stays, AlertLevel::alarm);
    EXPECT_EQ(label(AlertLevel::banner), "Banner");
    EXPECT_EQ(label(AlertLevel::stays), "Stays until clicked");
    EXPECT_EQ(label(AlertLevel::alarm), QStringLiteral("Alarm · repeats every 5 min"));
}

TEST(When, hasWhenNeedsSomethingToActOn)
{
    // Sets one member on a fresh When, so each result below depends on that member alone.
    const auto with = [](auto set) {
        When when;
        set(when);
        return when.hasWhen();
    };
    EXPECT_FALSE(When{}.hasWhen());
    EXPECT_FALSE(with([](When& w) { w.early = 15; }));
    // A banner level does not count by itself, while the two levels above it do.
    EXPECT_FALSE(with([](When& w) { w.level = AlertLevel::banner; }));
    EXPECT_FALSE(with([](When& w) { w.rest = QStringLiteral("text"); }));
    EXPECT_TRUE(with([](When& w) { w.level = AlertLevel::stays; }));
    EXPECT_TRUE(with([](When& w) { w.level = AlertLevel::alarm; }));
    EXPECT_TRUE(with([](When& w) { w.timer = 5; }));
    // Second 0 of the epoch is still a set date, so presence decides and not the number.
    EXPECT_TRUE(with([](When& w) { w.due = QDateTime::fromSecsSinceEpoch(0); }));
    EXPECT_TRUE(with([](When& w) { w.repeatRule = Repeat(); }));
}

} // namespace
