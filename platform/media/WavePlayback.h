// Playing one PCM wave file on the default sound output, without waiting:
// open, play, ask for the mode until it reads stopped, close. Any thread may
// call; the completion callback runs on the sound layer's own thread.
#pragma once

#include "platform/media/WaveFormat.h"

#include <functional>
#include <memory>

// Modes as the playback reports them.
constexpr DWORD MCI_MODE_NOT_READY = 524;  // nothing open
constexpr DWORD MCI_MODE_STOP = 525;       // open, not playing (never started, finished, stopped or failed)
constexpr DWORD MCI_MODE_PLAY = 526;

class WQMEDIA_API CWavePlayback {
public:
    // Told once per Play: true when the sound played to its end, false when
    // it was stopped or the device failed.
    using DoneCallback = std::function<void(bool playedToEnd)>;

    CWavePlayback();
    ~CWavePlayback();
    CWavePlayback(const CWavePlayback&) = delete;
    CWavePlayback& operator=(const CWavePlayback&) = delete;

    // Reads the file (GBK path) and opens the default output device for it,
    // closing what was open. False, with nothing open, when the file is no
    // playable PCM wave file or there is no output device.
    bool Open(const char* gbkPath);
    // Plays from the start and returns at once; false when nothing is open
    // or the device will not start. A play in progress is stopped first.
    bool Play(DoneCallback onDone = {});
    DWORD GetMode() const;
    // Stops playing; the file stays open.
    void Stop();
    void Close();

    // Never call Stop or Close from inside the completion callback's lock:
    // they wait for the sound thread, which may be inside the callback.

private:
    struct State;
    std::shared_ptr<State> m_state;
};
