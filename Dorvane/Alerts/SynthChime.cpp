#include "Alerts/SynthChime.h"

#include "Log.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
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

// Plays through Qt's default audio output: float samples where the device takes them, else
// 16-bit integers. A new sink for every chime cuts off the one before.
class AudioSinkOutput : public ChimeOutput {
public:
    bool start() override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(SynthChime::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            format.setSampleFormat(QAudioFormat::Int16);
            if (!device.isFormatSupported(format))
                return false;
        }
        m_device = device;
        m_format = format;
        m_running = true;
        return true;
    }

    bool isRunning() const override { return m_running; }

    bool play(const std::vector<float>& samples, std::function<void()> playedBack) override
    {
        closeSink();
        QByteArray bytes;
        if (m_format.sampleFormat() == QAudioFormat::Float) {
            bytes = QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(float)));
        } else {
            bytes.resize(qsizetype(samples.size() * sizeof(qint16)));
            auto* out = reinterpret_cast<qint16*>(bytes.data());
            for (std::size_t i = 0; i < samples.size(); ++i)
                out[i] = qint16(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        }
        m_buffer = new QBuffer(this);
        m_buffer->setData(bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(m_device, m_format, this);
        QPointer<QAudioSink> sink = m_sink;
        connect(m_sink, &QAudioSink::stateChanged, this, [sink, playedBack = std::move(playedBack)](QAudio::State state) {
            // Idle: every sample was handed to the device and played out.
            if (sink && state == QAudio::IdleState && sink->error() == QAudio::NoError && playedBack)
                playedBack();
        });
        m_sink->start(m_buffer);
        if (m_sink->error() != QAudio::NoError) {
            qCInfo(logApp, "chime: the sound output refused to play");
            closeSink();
            return false;
        }
        return true;
    }

    void stop() override
    {
        closeSink();
        m_running = false;
    }

private:
    void closeSink()
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            m_sink->deleteLater();
            m_sink = nullptr;
        }
        if (m_buffer) {
            m_buffer->deleteLater();
            m_buffer = nullptr;
        }
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSink* m_sink = nullptr;
    QBuffer* m_buffer = nullptr;
    bool m_running = false;
};

} // namespace

std::unique_ptr<ChimeOutput> makeAudioSinkOutput()
{
    return std::make_unique<AudioSinkOutput>();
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
}

void SynthChime::stopAfter(qint64 generation)
{
    // A newer chime cut this one off; its own end stops the output.
    if (generation != m_generation || !m_output)
        return;
    m_output->stop();
}
