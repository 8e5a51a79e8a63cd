// Waits off the interface thread for the store to confirm an attachment's
// upload and posts the answer to a window. The centre is asked in short
// slices, so that the wait can be called off at any time (the editor goes,
// the program ends) and its thread joined at once: no thread of it asks the
// centre later.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/base/Thread.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiApi.h"

class CUploadWait {
public:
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

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::unique_ptr<CThread> m_thread;
};
