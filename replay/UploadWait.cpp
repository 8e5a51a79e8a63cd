#include "replay/UploadWait.h"

#include <chrono>
#include <mutex>

#include "common/Log.h"
#include "include/ITickvault.h"
#include "platform/ui/Messaging.h"

namespace {

// One question to the centre; a call-off is seen within it.
constexpr DWORD kUploadSliceMs = 50;
// A wait called off ends within one slice; this bounds the join all the same.
constexpr DWORD kUploadJoinMs = 5000;

std::atomic<UploadWaitHook> g_hook{nullptr};

void Step(UploadWaitStep step)
{
    if (const UploadWaitHook hook = g_hook.load())
        hook(step);
}

// The answer's lock, taken as any lock; a side that finds it held says so.
std::unique_lock<std::mutex> LockAnswer(std::mutex& lock)
{
    std::unique_lock<std::mutex> guard(lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        Step(UploadWaitStep::LockBusy);
        guard.lock();
    }
    return guard;
}

}  // namespace

void SetUploadWaitHook(UploadWaitHook hook)
{
    g_hook = hook;
}

// What the waiting thread shares with its owner: the call-off, and the
// answer once it came with whoever takes it over from the window.
struct CUploadWait::State {
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::mutex lock;
    bool answered = false;
    bool stored = false;
    Answer handedTo;
};

// True once the store holds the object. The centre answers false before a
// slice is over only when the upload has ended without the store holding the
// object (or was never started); a slice that runs out means it still runs.
bool WaitForStoredUpload(const std::string& name, DWORD timeoutMs, const std::atomic<bool>& cancelled)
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

CUploadWait::~CUploadWait()
{
    Cancel();
}

bool CUploadWait::Start(const std::string& objectName, HWND window, UINT message, DWORD timeoutMs)
{
    Cancel();
    auto state = std::make_shared<State>();
    m_thread = StartThread([objectName, window, message, timeoutMs, state] {
        const bool stored = WaitForStoredUpload(objectName, timeoutMs, *state->cancelled);
        Step(UploadWaitStep::AnswerCame);
        Answer handedTo;
        {
            // One step with the hand-over's look: the answer goes to exactly one side.
            std::unique_lock<std::mutex> guard = LockAnswer(state->lock);
            state->answered = true;
            state->stored = stored;
            handedTo = std::move(state->handedTo);
            Step(UploadWaitStep::AnswerTaken);
        }
        if (handedTo)
            handedTo(stored, *state->cancelled);
        else if (!*state->cancelled)
            ::PostMessage(window, message, stored ? 1 : 0, 0);
        Step(UploadWaitStep::ThreadEnds);
    });
    if (!m_thread)
        return false;
    m_state = std::move(state);
    return true;
}

void CUploadWait::Cancel()
{
    if (m_state)
        *m_state->cancelled = true;
    Finished();
}

void CUploadWait::Finished()
{
    if (m_thread && !m_thread->Join(kUploadJoinMs)) {
        WriteLog("the wait for an upload did not end; it is left to end by itself");
        m_thread->Detach();
    }
    m_thread.reset();
    m_state.reset();
}

std::shared_ptr<std::atomic<bool>> CUploadWait::HandOver(Answer answer)
{
    if (!m_thread || !m_state)
        return nullptr;
    std::shared_ptr<State> state = std::move(m_state);
    bool answered = false;
    {
        std::unique_lock<std::mutex> guard = LockAnswer(state->lock);
        answered = state->answered;
        Step(UploadWaitStep::HandOverLooked);
        if (!answered)
            state->handedTo = answer;
    }
    // The waiting thread ends by itself; whoever took the wait over
    // bounds it.
    m_thread->Detach();
    m_thread.reset();
    if (!answered)
        return state->cancelled;
    // The answer was posted to the window, which goes without reading it.
    std::unique_ptr<CThread> late = StartThread([answer, state] { answer(state->stored, *state->cancelled); });
    if (!late)
        return nullptr;
    late->Detach();
    return state->cancelled;
}
