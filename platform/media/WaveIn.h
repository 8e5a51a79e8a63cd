// Recording from the default sound input into PCM bytes. The recorded bytes
// reach the data callback on the sound layer's own thread, in pieces of any
// size, in order; the callback should only store them. Reset and Close wait
// for the sound thread, which may be inside the callback: never call them
// while holding a lock that the callback takes.
#pragma once

#include "platform/media/WaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class WQMEDIA_API CWaveIn {
public:
    using DataCallback = std::function<void(const BYTE* data, std::size_t length)>;

    CWaveIn();
    ~CWaveIn();
    CWaveIn(const CWaveIn&) = delete;
    CWaveIn& operator=(const CWaveIn&) = delete;

    // Opens the default input device in the format; recording begins with
    // Start. False, with nothing open, when there is no input device, the
    // format is no playable PCM, or the device refuses it.
    bool Open(const WaveFormat& format, DataCallback onData);
    // False when the device is not open or will not start.
    bool Start();
    // Stops recording; the bytes the device still held are delivered to the
    // callback before it returns. The device stays open.
    void Reset();
    // Resets and closes; the callback is not called afterwards.
    void Close();
    bool IsOpen() const;
    bool IsRecording() const;
    // How long the last recording lasted by the device's own count, once
    // Reset or Close ended it: what the sound server recorded for it, which
    // is at least what reached the callback. 0 before that, or when the
    // server did not say.
    std::uint64_t RecordedUsec() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
