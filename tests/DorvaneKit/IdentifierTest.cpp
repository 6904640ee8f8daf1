#include "Identifier.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Drawn from several threads at once, as the app's worker threads may: the shared generator
// must hand each caller its own numbers.
TEST(Identifier, hundredThousandAreDistinctVersionFourUuids)
{
    constexpr int threads = 4;
    constexpr int perThread = 25'000;
    std::vector<std::vector<QUuid>> drawn(threads);
    std::vector<std::thread> workers;
    for (auto& ids : drawn) {
        workers.emplace_back([&ids] {
            ids.reserve(perThread);
            for (int i = 0; i < perThread; ++i)
                ids.push_back(newIdentifier());
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    QSet<QUuid> seen;
    for (const auto& ids : drawn) {
        for (const QUuid& id : ids) {
            // The version nibble is 4 and the variant bits are 10 (the text's 15th character is
            // "4", its 20th one of "89AB").
            ASSERT_EQ(id.version(), QUuid::Random) << qPrintable(id.toString());
            ASSERT_EQ(id.variant(), QUuid::DCE) << qPrintable(id.toString());
            const QString text = id.toString(QUuid::WithoutBraces);
            ASSERT_EQ(text[14], u'4') << qPrintable(text);
            ASSERT_TRUE(QStringLiteral("89ab").contains(text[19])) << qPrintable(text);
            seen.insert(id);
        }
    }
    EXPECT_EQ(seen.size(), threads * perThread);
}

} // namespace
