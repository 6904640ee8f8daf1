#pragma once

#include "Alerts/Chime.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where the chime's samples are played: the sound card, or a recorder in tests. Main thread only.
class ChimeOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Opens the output; false when there is no device or it refuses the format.
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;
    // Plays mono samples at 44,100 Hz at once, cutting off whatever plays; `playedBack` is called
    // once they have been heard (never for samples cut off). False when playing could not begin.
    virtual bool play(const std::vector<float>& samples, std::function<void()> playedBack) = 0;
    // Stops playing and closes the output.
    virtual void stop() = 0;
};

// The default sound output, through the sound module (loaded on the first chime that sounds).
std::unique_ptr<ChimeOutput> makeAudioSinkOutput();

// One, two or three two-tone chimes, synthesised on first use and kept. The output is made on
// the first chime that sounds and runs only while a chime plays.
class SynthChime : public QObject, public Chime {
    Q_OBJECT
public:
    static constexpr int sampleRate = 44100;
    static constexpr int toneSamples = 28665;

    struct Services {
        // The "chime" setting.
        std::function<bool()> enabled;
        std::function<std::unique_ptr<ChimeOutput>()> makeOutput;
        // Sounds where the output cannot start.
        std::function<void()> beep;
    };

    explicit SynthChime(Services services, QObject* parent = nullptr);
    ~SynthChime() override;

    void playChime(int count) override;
    // Whether the last chime asked for reached a sound output (false: the beep stood in).
    bool sounded() const { return m_sounded; }

    // 0 or fewer plays one chime, more than three plays three.
    static int clampCount(int count);
    // The buffer length of `chimes` chimes (1 to 3), in frames.
    static int frameCount(int chimes);
    // The samples of `chimes` chimes (1 to 3): both tones of each, added together.
    static std::vector<float> render(int chimes);

    // The cached samples of 1 to 3 chimes, rendered on first use.
    const std::vector<float>& chimeBuffer(int chimes);
    bool hasBuffer(int chimes) const { return m_buffers.at(std::size_t(chimes - 1)).has_value(); }
    ChimeOutput* output() const { return m_output.get(); }
    qint64 generation() const { return m_generation; }

private:
    void stopAfter(qint64 generation);

    Services m_services;
    std::unique_ptr<ChimeOutput> m_output;
    std::array<std::optional<std::vector<float>>, 3> m_buffers;
    bool m_ready = false;
    bool m_sounded = true;
    qint64 m_generation = 0;
};
