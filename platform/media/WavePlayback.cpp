#include "platform/media/WavePlayback.h"

#include "platform/media/AudioFormat.h"
#include "platform/media/MediaThread.h"
#include "platform/media/WaveFile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

// Everything here but the mode is touched on the media thread only.
struct CWavePlayback::State {
    WaveFormat format;
    QByteArray samples;
    QAudioDevice device;
    // Deleted later, never at once: a play ends from inside the sink's own
    // signals. The buffer is the sink's child.
    QAudioSink* sink = nullptr;
    QBuffer* buffer = nullptr;
    QElapsedTimer clock;  // since the current play started
    DoneCallback onDone;
    std::atomic<DWORD> mode{MCI_MODE_NOT_READY};

    // Ends the current play, if any, and tells its callback once.
    void Finish(bool playedToEnd)
    {
        if (sink) {
            QObject::disconnect(sink, nullptr, nullptr, nullptr);
            sink->stop();
            sink->deleteLater();
            sink = nullptr;
            buffer = nullptr;
        }
        if (mode == MCI_MODE_PLAY)
            mode = MCI_MODE_STOP;
        if (DoneCallback done = std::move(onDone)) {
            onDone = nullptr;
            done(playedToEnd);
        }
    }

    void OnSinkState(const std::weak_ptr<State>& self, QAudio::State state)
    {
        if (state == QAudio::IdleState && buffer && buffer->atEnd()) {
            // Everything is handed to the device, which may still hold most
            // of the sound: the play counts as done when its length has
            // passed since it started.
            const qint64 lengthMs = 1000LL * samples.size() / format.avgBytesPerSec;
            const int tailMs = static_cast<int>(std::max<qint64>(0, lengthMs - clock.elapsed()) + 50);
            QObject::disconnect(sink, &QAudioSink::stateChanged, nullptr, nullptr);
            QTimer::singleShot(tailMs, sink, [self, played = sink] {
                // The play may have been stopped, or the player gone, since.
                auto state = self.lock();
                if (state && state->sink == played)
                    state->Finish(true);
            });
        } else if (state == QAudio::StoppedState && sink && sink->error() != QAudio::NoError) {
            Finish(false);
        }
    }

    bool Start(const std::weak_ptr<State>& self)
    {
        sink = new QAudioSink(device, media::ToAudioFormat(format));
        buffer = new QBuffer(&samples, sink);
        buffer->open(QIODevice::ReadOnly);
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [this, self](QAudio::State s) { OnSinkState(self, s); });
        clock.start();
        sink->start(buffer);
        if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
            Finish(false);
            return false;
        }
        mode = MCI_MODE_PLAY;
        return true;
    }
};

CWavePlayback::CWavePlayback() : m_state(std::make_shared<State>())
{
}

CWavePlayback::~CWavePlayback()
{
    Close();
}

bool CWavePlayback::Open(const char* gbkPath)
{
    Close();
    WaveFormat format;
    std::vector<BYTE> data;
    if (!gbkPath || !ReadWaveFile(gbkPath, format, data) || !IsPlayablePcm(format))
        return false;
    auto state = m_state;
    auto opened = std::make_shared<std::atomic<bool>>(false);
    QByteArray samples(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    media::RunOnMediaThread([state, format, samples, opened] {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull() || !device.isFormatSupported(media::ToAudioFormat(format)))
            return;
        state->device = device;
        state->format = format;
        state->samples = samples;
        state->mode = MCI_MODE_STOP;
        *opened = true;
    });
    if (!*opened)
        Close();
    return *opened;
}

bool CWavePlayback::Play(DoneCallback onDone)
{
    auto state = m_state;
    auto started = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([state, started, onDone = std::move(onDone)]() mutable {
        if (state->mode == MCI_MODE_NOT_READY)
            return;
        state->Finish(false);
        state->onDone = std::move(onDone);
        *started = state->Start(state);
    });
    return *started;
}

DWORD CWavePlayback::GetMode() const
{
    return m_state->mode;
}

void CWavePlayback::Stop()
{
    auto state = m_state;
    media::RunOnMediaThread([state] { state->Finish(false); });
}

void CWavePlayback::Close()
{
    auto state = m_state;
    media::RunOnMediaThread([state] {
        state->Finish(false);
        state->samples.clear();
        state->device = QAudioDevice();
        state->mode = MCI_MODE_NOT_READY;
    });
}
