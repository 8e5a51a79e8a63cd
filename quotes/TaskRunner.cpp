#include "quotes/TaskRunner.h"

#include "platform/ui/Messaging.h"
#include "quotes/ChartMessages.h"
#include "quotes/Formula.h"

namespace {
// A runner also wakes on its own, so a signal taken by another chart's runner
// delays a pending task by one period at most.
constexpr DWORD WAKE_PERIOD_MS = 100;
}

TaskRunner::TaskRunner() : m_wake(FALSE, FALSE, EventName())
{
    // Held until the thread object is stored: the worker may not free the
    // runner before then.
    CScopeLock lock(&m_lock);
    m_thread = StartThread([this] { Run(); });
}

TaskRunner::~TaskRunner() = default;

void TaskRunner::SetOwner(HWND owner)
{
    CScopeLock lock(&m_lock);
    m_owner = owner;
}

void TaskRunner::AddTask(CFormula* task)
{
    CScopeLock lock(&m_lock);
    m_tasks.push_back(task);
}

void TaskRunner::MarkPending(CFormula* task)
{
    {
        CScopeLock lock(&m_lock);
        task->Pending = 1;
    }
    Wake();
}

void TaskRunner::Wake()
{
    m_wake.SetEvent();
}

void TaskRunner::Shutdown()
{
    {
        CScopeLock lock(&m_lock);
        for (CFormula* task : m_tasks)
            task->Abort = 1;
        m_owner = nullptr;
    }
    m_wake.SetEvent();
    // Last: once the worker sees the stop it may delete the runner, so
    // nothing of it is touched after this store.
    m_stop = true;
}

void TaskRunner::CollectBatch(std::vector<CFormula*>& batch)
{
    CScopeLock lock(&m_lock);
    for (std::size_t i = m_tasks.size(); i-- > 0;) {
        CFormula* task = m_tasks[i];
        if (task->Abort) {
            delete task;
            m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (task->Pending) {
            batch.push_back(task);
        }
    }
}

// Returns false when the runner was stopped during the batch.
bool TaskRunner::RunBatch(const std::vector<CFormula*>& batch)
{
    for (CFormula* task : batch) {
        {
            CScopeLock lock(&m_lock);
            task->Pending = 0;
        }
        if (!task->Calc())
            continue;
        if (m_stop)
            return false;
        CScopeLock lock(&m_lock);
        WPARAM what = FORMULA_TASK_AGAIN;
        if (!task->Calculated) {
            task->Calculated = 1;
            what = FORMULA_TASK_FIRST;
        }
        if (m_owner && !task->Abort)
            ::PostMessage(m_owner, UM_FORMULA_TASK, what, reinterpret_cast<LPARAM>(task));
    }
    return true;
}

void TaskRunner::Run()
{
    m_wake.Wait(WAKE_PERIOD_MS);
    while (!m_stop) {
        std::vector<CFormula*> batch;
        CollectBatch(batch);
        if (!RunBatch(batch))
            break;
        Sleep(0);
        m_wake.Wait(WAKE_PERIOD_MS);
    }
    // Shutdown aborted every listed task and the control has forgotten
    // them: they are the runner's alone now and go with it.
    std::vector<CFormula*> left;
    {
        CScopeLock lock(&m_lock);
        left.swap(m_tasks);
    }
    for (CFormula* task : left)
        delete task;
    delete this;
}
