// A data-centre listener that records what the centre tells it, for tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "include/ITickvault.h"

class RecordingNotify : public IDataCenterNotify {
public:
    int OnQuote(int, const DC_ContractQuote*) override { return 0; }
    int OnBars(int, const DC_BarsNotice*) override { return 0; }
    void OnStatus(int code, const char* text) override { Record(statuses, {code, text}); }
    void OnConnectionLost(const char* reason) override { Record(lost, {0, reason}); }
    void OnTraces(const DC_ContractQuote*) override {}
    void OnDataReset(int kind, std::int64_t) override { Record(resets, {kind, ""}); }
    void OnHistoryBars(const DC_Contract*, int date, const DC_KData* bars, int count, bool) override
    {
        Record(history, {date, bars && count > 0 ? std::to_string(bars[count - 1].Volume) : ""});
    }
    bool IsAlive() override { return true; }
    bool WantsEarlyQuotes() override { return false; }

    using Entry = std::pair<int, std::string>;

    // Waits until pred holds (asked under the listener's lock after each change).
    template <class Pred>
    bool Wait(Pred pred, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, pred);
    }
    // A bounded wait on the listener's own changes, for a condition it does not see.
    void Pause(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, bound, [] { return false; });
    }
    // Asks pred again every step (a condition the listener does not see)
    // until it holds; false when bound passed first.
    template <class Pred>
    bool PollFor(Pred pred, std::chrono::steady_clock::duration bound,
                 std::chrono::milliseconds step = std::chrono::milliseconds(50))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (!pred()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            Pause(step);
        }
        return true;
    }
    // Waits until pred holds for the statuses so far.
    bool WaitStatuses(const std::function<bool(const std::vector<Entry>&)>& pred, std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, bound, [&] { return pred(statuses); });
    }
    // Reconnects as the program's status bar does while the link is lost (a
    // try, then another every ten seconds) until the centre tells the link
    // ready after the statuses heard so far; false when that never comes
    // within bound.
    bool ReconnectUntilReady(ITickvault& centre, std::chrono::steady_clock::duration bound)
    {
        const std::size_t heard = Statuses().size();
        const auto ready = [heard](const std::vector<Entry>& s) {
            return s.size() > heard && s.back().first == DC_STATUS_READY;
        };
        const auto giveUp = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (!centre.IsConnected())
                centre.Reconnect();
            if (WaitStatuses(ready, std::chrono::seconds(10)))
                return true;
        }
        return false;
    }
    // Waits for a final login status: a failure, or the end of the initialisation.
    bool WaitLoginEnd(std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        return WaitStatuses([](const std::vector<Entry>& s) { return !s.empty() && s.back().first != 0; }, bound);
    }
    std::vector<Entry> Statuses()
    {
        std::lock_guard<std::mutex> guard(lock);
        return statuses;
    }
    // How many losses of the link were told.
    std::size_t Lost()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lost.size();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Entry> statuses, lost, resets, history;

private:
    void Record(std::vector<Entry>& into, Entry e)
    {
        std::lock_guard<std::mutex> guard(lock);
        into.push_back(std::move(e));
        changed.notify_all();
    }
};
