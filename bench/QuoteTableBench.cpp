// A quote table of 1,000 rows in a 1920x1080 window receiving two quotes per
// row per second of market from a feeder thread, as the centre delivers them,
// while the user-interface thread runs its event loop and repaints as the
// product does. Prints the user-interface thread's processor time per second
// of market, and the same for an idle table in the same run (the baseline).
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/ContractKey.h"
#include "platform/ui/UiApp.h"
#include "quotes/QuoteGridColumns.h"
#include "quotes/QuoteGridCtrl.h"
#include "quotes/QuoteGridOwner.h"
#include "tests/common/TestProgramDir.h"
#include "tests/quotes/FakeMarket.h"

namespace {

constexpr int kRows = 1000;
constexpr int kSeconds = 8;        // market seconds, played in real time
// With 1,000 rows this is 2,000 quotes per market second, which Play's feeder sends as 20 pushes
// every 10 ms.
constexpr int kPerRowPerSecond = 2;

// The rows are copies of the fake market's first contract under its breed, with month and code
// 1000 to 1999. The listener map is guarded by a recursive mutex, so a listener called from Push
// can re-enter SubscribeQuote or RemoveListener on the same thread without blocking.
class TableMarket : public FakeMarket {
public:
    TableMarket()
    {
        const DC_Breed* cu = contracts.front().Breed;
        for (int i = 0; i < kRows; ++i) {
            DC_Contract c = contracts.front();
            c.Breed = cu;
            std::snprintf(c.Month, sizeof c.Month, "%04d", 1000 + i);
            std::snprintf(c.Code, sizeof c.Code, "CU%04d", 1000 + i);
            std::snprintf(c.Name, sizeof c.Name, "CU%04d", 1000 + i);
            // Clearing the key keeps the copy from carrying the first contract's key into
            // GetContractKey.
            c.Key[0] = '\0';
            GetContractKey(c);
            rows.push_back(c);
        }
    }
    // A null listener only fills the snapshot. Subscribing twice collapses in the set.
    // Unsubscribing leaves an empty set behind, which is why main counts only non-empty sets.
    int SubscribeQuote(IDataCenterNotify* listener, const DC_Contract* contract, DC_ContractQuote* out,
                       int subscribe) override
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (listener) {
            if (subscribe)
                listeners[contract->Key].insert(listener);
            else
                listeners[contract->Key].erase(listener);
        }
        if (out) {
            out->Contract = *contract;
            // Every snapshot gets the row-0, step-0 quote, whatever the row.
            out->Quote = Quote(0, 0);
        }
        return 0;
    }
    int RemoveListener(IDataCenterNotify* listener) override
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (auto& [key, set] : listeners)
            set.erase(listener);
        return 0;
    }
    // Runs on the feeder thread and calls each listener's OnQuote while holding the lock. A row
    // nobody subscribed to is skipped before any quote is built.
    void Push(int row, int step)
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto found = listeners.find(rows[static_cast<std::size_t>(row)].Key);
        if (found == listeners.end())
            return;
        DC_ContractQuote record;
        record.Contract = rows[static_cast<std::size_t>(row)];
        record.Quote = Quote(row, step);
        for (IDataCenterNotify* listener : found->second)
            listener->OnQuote(0, &record);
    }
    // For example, row 3 and step 5 give a settlement of 70030 and an offset of (35+3)%41-20 = 18.
    // LastPrice is then 70210 and Change is 180. Offsets stay within ±200, inside High and Low at
    // ±250. Since the feeder passes one step per pass over all rows, two passes share each
    // UpdateTime second.
    static DC_Quote Quote(int row, int step)
    {
        DC_Quote q;
        const float settlement = 70000.f + static_cast<float>(row * 10);
        q.UpdateTime = 1736900000 + step / 2;
        q.LastPrice = settlement + static_cast<float>((step * 7 + row) % 41 - 20) * 10.f;
        q.PreSettlement = settlement;
        q.PreClose = settlement;
        q.BidPrice[0] = q.LastPrice - 10;
        q.AskPrice[0] = q.LastPrice + 10;
        q.BidVolume[0] = 5 + step % 7;
        q.AskVolume[0] = 3 + step % 5;
        q.Open = settlement;
        q.High = settlement + 250;
        q.Low = settlement - 250;
        q.Volume = 1000 + step;
        q.OpenInterest = 50000 + step % 13;
        q.Change = q.LastPrice - settlement;
        q.ChangeRatio = q.Change / settlement;
        return q;
    }

    std::vector<DC_Contract> rows;
    std::recursive_mutex lock;
    std::map<std::string, std::set<IDataCenterNotify*>> listeners;
};

// The grid's owner: block name "HOT", and row order requests are ignored.
class Host : public CWnd, public IQuoteGridOwner {
public:
    CString GridBlockName() const override { return "HOT"; }
    void SetRowOrder(const std::vector<DC_Contract>&) override {}
    void OnRowsReordered(const std::vector<DC_Contract>&) override {}
    void LoadBlock() override {}
};

// Counts only the calling thread's processor time, so the feeder's pushes are left out.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The user-interface thread's processor seconds per market second while the
// feeder delivers `perRow` quotes per row per second.
double Play(TableMarket& market, int perRow)
{
    // perRow 0 makes perSecond 0, so the feeder exits at once and the run measures an idle table.
    // Rates below 100 per second also push nothing, since perSecond/100 truncates.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        // Every 10 ms, a hundredth of the second's quotes.
        const int perSecond = kRows * perRow;
        int step = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stop.load() && perSecond > 0) {
            for (int k = 0; k < perSecond / 100; ++k, ++step)
                market.Push(step % kRows, step / kRows);
            next += std::chrono::milliseconds(10);
            // Sleeping to an absolute deadline keeps the pace from drifting by the time the pushes
            // take. A late tick finds its deadline passed and catches up without sleeping.
            std::this_thread::sleep_until(next);
        }
    });
    // Measured on the interface thread while its event loop runs for kSeconds, until the
    // single-shot timer quits it.
    const double before = ThreadCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double used = ThreadCpuSeconds() - before;
    // The stop and join come after the processor time is read, so the wait for the feeder is not
    // charged to the table.
    stop = true;
    feeder.join();
    return used / kSeconds;
}

} // namespace

int main(int argc, char** argv)
{
    // An overwrite flag of 0 keeps any value the caller already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "Asia/Shanghai", 0);
    UiInitialize(argc, argv);
    TestProgramDir programDir;
    TableMarket market;
    market.serverTime = 1736476200;
    Host host;
    host.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1920, 1080), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    CQuoteGridCtrl table;
    table.Create(nullptr, "QGrid", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1920, 1080), &host, 101);
    table.Columns = DefaultGridColumns();
    table.LoadRows(market.rows, false);
    UiPumpMessages(200);
    // Counts the contracts that at least one listener holds after the table loaded its rows and
    // handled messages for 200 ms.
    std::size_t subscribed = 0;
    for (auto& [key, set] : market.listeners)
        subscribed += !set.empty();

    // The idle run goes first on the same table. The printed ratio falls back to 0 when the idle
    // time is 0.
    const double idle = Play(market, 0);
    const double busy = Play(market, kPerRowPerSecond);
    std::printf("quote table, %d rows (%zu shown and subscribed), %d quotes per row per market second\n", kRows,
                subscribed, kPerRowPerSecond);
    std::printf("  idle table:      %.4f s of the interface thread per second\n", idle);
    std::printf("  live table:      %.4f s of the interface thread per market second (target <= 0.1)\n", busy);
    std::printf("  ratio live / idle: %.1f\n", idle > 0 ? busy / idle : 0.0);
    table.DestroyWindow();
    host.DestroyWindow();
    return 0;
}
