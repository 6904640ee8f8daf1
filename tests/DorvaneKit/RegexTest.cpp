/*
 * Checks the regular expression wrapper: groups, character classes, bad patterns, replacing,
 * anchored matching and use from several threads. Patterns are run through one-off functions, a
 * cached regex and Regex objects. The last test covers the StoreJson conversions for dates, ids,
 * integers and whole documents.
 */
#include "Regex.h"
#include "StoreJson.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(Regex, groupsReportAbsentGroupsAndUtf16Offsets)
{
    // The second branch matches, so group 1 took no part and is an empty optional, which is not
    // the same as a group that matched empty text.
    const auto groups = regexGroups(QStringLiteral("(a)|(b)"), QStringLiteral("xb"));
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 3);
    EXPECT_EQ(groups->at(0), QStringLiteral("b"));
    EXPECT_FALSE(groups->at(1).has_value());
    EXPECT_EQ(groups->at(2), QStringLiteral("b"));

    const QString text = QStringLiteral("😀 #tag");
    const auto match = cachedRegex(QStringLiteral("#\\w+")).firstMatch(text);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start(), 3); // the emoji is two UTF-16 units
}

TEST(Regex, icuMeaningOfClassesAndCase)
{
    // \s covers no-break space; \w covers combining marks; case folding is ICU's.
    EXPECT_TRUE(regexGroups(QStringLiteral("a\\sb"), QStringLiteral("a\u00A0b")));
    // The last argument picks the group to collect, here the word without its #.
    EXPECT_EQ(regexMatches(QStringLiteral("#(\\w+)"), QStringLiteral("#cafe\u0301 #x"), 1),
              (QStringList{QStringLiteral("cafe\u0301"), QStringLiteral("x")}));
    EXPECT_TRUE(regexGroups(QStringLiteral("tomorrow"), QStringLiteral("TOMORROW"), true));
    EXPECT_FALSE(regexGroups(QStringLiteral("tomorrow"), QStringLiteral("TOMORROW"), false));
}

TEST(Regex, badPatternsGiveNothing)
{
    // Neither pattern compiles. The caller gets an empty result and cannot tell it from a pattern
    // that found nothing.
    EXPECT_FALSE(regexGroups(QStringLiteral("(unclosed"), QStringLiteral("unclosed")));
    EXPECT_TRUE(regexMatches(QStringLiteral("[z-a]"), QStringLiteral("abc"), 0).isEmpty());
}

TEST(Regex, replaceAllIsOnePass)
{
    const Regex separators(QStringLiteral("([,;])"));
    EXPECT_EQ(separators.replaceAll(QStringLiteral("a,b;c"), QStringLiteral(" ")), "a b c");
    EXPECT_EQ(separators.replaceFirst(QStringLiteral("a,b;c"), QStringLiteral("")), "ab;c");
}

TEST(Regex, matchAtIsAnchoredAtThePosition)
{
    const Regex word(QStringLiteral("\\s(tue|tues)(?=\\s)"), true);
    const QString text = QStringLiteral("x TUES y tue ");
    // A match does start at 1, but matchAt does not search ahead for it.
    EXPECT_FALSE(word.matchAt(text, 0));
    const auto at = word.matchAt(text, 1);
    ASSERT_TRUE(at);
    // The shorter "tue" is tried first, fails the lookahead because an S follows, and gives way to
    // "tues".
    EXPECT_EQ(at->text(text, 1), "TUES");
    EXPECT_EQ(word.matchAt(text, 8)->start(), 8);
    EXPECT_FALSE(word.matchAt(text, -1));
    EXPECT_FALSE(word.matchAt(text, int(text.size()) + 1));
}

TEST(Regex, oneRegexMatchesFromManyThreads)
{
    // One object is shared by all the threads on purpose. Each thread searches numbers from its
    // own range, so match data leaking from another thread would show up as a wrong number.
    const Regex digits(QStringLiteral("([0-9]+)"));
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const QString text = QStringLiteral("n%1x").arg(t * 10000 + i);
                const auto match = digits.firstMatch(text);
                if (!match || match->text(text, 1) != QString::number(t * 10000 + i))
                    ++wrong;
            }
        });
    }
    // All threads have to be joined before the counter is checked, and a thread left joinable
    // would end the program when destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(StoreJson, conventions)
{
    const QDateTime reference = QDateTime::fromSecsSinceEpoch(StoreJson::referenceEpochSeconds, QTimeZone::utc());
    EXPECT_EQ(StoreJson::secondsSinceReference(reference.addSecs(90)), 90.0);
    // Fractions of a second survive: 90.5 becomes 90500 milliseconds.
    EXPECT_EQ(*StoreJson::readDate(QJsonValue(90.5)), reference.addMSecs(90500));
    EXPECT_FALSE(StoreJson::readDate(QJsonValue(QStringLiteral("90"))));
    EXPECT_EQ(StoreJson::uuidText(QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"))),
              "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(*StoreJson::encode(QJsonObject{{"a", 1}, {"b", "x"}}), "{\"a\":1,\"b\":\"x\"}");
    // JSON has no form for NaN, and one such value makes the whole document fail to encode.
    EXPECT_FALSE(StoreJson::encode(QJsonArray{1.0, std::nan("")}));
    // A whole number stored as a double is accepted; one with a fraction is refused, not rounded.
    EXPECT_EQ(StoreJson::readInt(QJsonValue(3.0)), 3);
    EXPECT_FALSE(StoreJson::readInt(QJsonValue(3.5)));
    EXPECT_EQ(StoreJson::decode("[1,2]")->toArray().size(), 2);
    EXPECT_FALSE(StoreJson::decode("{oops"));
}

} // namespace
