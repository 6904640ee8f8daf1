/*
 * Pins the strict text forms of dates, ids and objects in container JSON. Writing gives one
 * canonical form, while reading accepts a little more, such as other zone offsets and lower-case
 * ids, and answers anything malformed in these tests with nullopt. The date forms run through a
 * table of cases.
 */
#include "ContainerJson.h"

#include <QTimeZone>

#include "QtPrint.h"

#include <gtest/gtest.h>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), QTimeZone::utc());
}

TEST(ContainerJson, writesWholeSecondsInUtc)
{
    // Milliseconds are cut off, not rounded: 1.999 seconds are written as 01.
    EXPECT_EQ(ContainerJson::dateText(utc(2026, 3, 11, 10, 0, 1, 999)), "2026-03-11T10:00:01Z");
    const QDateTime berlin(QDate(2026, 3, 11), QTime(11, 0, 1), QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC on this date, so 11:00:01 there becomes 10:00:01Z.
    EXPECT_EQ(ContainerJson::dateText(berlin), "2026-03-11T10:00:01Z");
    EXPECT_EQ(ContainerJson::dateText(utc(1, 1, 1, 0, 0, 0)), "0001-01-01T00:00:00Z");
    // No four-digit form, no file form.
    EXPECT_EQ(ContainerJson::dateText(utc(10000, 1, 1, 0, 0, 0)), std::nullopt);
    EXPECT_EQ(ContainerJson::dateText(QDateTime()), std::nullopt);
}

struct DateCase {
    const char* text;
    // nullopt means that the text has to be rejected.
    std::optional<QDateTime> expected;
};

class ReadDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadDate, acceptsOnlyTheInternetForm)
{
    EXPECT_EQ(ContainerJson::readDate(QString::fromLatin1(GetParam().text)), GetParam().expected) << GetParam().text;
}

// The first three texts name the same instant: 11:30:01 less 1:30 is 10:00:01, and 23:00:01 plus
// 11:00 is 10:00:01 on the next day. The rest each break the form or name an impossible date or
// time.
INSTANTIATE_TEST_SUITE_P(Forms, ReadDate,
    ::testing::Values(
        DateCase{"2026-03-11T10:00:01Z", utc(2026, 3, 11, 10, 0, 1)},
        DateCase{"2026-03-11T11:30:01+01:30", utc(2026, 3, 11, 10, 0, 1)},
        DateCase{"2026-03-10T23:00:01-11:00", utc(2026, 3, 11, 10, 0, 1)},
        DateCase{"2026-03-11T10:00:01.5Z", std::nullopt},     // a fraction
        DateCase{"2026-03-11T10:00:01", std::nullopt},        // no zone
        DateCase{"2026-03-11 10:00:01Z", std::nullopt},
        DateCase{"2026-03-11T10:00:01z", std::nullopt},
        DateCase{"2026-03-11T10:00:01+0100", std::nullopt},
        DateCase{"2026-02-30T10:00:01Z", std::nullopt},       // a day the month lacks
        DateCase{"2026-03-11T24:00:00Z", std::nullopt},
        DateCase{"2026-03-11T10:00:60Z", std::nullopt},
        DateCase{"+026-03-11T10:00:01Z", std::nullopt},
        DateCase{"２026-03-11T10:00:01Z", std::nullopt}));   // a digit, but not ASCII

TEST(ContainerJson, readsOnlyStringDates)
{
    // Numbers are refused here, although a check item stores its time as one.
    EXPECT_EQ(ContainerJson::readDate(QJsonValue(794916001.0)), std::nullopt);
    EXPECT_EQ(ContainerJson::readDate(QJsonValue()), std::nullopt);
}

TEST(ContainerJson, uuidsAreCanonicalTextInEitherCase)
{
    const QUuid uuid = QUuid::fromString(QLatin1StringView("6f1e3c2a-9b4d-4e8f-a1b2-c3d4e5f60718"));
    EXPECT_EQ(ContainerJson::uuidText(uuid), "6F1E3C2A-9B4D-4E8F-A1B2-C3D4E5F60718");
    EXPECT_EQ(ContainerJson::readUuid(QStringLiteral("6F1E3C2A-9B4D-4E8F-A1B2-C3D4E5F60718")), uuid);
    EXPECT_EQ(ContainerJson::readUuid(QStringLiteral("6f1e3c2a-9b4d-4e8f-a1b2-c3d4e5f60718")), uuid);
    // One of these has the right length with a hyphen one place off, so counting characters would
    // not be enough to reject it.
    for (const char* bad : {"{6f1e3c2a-9b4d-4e8f-a1b2-c3d4e5f60718}", "6f1e3c2a9b4d4e8fa1b2c3d4e5f60718",
                            "6f1e3c2a-9b4d-4e8f-a1b2-c3d4e5f6071g", "6f1e3c2a-9b4d4-e8f-a1b2-c3d4e5f60718", ""})
        EXPECT_EQ(ContainerJson::readUuid(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(ContainerJson, decodesOneObjectOnly)
{
    EXPECT_EQ(ContainerJson::decode("{\"a\":1}"), (QJsonObject{{QStringLiteral("a"), 1}}));
    // Covers another top-level type, a bare value, a cut-off object, empty input and text after a
    // complete object.
    for (const char* bad : {"[]", "1", "{", "", "{\"a\":1} x"})
        EXPECT_EQ(ContainerJson::decode(bad), std::nullopt) << bad;
    // Keys are written in sorted order without spaces, so b inserted first still comes second, and
    // equal objects give equal bytes.
    EXPECT_EQ(ContainerJson::encode(QJsonObject{{QStringLiteral("b"), true}, {QStringLiteral("a"), QStringLiteral("x")}}),
              "{\"a\":\"x\",\"b\":true}");
}

} // namespace
