/*
 * Checks the program's message queue: posts from eight worker threads keep each thread's order,
 * one pump handles what handlers post in turn, posts to a destroyed window are dropped, a send
 * from a worker thread runs on the interface thread and returns its result, and a message filter
 * swallows what it matches before the window sees it. Recorder logs each UM_SEQ as a (thread,
 * sequence) pair taken from its parameters and answers UM_ECHO. Each test makes its window through
 * MakeWindow and drives delivery with the support pump.
 */
#include "platform/ui/Messaging.h"
#include "platform/ui/Wnd.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr UINT UM_SEQ = WM_USER + 1;
constexpr UINT UM_ECHO = WM_USER + 2;

class Recorder : public CWnd {
public:
    std::vector<std::pair<int, int>> received;   // (thread, sequence)
    // Points at a count that lives outside the window, so it can still be read after the window is
    // deleted; null means nothing is counted.
    int* counter = nullptr;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg == UM_SEQ) {
            received.emplace_back(static_cast<int>(wp), static_cast<int>(lp));
            if (counter)
                ++*counter;
            return 0;
        }
        // Answers twice the first parameter: a send with 21 returns 42.
        if (msg == UM_ECHO)
            return static_cast<LRESULT>(wp) * 2;
        return CWnd::WindowProc(msg, wp, lp);
    }
};

bool MakeWindow(CWnd& w)
{
    return w.CreateEx(0, nullptr, "test", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0);
}

} // namespace

TEST(Messaging, PostsFromEightThreadsArriveInOrderPerThread)
{
    Recorder wnd;
    ASSERT_TRUE(MakeWindow(wnd));
    constexpr int threads = 8, perThread = 400;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                if (!PostMessage(wnd.m_hWnd, UM_SEQ, static_cast<WPARAM>(t), i))
                    ++failures;
        });
    }
    for (auto& w : workers)
        w.join();
    // The joins only mean every post was queued; this waits until all 3200 (8 × 400) have been
    // handled.
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.received.size() == threads * perThread; }));
    EXPECT_EQ(failures.load(), 0);
    // next[t] is the sequence expected next from thread t, so a gap or swap within one thread
    // fails while threads may interleave freely.
    std::vector<int> next(threads, 0);
    for (auto [t, seq] : wnd.received) {
        ASSERT_EQ(seq, next[t]) << "thread " << t;
        ++next[t];
    }
}

// One pump handles what is pending and what that posts in turn (a paint
// that asks for another), however long each handler takes on a busy
// machine: a handler here takes longer than a quick pump's whole budget.
TEST(Messaging, APumpHandlesWhatTheHandlersPostInTurnHoweverSlowTheyAre)
{
    class Chain : public CWnd {
    public:
        int handled = 0;
        LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
        {
            if (msg != UM_SEQ)
                return CWnd::WindowProc(msg, wp, lp);
            ++handled;
            // A slow handler, as on a busy machine: the seam, not a wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            // The first message posts three more in turn, so handled reaches 4 only if a single
            // Pump goes on with what the handlers posted.
            if (handled < 4)
                PostMessage(UM_SEQ, 0, handled);
            return 0;
        }
    } wnd;
    ASSERT_TRUE(MakeWindow(wnd));
    ASSERT_TRUE(PostMessage(wnd.m_hWnd, UM_SEQ, 0, 0));
    uitest::Pump();
    EXPECT_EQ(wnd.handled, 4);
}

TEST(Messaging, PostToDestroyedWindowIsDropped)
{
    int delivered = 0;
    auto* wnd = new Recorder;
    wnd->counter = &delivered;
    ASSERT_TRUE(MakeWindow(*wnd));
    HWND handle = wnd->m_hWnd;
    // Queued while alive, delivered after the window is gone: dropped.
    EXPECT_TRUE(PostMessage(handle, UM_SEQ, 0, 0));
    wnd->DestroyWindow();
    delete wnd;
    EXPECT_FALSE(IsWindow(handle));
    // Once the window is destroyed, posting to its handle fails at once instead of queueing.
    EXPECT_FALSE(PostMessage(handle, UM_SEQ, 0, 0));
    uitest::Pump(20);
    EXPECT_EQ(delivered, 0);
    // A new window never reuses the old handle.
    Recorder other;
    ASSERT_TRUE(MakeWindow(other));
    EXPECT_NE(other.m_hWnd, handle);
}

TEST(Messaging, SendFromWorkerThreadRunsOnUiThread)
{
    Recorder wnd;
    ASSERT_TRUE(MakeWindow(wnd));
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The worker waits in the send while PumpUntil below pumps the interface thread, where the
        // handler runs.
        result = SendMessage(wnd.m_hWnd, UM_ECHO, 21, 0);
        done = true;
    });
    EXPECT_TRUE(uitest::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(SendMessage(wnd.m_hWnd, UM_ECHO, 5, 0), 10);
}

TEST(Messaging, FilterChainSwallowsBeforeTheWindow)
{
    Recorder wnd;
    ASSERT_TRUE(MakeWindow(wnd));
    // The filter returns TRUE only for UM_SEQ with wParam 7, dropping it before the window; the
    // post with 3 passes through.
    int token = AddMessageFilter([](MSG* m) { return m->message == UM_SEQ && m->wParam == 7 ? TRUE : FALSE; });
    PostMessage(wnd.m_hWnd, UM_SEQ, 7, 1);
    PostMessage(wnd.m_hWnd, UM_SEQ, 3, 2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return wnd.received.size() == 1; }));
    // Pumps on so that a late delivery of the swallowed message would still show before the filter
    // is removed.
    uitest::Pump(10);
    RemoveMessageFilter(token);
    ASSERT_EQ(wnd.received.size(), 1u);
    EXPECT_EQ(wnd.received[0].first, 3);
}
