// The task runner: results posted once per calculation (first 1006, then
// 1007), nothing for a failed, aborted or shut-down calculation, wake-ups on
// its own every 100 ms, and calculations that run outside its lock.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/base/Sync.h"
#include "quotes/ChartMessages.h"
#include "quotes/Formula.h"
#include "quotes/TaskRunner.h"
#include "tests/quotes/ChartCtrlFixture.h"

namespace {

std::atomic<int> g_destroyed{0};

// A task whose calculation the test can hold until it says go.
class ScriptedTask : public CFormula {
public:
    ~ScriptedTask() override { ++g_destroyed; }
    bool Calc() override
    {
        ++calls;
        if (hold) {
            std::unique_lock<std::mutex> lock(mutex);
            inside = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        return result;
    }
    void WaitInside()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(2), [this] { return inside; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::atomic<int> calls{0};
    bool result = true;
    bool hold = false;
    bool inside = false;
    bool released = false;
    std::mutex mutex;
    std::condition_variable changed;
};

class TaskRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateTop(100, 100));
        runner = new TaskRunner;
        runner->SetOwner(host.GetSafeHwnd());
    }
    void TearDown() override
    {
        if (runner)
            runner->Shutdown();
        uitest::Pump(250);  // the worker ends and frees the runner
        host.DestroyWindow();
    }
    std::vector<ChartHost::Message> TaskMessages() const
    {
        std::vector<ChartHost::Message> out;
        for (const auto& m : host.messages)
            if (m.Id == UM_FORMULA_TASK)
                out.push_back(m);
        return out;
    }

    ChartHost host;
    TaskRunner* runner = nullptr;
};

TEST_F(TaskRunnerTest, FirstResultPosts1006AndLaterOnes1007)
{
    auto* task = new ScriptedTask;
    runner->AddTask(task);
    runner->MarkPending(task);
    ASSERT_TRUE(uitest::PumpUntil([&] { return TaskMessages().size() == 1; }));
    runner->MarkPending(task);
    ASSERT_TRUE(uitest::PumpUntil([&] { return TaskMessages().size() == 2; }));
    const auto messages = TaskMessages();
    EXPECT_EQ(messages[0].W, FORMULA_TASK_FIRST);
    EXPECT_EQ(messages[1].W, FORMULA_TASK_AGAIN);
    EXPECT_EQ(messages[0].L, reinterpret_cast<LPARAM>(task));
    EXPECT_EQ(task->Calculated, 1);
    EXPECT_EQ(task->Pending, 0);
}

TEST_F(TaskRunnerTest, PendingTaskRunsWithoutASignalWithinTheWakePeriod)
{
    auto* task = new ScriptedTask;
    runner->AddTask(task);
    runner->Lock();
    task->Pending = 1;  // marked but never signalled
    runner->Unlock();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !TaskMessages().empty(); }));
}

TEST_F(TaskRunnerTest, OneSignalOfTheSharedEventWakesARunner)
{
    auto* task = new ScriptedTask;
    runner->AddTask(task);
    runner->Lock();
    task->Pending = 1;
    runner->Unlock();
    CEvent shared(FALSE, FALSE, TaskRunner::EventName());
    EXPECT_TRUE(shared.AlreadyExisted());
    shared.SetEvent();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !TaskMessages().empty(); }));
}

TEST_F(TaskRunnerTest, FailedCalculationPostsNothingAndStaysUncalculated)
{
    auto* task = new ScriptedTask;
    task->result = false;
    runner->AddTask(task);
    runner->MarkPending(task);
    ASSERT_TRUE(uitest::PumpUntil([&] { return task->calls > 0; }));
    uitest::Pump(150);
    EXPECT_TRUE(TaskMessages().empty());
    EXPECT_EQ(task->Calculated, 0);
}

TEST_F(TaskRunnerTest, TaskAbortedDuringItsCalculationIsNotReportedAndIsDestroyed)
{
    auto* task = new ScriptedTask;
    task->hold = true;
    runner->AddTask(task);
    const int destroyedBefore = g_destroyed;
    runner->MarkPending(task);
    task->WaitInside();
    // The calculation runs outside the runner's lock: the lock is free now.
    runner->Lock();
    task->Abort = 1;
    runner->Unlock();
    task->Release();
    ASSERT_TRUE(uitest::PumpUntil([&] { return g_destroyed == destroyedBefore + 1; }));
    EXPECT_TRUE(TaskMessages().empty());
}

TEST_F(TaskRunnerTest, NothingIsPostedAfterShutdown)
{
    auto* task = new ScriptedTask;
    task->hold = true;
    runner->AddTask(task);
    runner->MarkPending(task);
    task->WaitInside();
    runner->Shutdown();
    runner = nullptr;
    task->Release();
    uitest::Pump(300);
    EXPECT_TRUE(TaskMessages().empty());
}

// A stopped runner destroys every task still listed, calculated or not: the
// control that queued them has forgotten them.
TEST_F(TaskRunnerTest, TasksStillListedAreDestroyedWhenTheRunnerStops)
{
    const int destroyedBefore = g_destroyed;
    auto* calculated = new ScriptedTask;
    runner->AddTask(calculated);
    runner->MarkPending(calculated);
    ASSERT_TRUE(uitest::PumpUntil([&] { return TaskMessages().size() == 1; }));
    runner->AddTask(new ScriptedTask);
    runner->AddTask(new ScriptedTask);
    runner->Shutdown();
    runner = nullptr;
    EXPECT_TRUE(uitest::PumpUntil([&] { return g_destroyed == destroyedBefore + 3; }));
}

// The chart control's order: its own lock, then the runner's. A thread that
// holds both while the worker calculates must not stall the worker's report.
TEST_F(TaskRunnerTest, ControlLockThenRunnerLockDoesNotBlockTheWorker)
{
    CCriticalSection controlLock;
    auto* task = new ScriptedTask;
    runner->AddTask(task);
    std::thread ui([&] {
        for (int i = 0; i < 200; ++i) {
            CScopeLock outer(&controlLock);
            runner->MarkPending(task);
        }
    });
    ui.join();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !TaskMessages().empty(); }));
    // Marks that come while a calculation is pending fold into it: never more
    // calculations than marks (how many fold depends on the scheduler).
    uitest::Pump(250);
    EXPECT_LE(task->calls.load(), 200);
}

}  // namespace
