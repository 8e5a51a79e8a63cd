// Records the default microphone into a wave file for a voice note: PCM,
// 2 channels, 11025 samples a second, 16 bits.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/CString.h"
#include "platform/media/WaveFormat.h"

class CWaveIn;

class WaveRecorder {
public:
    static constexpr WaveFormat kFormat = PcmWaveFormat(2, 11025, 16);

    WaveRecorder();
    ~WaveRecorder();
    WaveRecorder(const WaveRecorder&) = delete;
    WaveRecorder& operator=(const WaveRecorder&) = delete;

    // Starts recording for the file; false with the error text set when the
    // microphone cannot be opened.
    bool Start(const CString& path);
    // Ends recording and, when anything was recorded, writes the file. False
    // when the file could not be written.
    bool Stop();
    // Ends recording and drops what was recorded.
    void Cancel();

    bool IsRecording() const { return m_recording; }
    const CString& GetErrorText() const { return m_errorText; }
    std::size_t RecordedBytes() const;
    // How long the device recorded the last stopped recording, by its own
    // count: the file holds no more than that.
    double DeviceSeconds() const;

private:
    void EndDevice();

    CString m_errorText;
    CString m_path;
    std::unique_ptr<CWaveIn> m_in;
    // Shared with the sound thread's callback, which may outlive a Stop that
    // timed out.
    struct Buffer {
        std::mutex lock;
        std::vector<BYTE> bytes;
    };
    std::shared_ptr<Buffer> m_buffer;
    bool m_recording = false;
};
