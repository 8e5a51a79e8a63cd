/*
 * Plays one PCM file, held whole in memory, through a new sound server stream for each play.
 * Public calls run their work on the media thread with RunOnMediaThread and read its result
 * afterwards. State owns the samples, the stream and any pending drain. The server's event thread
 * feeds bytes in OnWritable until all are written, then triggers and drains the stream. A finished
 * drain or a failed or terminated stream posts FinishLater back to the media thread, which
 * compares the play counter so that a late report from an earlier play is ignored. Finish closes
 * the stream, turns PLAY into STOP and tells the done callback at most once.
 */
#include "platform/media/WavePlayback.h"

#include "platform/media/AudioFormat.h"
#include "platform/media/MediaThread.h"
#include "platform/media/PulseLink.h"
#include "platform/media/WaveFile.h"

#include <algorithm>
#include <atomic>
#include <vector>

using media::pulse::LoopLock;

// Everything here but the mode is touched on the media thread, or on the
// sound server's event thread with its lock held.
struct CWavePlayback::State : media::pulse::StreamOwner, std::enable_shared_from_this<State> {
    WaveFormat format;
    std::vector<BYTE> samples;
    pa_stream* stream = nullptr;
    pa_operation* drain = nullptr;
    std::size_t written = 0;
    unsigned play = 0;  // counts plays, so that a late word of an old one is ignored
    DoneCallback onDone;
    // Atomic because GetMode reads it from any thread while the media thread changes it.
    std::atomic<DWORD> mode{MCI_MODE_NOT_READY};

    // Ends the current play, if any, and tells its callback once.
    void Finish(bool playedToEnd)
    {
        // Closing first removes the stream's callbacks and any drain, so no more writes or drain
        // reports come for the play being ended.
        CloseStream();
        if (mode == MCI_MODE_PLAY)
            mode = MCI_MODE_STOP;
        // Moving the callback out and clearing it before the call means it runs once, and a Finish
        // reached again from inside it finds nothing to call.
        if (DoneCallback done = std::move(onDone)) {
            onDone = nullptr;
            done(playedToEnd);
        }
    }

    void Drop() override
    {
        // Clearing onDone before Finish makes a dropped play end without telling its callback.
        onDone = nullptr;
        Finish(false);
    }

    void CloseStream()
    {
        if (!stream)
            return;
        LoopLock lock;
        if (drain) {
            // The drain is cancelled before the disconnect so that OnDrained cannot later run for
            // a stream that is gone.
            pa_operation_cancel(drain);
            pa_operation_unref(drain);
            drain = nullptr;
        }
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }

    // From the event thread: ends play number n on the media thread, unless
    // another has started since.
    void FinishLater(unsigned n, bool playedToEnd)
    {
        // The task holds only a weak pointer, so it does nothing if the State has been destroyed
        // before the media thread runs it.
        media::PostToMediaThread([weak = weak_from_this(), n, playedToEnd] {
            auto self = weak.lock();
            // Skipped when the stream is already closed or a newer play has started, which raises
            // the counter.
            if (self && self->stream && self->play == n)
                self->Finish(playedToEnd);
        });
    }

    static void OnState(pa_stream* s, void* data)
    {
        auto* self = static_cast<State*>(data);
        const pa_stream_state_t state = pa_stream_get_state(s);
        // A stream that fails or terminates ends the play as not played to its end.
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            self->FinishLater(self->play, false);
        media::pulse::Wake();
    }

    static void OnDrained(pa_stream*, int success, void* data)
    {
        auto* self = static_cast<State*>(data);
        // A drain that reports success means every byte was played.
        self->FinishLater(self->play, success != 0);
    }

    static void OnWritable(pa_stream* s, std::size_t room, void* data)
    {
        auto* self = static_cast<State*>(data);
        // Writes at most the server's room and never past the end; with 10000 samples, 8000
        // written and room 4096, n is 2000. A failed write leaves written as it was, for a later
        // callback to retry.
        const std::size_t n = std::min(room, self->samples.size() - self->written);
        if (n > 0 && pa_stream_write(s, self->samples.data() + self->written, n, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            self->written += n;
        // Once everything is handed over, the play ends when the server has
        // played it all.
        if (self->written == self->samples.size() && !self->drain) {
            // The write callback is removed and the drain checked, so the trigger and drain are
            // requested only once per play.
            pa_stream_set_write_callback(s, nullptr, nullptr);
            // A sound shorter than the server's prebuffer starts now.
            if (pa_operation* trigger = pa_stream_trigger(s, nullptr, nullptr))
                pa_operation_unref(trigger);
            // Kept so that CloseStream can cancel the drain if the play is stopped first.
            self->drain = pa_stream_drain(s, OnDrained, self);
        }
    }

    bool Start()
    {
        if (!media::pulse::Connect())
            return false;
        LoopLock lock;
        const pa_sample_spec spec = media::ToSampleSpec(format);
        stream = pa_stream_new(media::pulse::Context(), "wave", &spec, nullptr);
        if (!stream)
            return false;
        // Raised before the callbacks are set, so each report of this stream carries the new play
        // number.
        ++play;
        written = 0;
        pa_stream_set_state_callback(stream, OnState, this);
        pa_stream_set_write_callback(stream, OnWritable, this);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        // The target buffer holds four pieces of sound; the server picks the other sizes.
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(4 * media::kPieceUsec, &spec));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        // A failure leaves the stream in place; Play then calls Finish, which closes it.
        if (pa_stream_connect_playback(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) != 0 ||
            !media::pulse::WaitUntilReady(stream))
            return false;
        // PLAY is set only once the stream is ready.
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
    // The file is read and checked on the calling thread, before any work goes to the media
    // thread.
    if (!gbkPath || !ReadWaveFile(gbkPath, format, data) || !IsPlayablePcm(format))
        return false;
    auto state = m_state;
    auto opened = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([state, format, data = std::move(data), opened]() mutable {
        if (!media::pulse::Connect() || media::pulse::DefaultDevice(false).empty())
            return;
        state->format = format;
        state->samples = std::move(data);
        state->mode = MCI_MODE_STOP;
        media::pulse::Register(state);
        *opened = true;
    });
    // If the task did not report success, Close runs after it on the media thread and undoes
    // anything it opened late.
    if (!*opened)
        Close();
    return *opened;
}

bool CWavePlayback::Play(DoneCallback onDone)
{
    auto state = m_state;
    auto started = std::make_shared<std::atomic<bool>>(false);
    media::RunOnMediaThread([state, started, onDone = std::move(onDone)]() mutable {
        // NOT_READY means nothing is open, so there is nothing to play.
        if (state->mode == MCI_MODE_NOT_READY)
            return;
        // A play in progress ends here and its callback is told false before the new callback is
        // stored.
        state->Finish(false);
        state->onDone = std::move(onDone);
        *started = state->Start();
        // On a failed start, Finish closes the half-made stream and tells the new callback false.
        if (!*started)
            state->Finish(false);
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
        // Freeing the samples and setting NOT_READY makes later Play calls refuse until the next
        // Open.
        state->samples.clear();
        state->mode = MCI_MODE_NOT_READY;
    });
}
