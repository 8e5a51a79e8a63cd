/*
 * Captures the microphone through a device callback that appends bytes to a buffer, then writes
 * them out as a wave file. Start cancels any earlier recording before opening the device; Stop
 * ends the device first so that its last bytes reach the buffer, then writes; Cancel ends it and
 * drops the bytes.
 */
#include "replay/WaveRecorder.h"

#include "platform/media/WaveFile.h"
#include "platform/media/WaveIn.h"

WaveRecorder::WaveRecorder() : m_in(std::make_unique<CWaveIn>()), m_buffer(std::make_shared<Buffer>()) {}

WaveRecorder::~WaveRecorder()
{
    Cancel();
}

bool WaveRecorder::Start(const CString& path)
{
    m_path = path;
    m_errorText.Empty();
    // Cancel empties the buffer, so the new file holds only this recording's bytes.
    Cancel();
    // The callback holds its own shared_ptr copy rather than this, keeping the buffer alive for as
    // long as the callback needs it.
    std::shared_ptr<Buffer> buffer = m_buffer;
    const bool opened = m_in->Open(kFormat, [buffer](const BYTE* data, std::size_t length) {
        std::lock_guard<std::mutex> guard(buffer->lock);
        buffer->bytes.insert(buffer->bytes.end(), data, data + length);
    });
    // A failed open leaves m_recording false, so a later Stop writes nothing and returns true.
    if (!opened || !m_in->Start()) {
        m_in->Close();
        m_errorText = "打开麦克风失败";
        return false;
    }
    m_recording = true;
    return true;
}

void WaveRecorder::EndDevice()
{
    // Reset hands over what the device still held before Close.
    m_in->Reset();
    m_in->Close();
    m_recording = false;
}

bool WaveRecorder::Stop()
{
    bool written = true;
    if (m_recording) {
        EndDevice();
        std::lock_guard<std::mutex> guard(m_buffer->lock);
        // An empty recording writes no file, yet Stop still reports success.
        if (!m_buffer->bytes.empty())
            written = WriteWaveFile(m_path, kFormat, m_buffer->bytes.data(), m_buffer->bytes.size());
    }
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    m_buffer->bytes.clear();
    // Unlike Cancel, Stop also gives the buffer's memory back.
    m_buffer->bytes.shrink_to_fit();
    return written;
}

void WaveRecorder::Cancel()
{
    if (m_recording)
        EndDevice();
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    m_buffer->bytes.clear();
}

std::size_t WaveRecorder::RecordedBytes() const
{
    std::lock_guard<std::mutex> guard(m_buffer->lock);
    return m_buffer->bytes.size();
}

double WaveRecorder::DeviceSeconds() const
{
    return static_cast<double>(m_in->RecordedUsec()) / 1e6;
}
