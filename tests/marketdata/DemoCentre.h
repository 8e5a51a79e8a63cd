// A market-data centre against wqsim as the program starts one, and a
// listener of the bar notices a chart waits for.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "marketdata/Tickvault.h"
#include "platform/net/HttpGet.h"
#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/WqsimServices.h"

// Logs a new centre in to wqsim as the demo user: wqsim's services written
// into the program folder, the store map made and the listener added before
// the login. The caller waits for the login's end on the listener.
inline std::unique_ptr<CTickvault> StartDemoCentre(const WqsimProcess& sim, const std::string& programDir,
                                                   RecordingNotify& listener)
{
    ClearHttpCookies();
    WriteServices(sim, programDir, 10000);
    auto centre = std::make_unique<CTickvault>();
    centre->CreateStoreMap();
    centre->AddListener(&listener);
    centre->Login(DemoLogin(sim.Ports().quote));
    return centre;
}

// Counts the bar notices and the data resets; waits for a condition on them.
class BarNoticeListener : public RecordingNotify {
public:
    int OnBars(int, const DC_BarsNotice*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++bars;
        changed.notify_all();
        return 0;
    }
    void OnDataReset(int, std::int64_t) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++dataResets;
        changed.notify_all();
    }
    template <class Pred>
    bool Wait(Pred pred, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, pred);
    }
    int Bars()
    {
        std::lock_guard<std::mutex> guard(lock);
        return bars;
    }

    int bars = 0;
    int dataResets = 0;
};

// A wqsim suite whose every test has a centre logged in as the demo user,
// ready, with the listener (a BarNoticeListener) hearing it from the start.
template <class Listener>
class DemoCentreSuite : public WqsimSuite {
protected:
    // Only a hang goes past this: the centre owes every answer long before.
    static constexpr std::chrono::minutes kUnanswered{5};

    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        centre = StartDemoCentre(*sim, dir.path(), listener);
        ASSERT_TRUE(listener.WaitLoginEnd(kUnanswered));
        ASSERT_EQ(listener.Statuses().back().first, DC_STATUS_READY);
    }
    void TearDown() override
    {
        if (centre)
            centre->Shutdown();
    }
    // The bars of the contract's period as a chart gets them: asked again
    // after each notice while the centre loads them; empty when refused.
    std::vector<DC_KData> ReadBars(const DC_Contract& contract, int type, int count)
    {
        DC_BarRequest io;
        for (int ask = 0; ask < 60; ++ask) {
            const int seen = listener.Bars();
            const int answer = centre->RequestBars(&listener, &contract, type, count, &io, 400);
            if (answer == DC_OK)
                return io.Bars;
            if (answer != DC_ACCEPTED)
                break;
            // Every accepted request ends in a notice (of this series or another: then it asks again).
            listener.Wait([&] { return listener.bars > seen; }, kUnanswered);
        }
        return {};
    }

    TestProgramDir dir;
    Listener listener;
    std::unique_ptr<CTickvault> centre;
};
