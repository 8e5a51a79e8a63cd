/*
 * Drives the thread wrapper through its life: starting, timed joins, the id a thread reports, one
 * start per object, destroying or detaching a thread still at work, and the millisecond Sleep.
 * Lambdas that outlive their CThread capture shared_ptr events, so those events stay alive after
 * the test's scope ends.
 */
#include "platform/base/Thread.h"

#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(ThreadTest, RunsJoinsAndReportsItsId)
{
    std::atomic<DWORD> seenId{0};
    CEvent release;
    auto thread = StartThread([&] {
        seenId = GetCurrentThreadId();
        release.Wait(5000);
    });
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->IsRunning());
    // A 10 ms join times out while the body is still waiting on release.
    EXPECT_FALSE(thread->Join(10));   // still waiting
    release.SetEvent();
    EXPECT_TRUE(thread->Join(5000));
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_NE(seenId.load(), 0u);
    EXPECT_NE(seenId.load(), GetCurrentThreadId());
    EXPECT_EQ(thread->GetThreadId(), seenId.load());
    EXPECT_FALSE(thread->Start([] {}));   // one start per object
}

TEST(ThreadTest, DestroyingARunningThreadDoesNotBlock)
{
    auto release = std::make_shared<CEvent>(TRUE, FALSE);
    auto finished = std::make_shared<CEvent>(TRUE, FALSE);
    {
        CThread thread;
        // Leaving this scope destroys the CThread while its body still waits. The test can only
        // reach the SetEvent below if destruction does not wait for the thread.
        ASSERT_TRUE(thread.Start([release, finished] {
            release->Wait(5000);
            finished->SetEvent();
        }));
    }
    release->SetEvent();
    EXPECT_EQ(finished->Wait(5000), WAIT_OBJECT_0);
}

TEST(ThreadTest, JoinWithoutThreadAndDetach)
{
    CThread idle;
    EXPECT_TRUE(idle.Join(0));
    EXPECT_FALSE(idle.IsRunning());
    auto done = std::make_shared<CEvent>(TRUE, FALSE);
    CThread worker;
    ASSERT_TRUE(worker.Start([done] { done->SetEvent(); }));
    worker.Detach();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(done->Wait(5000), WAIT_OBJECT_0);
}

TEST(ThreadTest, SleepWaitsAtLeastTheTime)
{
    auto start = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
