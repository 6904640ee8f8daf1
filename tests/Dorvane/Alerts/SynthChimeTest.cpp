/*
 * Checks the sample buffers SynthChime renders and the way it drives an audio output, using a fake
 * output. The first tests compare frame counts and samples with fixed numbers and a formula. The
 * later ones go through ChimeHarness, which hands SynthChime an on/off switch, a factory for
 * RecordingOutput and a beep counter, so that playChime leaves its trace in a shared Log. Playback
 * ends only when a test runs a callback held in that log.
 */
#include "QtTestApp.h"

#include "Alerts/SynthChime.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An output that records what it is asked and finishes a chime only when the test says so.
class RecordingOutput : public ChimeOutput {
public:
    // Kept outside the output because the output is handed over in a unique_ptr; a test can still
    // read the record, and can set refuseStart before an output exists.
    struct Log {
        QStringList calls;
        QList<std::size_t> played;
        // Callbacks in the order of the play calls; running pending.at(0) stands for the first
        // chime reaching its end.
        QList<std::function<void()>> pending;
        bool refuseStart = false;
    };
    explicit RecordingOutput(Log& log) : m_log(log) {}
    bool start() override
    {
        m_log.calls << QStringLiteral("start");
        m_running = !m_log.refuseStart;
        return m_running;
    }
    bool isRunning() const override { return m_running; }
    bool play(const std::vector<float>& samples, std::function<void()> playedBack) override
    {
        m_log.calls << QStringLiteral("play");
        m_log.played << samples.size();
        m_log.pending << std::move(playedBack);
        return true;
    }
    void stop() override
    {
        m_log.calls << QStringLiteral("stop");
        m_running = false;
    }

private:
    Log& m_log;
    bool m_running = false;
};

// The lambdas capture this, so a harness must stay where it was built. chime is declared after log
// and so is destroyed first, while the log its output refers to still exists.
struct ChimeHarness {
    bool enabled = true;
    int beeps = 0;
    int outputsMade = 0;
    RecordingOutput::Log log;
    SynthChime chime{SynthChime::Services{[this] { return enabled; },
                                          [this] {
                                              ++outputsMade;
                                              return std::make_unique<RecordingOutput>(log);
                                          },
                                          [this] { ++beeps; }}};
};

TEST(SynthChime, buffersHoldExactlyTheFramesOfOneTwoAndThreeChimes)
{
    const struct {
        int chimes;
        std::size_t frames;
    } rows[] = {{1, 33516}, {2, 53361}, {3, 73206}};
    for (const auto& row : rows) {
        EXPECT_EQ(SynthChime::frameCount(row.chimes), int(row.frames));
        const std::vector<float> samples = SynthChime::render(row.chimes);
        ASSERT_EQ(samples.size(), row.frames) << row.chimes;
        // The second tone of the last chime ends on the very last frame.
        EXPECT_NE(samples.back(), 0.0f) << row.chimes;
        // For two chimes the last tone starts at (0.45 + 0.11) * 44100 = 24696, and 24696 + 28665
        // tone samples = 53361 frames.
        const int lastStart = int(((row.chimes - 1) * 0.45 + 0.11) * 44100);
        EXPECT_EQ(lastStart + SynthChime::toneSamples, int(row.frames)) << row.chimes;
    }
}

TEST(SynthChime, samplesFollowTheTwoTonesAndTheirEnvelope)
{
    const std::vector<float> one = SynthChime::render(1);
    EXPECT_EQ(one.at(0), 0.0f) << "every tone starts from silence";
    // The expected value of one tone, i frames after its start: a linear rise to 0.1 at 20 ms,
    // then an exponential fall to 0.001 at 0.6 s.
    const auto tone = [](double omega, int i) {
        const double t = i / 44100.0;
        return t < 0.02 ? std::sin(omega * t) * t * 5 : std::sin(omega * t) * 0.1 * std::pow(0.01, (t - 0.02) / 0.58);
    };
    // Frame 4851 is 0.11 s, where the second tone begins. At its own time zero it adds nothing, so
    // the mix equals the first tone alone.
    EXPECT_NEAR(one.at(4851), tone(5529.203070318036, 4851), 1e-7) << "the second tone starts from silence too";
    // Sample 882 of the first tone is at 20 ms, at the envelope's peak of 0.1.
    EXPECT_FLOAT_EQ(one.at(882), float(std::sin(5529.203070318036 * 0.02) * 0.1));
    float peak = 0;
    for (float sample : one)
        peak = std::max(peak, std::abs(sample));
    // Two overlapping tones of at most 0.1 each cannot pass 0.2.
    EXPECT_LE(peak, 0.2f);
    EXPECT_GT(peak, 0.09f);

    // Chimes follow each other 0.45 s apart and mix by addition.
    const std::vector<float> two = SynthChime::render(2);
    // 19845 is 0.45 * 44100. A hundred frames later the new tone is about 2.3 ms into its rise,
    // and the first chime, 33516 frames long, is still sounding.
    EXPECT_NEAR(two.at(19845 + 100), one.at(19845 + 100) + tone(5529.203070318036, 100), 1e-7)
        << "the first tone of the second chime adds to the tail of the first";
}

TEST(SynthChime, countsAreClampedToOneToThree)
{
    const struct {
        int asked;
        std::size_t frames;
    } rows[] = {{0, 33516}, {-4, 33516}, {1, 33516}, {2, 53361}, {3, 73206}, {7, 73206}};
    for (const auto& row : rows) {
        ChimeHarness harness;
        harness.chime.playChime(row.asked);
        ASSERT_EQ(harness.log.played.size(), 1) << row.asked;
        EXPECT_EQ(harness.log.played.first(), row.frames) << row.asked;
    }
}

TEST(SynthChime, theSettingOffMakesNothingAtAll)
{
    ChimeHarness harness;
    harness.enabled = false;
    harness.chime.playChime(3);
    EXPECT_EQ(harness.outputsMade, 0);
    EXPECT_TRUE(harness.log.calls.isEmpty());
    EXPECT_EQ(harness.beeps, 0);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(harness.chime.hasBuffer(n));
}

TEST(SynthChime, anOutputThatCannotStartBeepsEveryTimeAndIsTriedAgain)
{
    ChimeHarness harness;
    harness.log.refuseStart = true;
    harness.chime.playChime(1);
    harness.chime.playChime(2);
    EXPECT_EQ(harness.beeps, 2);
    EXPECT_EQ(harness.log.calls, (QStringList{QStringLiteral("start"), QStringLiteral("start")}));
    harness.log.refuseStart = false;
    harness.chime.playChime(1);
    EXPECT_EQ(harness.beeps, 2);
    EXPECT_EQ(harness.log.calls.last(), QStringLiteral("play"));
}

TEST(SynthChime, aNewerChimeCutsInAndTheOutputStopsOnlyAfterItEnds)
{
    ChimeHarness harness;
    harness.chime.playChime(1);
    harness.chime.playChime(2);
    ASSERT_EQ(harness.log.pending.size(), 2);
    // One start serves both plays, because the output is still running when the second chime
    // arrives.
    EXPECT_EQ(harness.log.calls, (QStringList{QStringLiteral("start"), QStringLiteral("play"), QStringLiteral("play")}));
    // The first chime's late end leaves the second playing.
    harness.log.pending.at(0)();
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.log.calls.last(), QStringLiteral("play"));
    harness.log.pending.at(1)();
    // The stop may come in a later turn of the event loop, so the test waits up to a second for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return harness.log.calls.last() == QStringLiteral("stop"); }, 1000));

    // Between chimes the output is stopped; the next chime starts it again and reuses the buffer.
    harness.chime.playChime(1);
    // Entries 0 to 3 are start, play, play and stop, so mid(4) leaves just what the new chime
    // caused.
    EXPECT_EQ(harness.log.calls.mid(4), (QStringList{QStringLiteral("start"), QStringLiteral("play")}));
    EXPECT_EQ(harness.outputsMade, 1);
}

} // namespace
