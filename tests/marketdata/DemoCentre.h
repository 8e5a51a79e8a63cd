// A market-data centre against wqsim as the program starts one, and a
// listener of the bar notices a chart waits for.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "marketdata/Tickvault.h"
#include "platform/net/HttpGet.h"
#include "tests/common/TestProgramDir.h"
#include "tests/common/TickFileFold.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/SessionFixtures.h"
#include "tests/marketdata/WqsimServices.h"

// A new centre on wqsim, not logged in: wqsim's services written into the
// program folder, no cookie of an earlier login, the store map made and the
// listener added.
inline std::unique_ptr<CTickvault> MakeCentreOn(const WqsimProcess& sim, const std::string& programDir,
                                                RecordingNotify& listener)
{
    ClearHttpCookies();
    WriteServices(sim, programDir, 10000);
    auto centre = std::make_unique<CTickvault>();
    centre->CreateStoreMap();
    centre->AddListener(&listener);
    return centre;
}

// Logs a new centre (MakeCentreOn) in to wqsim as the demo user. The caller
// waits for the login's end on the listener.
inline std::unique_ptr<CTickvault> StartDemoCentre(const WqsimProcess& sim, const std::string& programDir,
                                                   RecordingNotify& listener)
{
    auto centre = MakeCentreOn(sim, programDir, listener);
    centre->Login(DemoLogin(sim.Ports().quote));
    return centre;
}

// wqsim's market trades on into the minute after the centre's clock, two
// seconds into it, and is held there.
inline void HoldTheMarketInTheNextMinute(ITickvault& centre, RecordingNotify& listener, const WqsimProcess& sim)
{
    const std::int64_t now = centre.GetServerTime(true);
    const std::int64_t next = now - now % 60 + 60;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (centre.GetServerTime(true) < next + 2 && std::chrono::steady_clock::now() < deadline)
        listener.Pause(std::chrono::milliseconds(200));
    ControlWqsim(sim, "/_wqsim/clock?hold=1");
}

// Counts the bar notices, the data resets and the tick lists handed over;
// waits for a condition on them.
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
    void OnTraces(const DC_ContractQuote*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++traces;
        changed.notify_all();
    }
    int Bars()
    {
        std::lock_guard<std::mutex> guard(lock);
        return bars;
    }

    int bars = 0;
    int dataResets = 0;
    int traces = 0;
};

// A wqsim suite whose tests log a centre in as the demo user, at a market
// clock of their choosing. Every test starts without wqsim's faults; after
// it the centre is shut down, the faults are cleared and wqsim's clock runs.
class WqsimCentreSuite : public WqsimSuite {
protected:
    // Only a hang goes past this: the centre owes every answer long before,
    // however busy the machine.
    static constexpr std::chrono::minutes kUnanswered{5};

    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        Control("/_wqsim/fault?clear=1");
    }
    void TearDown() override
    {
        StopCentre();
        Control("/_wqsim/fault?clear=1");
        Control("/_wqsim/clock?hold=0");
    }
    // A centre logged in and ready, the listener hearing it from the start;
    // with a clock, wqsim's market is set there first (held still, or
    // running from it). A centre before is shut down first: leaving, it
    // unhooks the process-wide quote session from whichever centre is there.
    void LogInCentre(RecordingNotify& listener, const char* clock = nullptr, bool hold = false,
                     std::chrono::milliseconds bound = kUnanswered)
    {
        StopCentre();
        if (clock)
            SetClock(clock, hold);
        centre = StartDemoCentre(*sim, dir.path(), listener);
        ASSERT_TRUE(listener.WaitLoginEnd(bound)) << "the login never ended";
        const RecordingNotify::Entry last = listener.Statuses().back();
        ASSERT_EQ(last.first, DC_STATUS_READY) << last.second;
    }
    void StopCentre()
    {
        if (centre)
            centre->Shutdown();
        centre.reset();
    }
    // What wqsim's control endpoint tells of its state ("clock", "quote", ...).
    static Json::Value WqsimState() { return WqsimStateOf(*sim); }
    // wqsim's market clock as its control endpoint tells it.
    static std::int64_t WqsimClock() { return WqsimClockOf(*sim); }
    // wqsim's market clock jumps to the time and runs on from there; the
    // program's clock follows. The quote connections skip to it: the trades
    // in between reach a centre in the volume of the next quote.
    static void MarketRunsFrom(std::int64_t at) { SetClock(tickfold::CstText(at, "%Y-%m-%d %H:%M:%S"), false); }

    TestProgramDir dir;
    std::unique_ptr<CTickvault> centre;
};

// A wqsim suite whose every test has a centre logged in as the demo user,
// ready, with the listener (a BarNoticeListener) hearing it from the start.
template <class Listener>
class DemoCentreSuite : public WqsimCentreSuite {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WqsimCentreSuite::SetUp());
        ASSERT_NO_FATAL_FAILURE(LogInCentre(listener, LoginClock()));
    }
    // The market clock every test's centre logs in at, wqsim's market
    // running from there; none: wqsim's clock as the test before left it.
    virtual const char* LoginClock() const { return nullptr; }
    // Asks pred again every 50 ms until it holds; false when bound passed first.
    template <class Pred>
    bool PollFor(Pred pred, std::chrono::steady_clock::duration bound)
    {
        return listener.PollFor(pred, bound);
    }
    // The bars of the contract's period as a chart gets them (a chart wants
    // 400): asked again after each notice while the centre loads them; empty
    // when refused.
    std::vector<DC_KData> ReadBars(const DC_Contract& contract, int type, int count, int wanted = 400)
    {
        DC_BarRequest io;
        for (int ask = 0; ask < 60; ++ask) {
            const int seen = listener.Bars();
            const int answer = centre->RequestBars(&listener, &contract, type, count, &io, wanted);
            if (answer == DC_OK)
                return io.Bars;
            if (answer != DC_ACCEPTED)
                break;
            // Every accepted request ends in a notice (of this series or another: then it asks again).
            listener.Wait([&] { return listener.bars > seen; }, kUnanswered);
        }
        return {};
    }

    Listener listener;
};
