#include "replay/UploadWait.h"

#include <chrono>

#include "common/Log.h"
#include "include/ITickvault.h"
#include "platform/ui/Messaging.h"

namespace {

// One question to the centre; a call-off is seen within it.
constexpr DWORD kUploadSliceMs = 50;
// A wait called off ends within one slice; this bounds the join all the same.
constexpr DWORD kUploadJoinMs = 5000;

// True once the store holds the object. The centre answers false before a
// slice is over only when the upload has ended without the store holding the
// object (or was never started); a slice that runs out means it still runs.
bool WaitForStore(const std::string& name, DWORD timeoutMs, const std::atomic<bool>& cancelled)
{
    using Clock = std::chrono::steady_clock;
    const auto slice = std::chrono::milliseconds(kUploadSliceMs);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cancelled) {
        const auto asked = Clock::now();
        if (GetTickvault()->WaitUserFileUpload(name, kUploadSliceMs))
            return true;
        const auto answered = Clock::now();
        if (answered - asked < slice || answered >= deadline)
            return false;
    }
    return false;
}

}  // namespace

CUploadWait::~CUploadWait()
{
    Cancel();
}

bool CUploadWait::Start(const std::string& objectName, HWND window, UINT message, DWORD timeoutMs)
{
    Cancel();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_thread = StartThread([objectName, window, message, timeoutMs, cancelled] {
        const bool stored = WaitForStore(objectName, timeoutMs, *cancelled);
        if (!*cancelled)
            ::PostMessage(window, message, stored ? 1 : 0, 0);
    });
    if (!m_thread)
        return false;
    m_cancelled = std::move(cancelled);
    return true;
}

void CUploadWait::Cancel()
{
    if (m_cancelled)
        *m_cancelled = true;
    Finished();
}

void CUploadWait::Finished()
{
    if (m_thread && !m_thread->Join(kUploadJoinMs)) {
        WriteLog("the wait for an upload did not end; it is left to end by itself");
        m_thread->Detach();
    }
    m_thread.reset();
    m_cancelled.reset();
}
