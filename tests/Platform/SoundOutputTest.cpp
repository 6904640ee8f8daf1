#include "SoundOutput.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

bool audioStackMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// The audio stack costs every launch memory: it is mapped only once something asks for sound.
TEST(SoundOutput, theAudioStackIsLoadedOnlyWhenAnOutputIsMade)
{
    EXPECT_FALSE(audioStackMapped());
    const std::unique_ptr<SoundOutput> first = makeSoundOutput();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(audioStackMapped());
    // The module stays loaded for the outputs that follow.
    EXPECT_NE(makeSoundOutput(), nullptr);
}

} // namespace
