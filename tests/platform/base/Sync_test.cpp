/*
 * Checks the Windows-style synchronisation shims by their observable rules. Critical sections may
 * be re-entered by the owning thread but not taken by any other, and a scope lock works over both
 * the raw structure and its wrapper class. Events come in auto-reset and manual-reset form, named
 * events are shared while a holder lives, and several events can be waited on at once. Every probe
 * uses a zero or short timeout, so a wrong answer shows up as a failed expectation instead of a
 * hang.
 */
#include "platform/base/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CriticalSectionTest, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);   // the owner may enter again
    std::atomic<int> other{-1};
    // TryEnter has to run on another thread, since the owner would simply re-enter. The thread is
    // joined before the check, so the atomic already holds its answer.
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    EXPECT_EQ(other, FALSE);
    LeaveCriticalSection(&cs);
    std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
    // Two enters need two leaves: after one leave the section is still owned.
    EXPECT_EQ(other, FALSE);     // still held once
    LeaveCriticalSection(&cs);
    std::thread([&] {
        other = TryEnterCriticalSection(&cs);
        // A successful probe leaves again so the section is free when it is deleted.
        if (other)
            LeaveCriticalSection(&cs);
    }).join();
    EXPECT_EQ(other, TRUE);
    DeleteCriticalSection(&cs);
}

TEST(CriticalSectionTest, ScopeLockOnBothKinds)
{
    CCriticalSection section;
    CRITICAL_SECTION cs;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            // Each iteration takes the wrapper, then the raw section, then the wrapper again. With
            // two threads doing 10000 increments each, any lost update leaves the counter short of
            // 20000.
            CScopeLock a(section);
            CScopeLock b(&cs);
            CScopeLock again(section);   // recursive
            ++counter;
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_EQ(counter, 20000);
}

TEST(CEventTest, AutoResetReleasesOneWait)
{
    CEvent e;
    // A default event starts unsignalled and resets itself after one wait.
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
    e.SetEvent();
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);   // taken by the first wait
    // Arguments run manual-reset, then initial state: this event auto-resets but starts signalled.
    CEvent initially(FALSE, TRUE);
    EXPECT_EQ(initially.Wait(0), WAIT_OBJECT_0);
}

TEST(CEventTest, ManualResetStaysSignalled)
{
    CEvent e(TRUE, FALSE);
    e.SetEvent();
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    EXPECT_EQ(e.Wait(0), WAIT_OBJECT_0);
    e.ResetEvent();
    EXPECT_EQ(e.Wait(0), WAIT_TIMEOUT);
}

TEST(CEventTest, WaitTimesOutAndWakesAcrossThreads)
{
    CEvent e;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(e.Wait(30), WAIT_TIMEOUT);
    // The timeout may not return early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        e.SetEvent();
    });
    EXPECT_EQ(e.Wait(5000), WAIT_OBJECT_0);
    setter.join();
}

TEST(CEventTest, NamedEventsAreSharedWhileHeld)
{
    {
        CEvent first(TRUE, FALSE, "wq.test.shared");
        EXPECT_FALSE(first.AlreadyExisted());
        // Opening an existing name ignores the new arguments, so this is still the manual-reset,
        // unsignalled event.
        CEvent second(FALSE, TRUE, "wq.test.shared");   // the first creator's settings hold
        EXPECT_TRUE(second.AlreadyExisted());
        EXPECT_EQ(second.Wait(0), WAIT_TIMEOUT);
        first.SetEvent();
        EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);
        EXPECT_EQ(second.Wait(0), WAIT_OBJECT_0);   // manual reset
        CEvent unrelated(TRUE, FALSE, "wq.test.other");
        EXPECT_EQ(unrelated.Wait(0), WAIT_TIMEOUT);
    }
    CEvent fresh(FALSE, FALSE, "wq.test.shared");   // all holders gone: a new event
    EXPECT_FALSE(fresh.AlreadyExisted());
    EXPECT_EQ(fresh.Wait(0), WAIT_TIMEOUT);
}

TEST(CEventTest, WaitForMultiple)
{
    CEvent a, b, c(TRUE, FALSE);
    EXPECT_EQ(WaitForMultiple({&a, &b}, false, 10), WAIT_TIMEOUT);
    b.SetEvent();
    c.SetEvent();
    EXPECT_EQ(WaitForMultiple({&a, &b, &c}, false, 0), WAIT_OBJECT_0 + 1);   // lowest signalled index
    EXPECT_EQ(WaitForMultiple({&a, &b, &c}, false, 0), WAIT_OBJECT_0 + 2);   // b was taken
    EXPECT_EQ(WaitForMultiple({&a, &c}, true, 10), WAIT_TIMEOUT);
    EXPECT_EQ(c.Wait(0), WAIT_OBJECT_0);   // a failed wait-all takes nothing
    a.SetEvent();
    // Once both are set, the wait-all succeeds and reports index 0. It consumes auto-reset a,
    // while manual-reset c stays set.
    EXPECT_EQ(WaitForMultiple({&a, &c}, true, 0), WAIT_OBJECT_0);
    EXPECT_EQ(a.Wait(0), WAIT_TIMEOUT);
    // An empty list is an error, not an immediate success.
    EXPECT_EQ(WaitForMultiple({}, false, 0), WAIT_FAILED);

    std::vector<CEvent*> list{&a, &b};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        a.SetEvent();
    });
    EXPECT_EQ(WaitForMultiple(list, false, 5000), WAIT_OBJECT_0);
    setter.join();
}

}  // namespace
