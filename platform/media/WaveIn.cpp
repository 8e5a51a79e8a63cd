#include "platform/media/WaveIn.h"

#include "platform/media/AudioFormat.h"
#include "platform/media/MediaThread.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <atomic>

// Everything here but the flags is touched on the media thread only.
struct CWaveIn::State {
    std::unique_ptr<QAudioSource> source;
    QIODevice* input = nullptr;  // owned by source while recording
    DataCallback onData;
    std::atomic<bool> open{false};
    std::atomic<bool> recording{false};

    void Drain()
    {
        if (!input || !onData)
            return;
        const QByteArray bytes = input->readAll();
        if (!bytes.isEmpty())
            onData(reinterpret_cast<const BYTE*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    }

    void StopRecording()
    {
        if (!source)
            return;
        if (input) {
            Drain();
            QObject::disconnect(input, nullptr, nullptr, nullptr);
        }
        source->stop();
        input = nullptr;
        recording = false;
    }
};

CWaveIn::CWaveIn() : m_state(std::make_shared<State>())
{
}

CWaveIn::~CWaveIn()
{
    Close();
}

bool CWaveIn::Open(const WaveFormat& format, DataCallback onData)
{
    Close();
    if (!IsPlayablePcm(format))
        return false;
    auto state = m_state;
    auto opened = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([state, format, opened, onData = std::move(onData)]() mutable {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        const QAudioFormat qformat = media::ToAudioFormat(format);
        if (device.isNull() || !device.isFormatSupported(qformat))
            return;
        state->source = std::make_unique<QAudioSource>(device, qformat);
        state->onData = std::move(onData);
        state->open = true;
        *opened = true;
    });
    // A call that timed out may still open later; Close undoes it in order.
    if (!*opened)
        Close();
    return *opened;
}

bool CWaveIn::Start()
{
    auto state = m_state;
    auto started = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([state, started] {
        if (!state->source || state->recording)
            return;
        QIODevice* input = state->source->start();
        if (!input || state->source->error() != QAudio::NoError) {
            state->source->stop();
            return;
        }
        state->input = input;
        QObject::connect(input, &QIODevice::readyRead, input, [raw = state.get()] { raw->Drain(); });
        state->recording = true;
        *started = true;
    });
    return *started;
}

void CWaveIn::Reset()
{
    auto state = m_state;
    media::RunOnMediaThread([state] { state->StopRecording(); });
}

void CWaveIn::Close()
{
    auto state = m_state;
    media::RunOnMediaThread([state] {
        state->StopRecording();
        state->source.reset();
        state->onData = nullptr;
        state->open = false;
    });
}

bool CWaveIn::IsOpen() const
{
    return m_state->open;
}

bool CWaveIn::IsRecording() const
{
    return m_state->recording;
}
