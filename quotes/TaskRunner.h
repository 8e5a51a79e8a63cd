// The worker of one chart control: calculates the indicator formulas that the
// control marked pending, off the user-interface thread, and posts each
// result's arrival to the control's window.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/UiApi.h"

class CFormula;

class TaskRunner {
public:
    // Starts the worker at once. The runner deletes itself when its worker
    // ends after Shutdown; never delete it directly.
    TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // The window that hears about results; set right after creation.
    void SetOwner(HWND owner);
    // Lock order: a chart control takes this lock only while holding its own
    // lock or none, never the other way round.
    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }
    // Under Lock(): the list the worker walks.
    void AddTask(CFormula* task);
    // Marks the task pending under the lock and wakes a runner.
    void MarkPending(CFormula* task);
    // Wakes one waiting runner of the process (the wake-up event is shared).
    void Wake();
    // Stops the worker; aborts every task and forgets the owner, so nothing
    // more is posted. The caller forgets the runner and its tasks afterwards:
    // the worker destroys the tasks still listed when it ends.
    void Shutdown();

    // The name of the process-wide wake-up event.
    static const char* EventName() { return "Runner"; }

private:
    ~TaskRunner();
    void Run();
    void CollectBatch(std::vector<CFormula*>& batch);
    bool RunBatch(const std::vector<CFormula*>& batch);

    CEvent m_wake;
    std::unique_ptr<CThread> m_thread;
    std::atomic<bool> m_stop{false};
    CCriticalSection m_lock;
    std::vector<CFormula*> m_tasks;
    HWND m_owner = nullptr;
};
