// Waits off the interface thread for the store to confirm an attachment's
// upload and posts the answer to a window. The centre is asked in short
// slices, so that the wait can be called off at any time (the program ends)
// and its thread joined at once: no thread of it asks the centre later. A
// window that goes before the answer came hands the wait over instead: the
// answer then goes to a function of its choosing.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Thread.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiApi.h"

// The points where the waiting thread and a hand-over meet, in the order of
// the code: the store's answer came (before it is taken under the lock); the
// thread took what it does with it (under the lock); a hand-over looked
// whether it came (under the lock); either side found the other holding the
// lock; the thread ends.
enum class UploadWaitStep { AnswerCame, AnswerTaken, HandOverLooked, LockBusy, ThreadEnds };
// A test seam: the hook is called at each step, on the thread that reaches
// it, so that a test can hold either side there; null (the default) calls
// nothing.
using UploadWaitHook = void (*)(UploadWaitStep step);
void SetUploadWaitHook(UploadWaitHook hook);

// Asks the centre in slices, at most timeoutMs, whether the store holds
// objectName; false once cancelled is set.
bool WaitForStoredUpload(const std::string& objectName, DWORD timeoutMs, const std::atomic<bool>& cancelled);

class CUploadWait {
public:
    // The store's answer (true when it holds the object) and the flag that
    // calls off what follows it.
    using Answer = std::function<void(bool stored, const std::atomic<bool>& cancelled)>;

    CUploadWait() = default;
    CUploadWait(const CUploadWait&) = delete;
    CUploadWait& operator=(const CUploadWait&) = delete;
    ~CUploadWait();

    // Waits at most timeoutMs for objectName; message then goes to window
    // with word parameter 1 when the store holds the object, else 0. False
    // when no thread could start (nothing will be posted).
    bool Start(const std::string& objectName, HWND window, UINT message, DWORD timeoutMs);
    // Calls off the wait under way (its answer is not posted) and joins its thread.
    void Cancel();
    // Joins the thread once its answer has come.
    void Finished();
    // Hands the wait under way over: its answer goes to answer, on the
    // waiting thread (on a thread of its own when it came already and the
    // window has not read it), never to the window; the wait goes on
    // without this object. Returns the flag that calls it off, or null when
    // no wait is under way or no thread could start (answer never runs).
    std::shared_ptr<std::atomic<bool>> HandOver(Answer answer);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<CThread> m_thread;
};
