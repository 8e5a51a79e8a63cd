// The store's answer to an upload and the editor that goes while it comes:
// the answer reaches exactly one side, whatever the order of the waiting
// thread and the hand-over. The order is set with the wait's own steps: the
// waiting thread is held where its answer came, and let go from inside the
// hand-over's look, so that both meet where only the lock keeps them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "replay/UploadWait.h"
#include "tests/common/StubTickvault.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

constexpr int kBoundMs = 30000;  // only a hang reaches it

// The store holds every upload at once.
class StoringCentre : public StubTickvault {
public:
    bool WaitUserFileUpload(std::string, unsigned) override { return true; }
};

// What the wait's steps met, and the gate that holds its thread where the
// answer came. Static: the hook is a plain function, and a thread may still
// be leaving it as a test ends.
struct Meeting {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<UploadWaitStep> seen;
    bool threadMayGo = true;
    bool openGateAtLook = false;

    bool Seen(UploadWaitStep step) { return std::find(seen.begin(), seen.end(), step) != seen.end(); }
    // Waits (the lock held) until the condition holds; false after the bound.
    template <class Pred>
    bool WaitFor(std::unique_lock<std::mutex>& guard, Pred pred)
    {
        return changed.wait_for(guard, std::chrono::milliseconds(kBoundMs), pred);
    }
};

Meeting& TheMeeting()
{
    static Meeting meeting;
    return meeting;
}

void OnStep(UploadWaitStep step)
{
    Meeting& m = TheMeeting();
    std::unique_lock<std::mutex> guard(m.lock);
    m.seen.push_back(step);
    m.changed.notify_all();
    if (step == UploadWaitStep::AnswerCame) {
        m.WaitFor(guard, [&] { return m.threadMayGo; });
    } else if (step == UploadWaitStep::HandOverLooked && m.openGateAtLook) {
        // The thread goes on while the hand-over has looked but not yet
        // taken the answer over: it either waits for the lock, or, without
        // one, takes the answer now.
        m.threadMayGo = true;
        m.changed.notify_all();
        m.WaitFor(guard, [&] { return m.Seen(UploadWaitStep::LockBusy) || m.Seen(UploadWaitStep::AnswerTaken); });
    }
}

struct Answers {
    std::mutex lock;
    int count = 0;
    bool stored = false;
};

TEST(UploadWaitHandOver, TheAnswerReachesTheSideThatTookItOverWhateverTheOrder)
{
    StoringCentre centre;
    CurrentTestCentre() = &centre;
    SetUploadWaitHook(&OnStep);
    // true: the answer comes while the hand-over looks; false: before it.
    for (const bool meetAtTheLook : {true, false}) {
        SCOPED_TRACE(meetAtTheLook ? "the answer comes as the editor goes" : "the answer came before");
        Meeting& m = TheMeeting();
        {
            std::lock_guard<std::mutex> guard(m.lock);
            m.seen.clear();
            m.threadMayGo = !meetAtTheLook;
            m.openGateAtLook = meetAtTheLook;
        }
        CWnd editor;
        ASSERT_TRUE(editor.CreateEx(0, nullptr, "editor", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        CUploadWait wait;
        ASSERT_TRUE(wait.Start("order_remark/u42/87232/v.wav", editor.GetSafeHwnd(), WM_USER + 1208, kBoundMs));
        {
            std::unique_lock<std::mutex> guard(m.lock);
            const UploadWaitStep reached = meetAtTheLook ? UploadWaitStep::AnswerCame : UploadWaitStep::ThreadEnds;
            ASSERT_TRUE(m.WaitFor(guard, [&] { return m.Seen(reached); }));
        }

        // The editor goes: it hands the wait over and its window is destroyed
        // with whatever was posted to it.
        auto answers = std::make_shared<Answers>();
        auto callOff = wait.HandOver([answers](bool stored, const std::atomic<bool>&) {
            std::lock_guard<std::mutex> guard(answers->lock);
            ++answers->count;
            answers->stored = stored;
        });
        ASSERT_NE(callOff, nullptr);
        editor.DestroyWindow();
        uitest::Pump();

        if (meetAtTheLook) {
            // The waiting thread answers, if anyone, before it ends.
            std::unique_lock<std::mutex> guard(m.lock);
            ASSERT_TRUE(m.WaitFor(guard, [&] { return m.Seen(UploadWaitStep::ThreadEnds); }));
        } else {
            // The answer was there already: it goes on a thread of its own.
            uitest::PumpUntil(
                [&] {
                    std::lock_guard<std::mutex> guard(answers->lock);
                    return answers->count > 0;
                },
                kBoundMs);
        }
        uitest::Pump();
        std::lock_guard<std::mutex> guard(answers->lock);
        EXPECT_EQ(answers->count, 1) << "the store's answer reached neither the editor nor the side that took the wait over";
        EXPECT_TRUE(answers->stored);
    }
    {
        // The last thread may still be on its way out of its last step.
        Meeting& m = TheMeeting();
        std::unique_lock<std::mutex> guard(m.lock);
        m.WaitFor(guard, [&] { return m.Seen(UploadWaitStep::ThreadEnds); });
    }
    SetUploadWaitHook(nullptr);
    CurrentTestCentre() = nullptr;
}

}  // namespace
