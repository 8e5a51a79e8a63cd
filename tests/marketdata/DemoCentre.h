// A market-data centre against wqsim as the program starts one, and a
// listener of the bar notices a chart waits for.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "marketdata/Tickvault.h"
#include "platform/net/HttpGet.h"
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

    int bars = 0;
    int dataResets = 0;
};
