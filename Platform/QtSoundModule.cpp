// The sound module: Qt Multimedia's default audio output, built apart from the program so the
// audio stack is loaded only when something first sounds.
#include "SoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// The program's own category by name: the module links nothing of the program.
Q_LOGGING_CATEGORY(logSound, "com.brenvik.dorvane.app")

// Float samples where the device takes them, else 16-bit integers. A new sink for every sound cuts
// off the one before.
class QtSoundOutput final : public SoundOutput {
public:
    ~QtSoundOutput() override { close(); }

    bool open(int sampleRate) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            format.setSampleFormat(QAudioFormat::Int16);
            if (!device.isFormatSupported(format))
                return false;
        }
        m_device = device;
        m_format = format;
        return true;
    }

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
        m_buffer = new QBuffer(&m_context);
        m_buffer->setData(bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = new QAudioSink(m_device, m_format, &m_context);
        QPointer<QAudioSink> sink = m_sink;
        QObject::connect(m_sink, &QAudioSink::stateChanged, &m_context,
                         [sink, playedBack = std::move(playedBack)](QAudio::State state) {
                             // Idle: every sample was handed to the device and played out.
                             if (sink && state == QAudio::IdleState && sink->error() == QAudio::NoError && playedBack)
                                 playedBack();
                         });
        m_sink->start(m_buffer);
        if (m_sink->error() != QAudio::NoError) {
            qCInfo(logSound, "sound: the output refused to play");
            closeSink();
            return false;
        }
        return true;
    }

    void close() override { closeSink(); }

private:
    void closeSink()
    {
        if (m_sink) {
            m_sink->disconnect(&m_context);
            m_sink->stop();
            m_sink->deleteLater();
            m_sink = nullptr;
        }
        if (m_buffer) {
            m_buffer->deleteLater();
            m_buffer = nullptr;
        }
    }

    // Owns the sink and buffer until they are deleted later, and scopes the connection.
    QObject m_context;
    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSink* m_sink = nullptr;
    QBuffer* m_buffer = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT SoundOutput* dorvaneMakeSoundOutput()
{
    return new QtSoundOutput;
}
