/*
 * Synthesises one to three two-tone chimes as float samples and plays them, with a beep when no
 * output takes them. playChime checks the setting, fetches the cached buffer, starts the output if
 * it is not running and hands over the samples. When the output reports that they were heard,
 * stopAfter runs on this object's thread and closes the output, unless a newer chime has raised
 * the generation since.
 */
#include "Alerts/SynthChime.h"

#include "Log.h"
#include "SoundOutput.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double chimeSpacing = 0.45;
constexpr double secondToneOffset = 0.11;
constexpr double toneSeconds = 0.65;
constexpr double firstOmega = 5529.203070318036;  // 880 Hz
constexpr double secondOmega = 8284.379827516284; // 1318.5 Hz

double envelope(double t)
{
    // A rise to 0.1 in 20 ms, then a fall to a hundredth of that over 0.58 s.
    if (t < 0.02)
        return t * 0.1 / 0.02;
    return 0.1 * std::pow(0.01, (t - 0.02) / 0.58);
}

// Mixes one tone into the buffer by adding, since chimes start 0.45 s apart while a tone lasts
// 0.65 s, so neighbours overlap. Samples past the buffer's end are dropped: tone starts and the
// buffer length are cut to whole frames separately and may differ by one.
void addTone(std::vector<float>& samples, int start, double omega)
{
    const std::size_t length = samples.size();
    for (int i = 0; i < SynthChime::toneSamples; ++i) {
        const std::size_t index = std::size_t(start) + std::size_t(i);
        if (index >= length)
            break;
        const double t = double(i) / SynthChime::sampleRate;
        samples[index] += float(std::sin(omega * t) * envelope(t));
    }
}

// Plays through the sound module, loaded on the first chime that sounds.
class SoundModuleOutput : public ChimeOutput {
public:
    bool start() override
    {
        // The module is kept across stop(), which only closes it; if none could be made, the next
        // start tries again.
        if (!m_sound)
            m_sound = makeSoundOutput();
        m_running = m_sound && m_sound->open(SynthChime::sampleRate);
        return m_running;
    }

    bool isRunning() const override { return m_running; }

    bool play(const std::vector<float>& samples, std::function<void()> playedBack) override
    {
        return m_sound && m_sound->play(samples, std::move(playedBack));
    }

    void stop() override
    {
        if (m_sound)
            m_sound->close();
        m_running = false;
    }

private:
    std::unique_ptr<SoundOutput> m_sound;
    bool m_running = false;
};

} // namespace

std::unique_ptr<ChimeOutput> makeAudioSinkOutput()
{
    return std::make_unique<SoundModuleOutput>();
}

SynthChime::SynthChime(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

SynthChime::~SynthChime() = default;

int SynthChime::clampCount(int count)
{
    return std::clamp(count, 1, 3);
}

int SynthChime::frameCount(int chimes)
{
    // The last chime starts after chimes - 1 spacings and ends with its second tone: three chimes
    // take 0.9 + 0.11 + 0.65 = 1.66 s, about 73,206 frames.
    return int(((chimes - 1) * chimeSpacing + secondToneOffset + toneSeconds) * sampleRate);
}

std::vector<float> SynthChime::render(int chimes)
{
    std::vector<float> samples(std::size_t(frameCount(chimes)), 0.0f);
    for (int k = 0; k < chimes; ++k) {
        const double s = k * chimeSpacing;
        addTone(samples, int((s + 0) * sampleRate), firstOmega);
        addTone(samples, int((s + secondToneOffset) * sampleRate), secondOmega);
    }
    return samples;
}

const std::vector<float>& SynthChime::chimeBuffer(int chimes)
{
    // Counts 1 to 3 use slots 0 to 2. A filled slot is not written again, so the returned
    // reference lasts as long as this object.
    std::optional<std::vector<float>>& cached = m_buffers.at(std::size_t(clampCount(chimes) - 1));
    if (!cached)
        cached = render(clampCount(chimes));
    return *cached;
}

void SynthChime::playChime(int count)
{
    if (m_services.enabled && !m_services.enabled())
        return;
    const std::vector<float>& samples = chimeBuffer(clampCount(count));

    const auto refuse = [this] {
        m_sounded = false;
        static bool said = false;
        if (!std::exchange(said, true))
            qCInfo(logApp, "chime: no sound output takes the chime; the system beep stands in");
        if (m_services.beep)
            m_services.beep();
    };
    if (!m_ready) {
        if (!m_output && m_services.makeOutput)
            m_output = m_services.makeOutput();
        if (!m_output || !m_output->start()) {
            refuse();
            return;
        }
        m_ready = true;
    }
    if (!m_output->isRunning() && !m_output->start()) {
        refuse();
        return;
    }

    // Raised before playing: when chime 2 cuts off chime 1, a late report carrying 1 no longer
    // matches and cannot stop chime 2.
    const qint64 generation = ++m_generation;
    const QPointer<SynthChime> self(this);
    const bool playing = m_output->play(samples, [self, generation] {
        // The output may report from its own thread; the stop runs on this object's.
        if (self)
            QMetaObject::invokeMethod(self, [self, generation] { if (self) self->stopAfter(generation); },
                                      Qt::QueuedConnection);
    });
    if (!playing)
        refuse();
    else
        m_sounded = true;
}

void SynthChime::stopAfter(qint64 generation)
{
    // A newer chime cut this one off; its own end stops the output.
    if (generation != m_generation || !m_output)
        return;
    m_output->stop();
}
