/*
 * Pins down the JSON form of a stroke, what reading refuses, and how equality and qHash agree.
 */
#include "Stroke.h"
#include "StoreJson.h"

#include <gtest/gtest.h>

TEST(Stroke, jsonForm)
{
    // Width and highlight are unset here, so neither key is written; 0x2E2050 comes out in decimal
    // as 3022928.
    const Stroke bare{0x2E2050, {QPointF(1, 2), QPointF(-0.5, 1e6)}, {}, {}};
    EXPECT_EQ(StoreJson::encode(bare.toJson()), QByteArray(R"({"color":3022928,"points":[[1,2],[-0.5,1000000]]})"));
    const Stroke full{0xFFFFFFFF, {}, 2.4, false};
    EXPECT_EQ(Stroke::fromJson(full.toJson()), full);
    // A null width reads as unset and the unknown key is skipped.
    EXPECT_EQ(Stroke::fromJson(*StoreJson::decode(R"({"color":1,"points":[],"width":null,"pen":"x"})")),
        (Stroke{1, {}, {}, {}}));

    // A colour must be a whole number from 0 to 0xFFFFFFFF; 4294967296 is one too many.
    for (const char* bad : {R"({"points":[]})", R"({"color":1})", R"({"color":-1,"points":[]})",
             R"({"color":4294967296,"points":[]})", R"({"color":1.5,"points":[]})", R"({"color":1,"points":[[1]]})",
             R"({"color":1,"points":[[1,"2"]]})", R"({"color":1,"points":[],"highlight":1})", R"([1])"})
        EXPECT_FALSE(Stroke::fromJson(*StoreJson::decode(bad))) << bad;
    // One unreadable stroke fails the whole list.
    EXPECT_FALSE(strokesFromJson(*StoreJson::decode(R"([{"color":1,"points":[]},{"color":1}])")));
}

TEST(Stroke, equalityIsExactAndAgreesWithHashing)
{
    const Stroke a{7, {QPointF(0.1, 0.2)}, 2.0, {}};
    Stroke b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.points[0].rx() += 1e-12; // QPointF's own == would call these equal
    EXPECT_NE(a, b);
    b = a;
    b.highlight = false;
    EXPECT_NE(a, b);
}
