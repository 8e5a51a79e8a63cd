#include "platform/media/WaveIn.h"

#include "platform/media/AudioFormat.h"
#include "platform/media/MediaThread.h"
#include "platform/media/PulseLink.h"

#include <atomic>

using media::pulse::LoopLock;

// Everything here but the flags is touched on the media thread, or on the
// sound server's event thread with its lock held.
struct CWaveIn::State : media::pulse::StreamOwner {
    WaveFormat format;
    pa_stream* stream = nullptr;
    DataCallback onData;
    std::atomic<bool> open{false};
    std::atomic<bool> recording{false};
    std::atomic<std::uint64_t> recordedUsec{0};

    // Hands what the server has recorded to the callback; the lock is held.
    static void OnReadable(pa_stream* s, std::size_t, void* data)
    {
        auto* self = static_cast<State*>(data);
        const void* bytes = nullptr;
        std::size_t n = 0;
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &bytes, &n) == 0 && n > 0) {
            // A hole (no data for a stretch) has nothing to hand over.
            if (bytes && self->onData)
                self->onData(static_cast<const BYTE*>(bytes), n);
            pa_stream_drop(s);
        }
    }

    static void OnState(pa_stream*, void*)
    {
        media::pulse::Wake();
    }

    static void OnDone(pa_stream*, int, void*)
    {
        media::pulse::Wake();
    }

    // Runs an operation of the stream to its end (bounded); the lock is held.
    static void Finish(pa_operation* operation)
    {
        if (!operation)
            return;
        media::pulse::WaitUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
                                3000);
        pa_operation_unref(operation);
    }

    // The server stops recording for the stream and says how much it wrote
    // into it, by its own count; what it had sent is handed over. The lock
    // is held.
    void EndAndCount()
    {
        Finish(pa_stream_cork(stream, 1, OnDone, nullptr));
        Finish(pa_stream_update_timing_info(stream, OnDone, nullptr));
        OnReadable(stream, 0, this);
        pa_usec_t usec = 0;
        if (pa_stream_get_time(stream, &usec) == 0)
            recordedUsec = usec;
    }

    bool StartRecording()
    {
        recordedUsec = 0;
        if (!media::pulse::Connect())
            return false;
        LoopLock lock;
        const pa_sample_spec spec = media::ToSampleSpec(format);
        stream = pa_stream_new(media::pulse::Context(), "voice", &spec, nullptr);
        if (!stream)
            return false;
        pa_stream_set_state_callback(stream, OnState, this);
        pa_stream_set_read_callback(stream, OnReadable, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(media::kPieceUsec, &spec));
        return pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) == 0 &&
               media::pulse::WaitUntilReady(stream);
    }

    // Stops recording; what the server still held is handed over first
    // unless the connection is ending.
    void StopRecording(bool deliverRest = true)
    {
        if (stream) {
            LoopLock lock;
            if (deliverRest && pa_stream_get_state(stream) == PA_STREAM_READY)
                EndAndCount();
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        recording = false;
    }

    void Drop() override
    {
        StopRecording(false);
        onData = nullptr;
        open = false;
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
        if (!media::pulse::Connect() || media::pulse::DefaultDevice(true).empty())
            return;
        state->format = format;
        state->onData = std::move(onData);
        state->open = true;
        media::pulse::Register(state);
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
        if (!state->open || state->recording)
            return;
        if (!state->StartRecording()) {
            state->StopRecording(false);
            return;
        }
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

std::uint64_t CWaveIn::RecordedUsec() const
{
    return m_state->recordedUsec;
}
