// The quote link dropped a hundred times in a row, as the status bar's watch
// would meet it: every drop is reported once, every reconnection logs in
// again, each subscribed contract gets quotes again, and the centre's threads,
// open descriptors and memory stay flat from the tenth drop to the last.
// wqsim closes each quote connection after its login answer and the
// snapshots, by turns before the next packet and in the middle of it. From
// the first drop on its market clock stands still and the test moves it on a
// second at a time: the connection closes at a push of the test's step,
// instead of one that comes when the market next trades.
#include "marketdata/Tickvault.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TestProgramDir.h"
#include "tests/marketdata/LoopbackPeer.h"
#include "tests/marketdata/RecordingNotify.h"
#include "tests/marketdata/WqsimServices.h"

namespace {

using namespace std::chrono_literals;

constexpr int kDrops = 100;
// How long a login, a reconnection or the quotes after one may take.
constexpr auto kAnswered = 20s;

class QuoteCounter : public RecordingNotify {
public:
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++quotes[quote->Contract.Key];
        changed.notify_all();
        return 0;
    }
    // Quotes taken in all; TotalLocked with the lock held.
    int TotalLocked() const
    {
        int n = 0;
        for (const auto& [key, count] : quotes)
            n += count;
        return n;
    }
    int Total()
    {
        std::lock_guard<std::mutex> guard(lock);
        return TotalLocked();
    }
    std::map<std::string, int> Quotes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return quotes;
    }
    // Initialisations finished; asked with the lock held.
    int Finished() const
    {
        int n = 0;
        for (const Entry& s : statuses)
            n += s.first == DC_STATUS_READY;
        return n;
    }
    int FinishedNow()
    {
        std::lock_guard<std::mutex> guard(lock);
        return Finished();
    }

    std::map<std::string, int> quotes;
};

std::string Texts(const std::vector<RecordingNotify::Entry>& statuses)
{
    std::string text;
    for (const auto& [code, message] : statuses)
        text += std::to_string(code) + " " + message + "; ";
    return text;
}

int CountEntries(const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* entry = readdir(dir))
        n += entry->d_name[0] != '.';
    closedir(dir);
    return n - 1;  // the listing's own descriptor, or nothing for tasks
}

int Threads()
{
    return CountEntries("/proc/self/task") + 1;
}

int OpenDescriptors()
{
    return CountEntries("/proc/self/fd");
}

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class QuoteLinkSoak : public WqsimSuite {
protected:
    // The most subscriptions a quote connection of wqsim holds.
    static int WqsimSubscriptions()
    {
        const std::string state = Control("/_wqsim/state");
        const std::string name = "\"subscriptions\":[";
        const std::size_t from = state.find(name);
        if (from == std::string::npos)
            return 0;
        const std::size_t first = from + name.size();
        std::istringstream counts(state.substr(first, state.find(']', first) - first));
        int most = 0;
        for (std::string count; std::getline(counts, count, ',');)
            most = std::max(most, std::atoi(count.c_str()));
        return most;
    }
    // Quotes pushed five times as often as by default: a step of the clock
    // is pushed within a tenth of a second.
    static void SetUpTestSuite()
    {
        sim = new WqsimProcess;
        started = sim->Start({"--seed", "11", "--clock", "2018-09-03 09:05:00", "--quote-push-ms", "100"});
    }

    void SetUp() override
    {
        ASSERT_TRUE(started) << "wqsim did not start: " << WqsimBinary();
        ClearHttpCookies();
        WriteServices(*sim, dir.path(), 10000);
    }

    TestProgramDir dir;
};

}  // namespace

TEST_F(QuoteLinkSoak, HundredDropsGiveHundredReconnectionsWithQuotesAndNoGrowth)
{
    CTickvault centre;
    centre.CreateStoreMap();  // as the library's instance has it
    QuoteCounter listener;
    centre.AddListener(&listener);
    const DC_LoginInfo user = DemoLogin(sim->Ports().quote);
    centre.Login(user);
    ASSERT_TRUE(listener.Wait([&] { return listener.Finished() == 1; }, kAnswered))
        << "the first login did not finish: " << Texts(listener.Statuses());

    // One listed month of breeds that trade in the day session: the more
    // contracts, the sooner a pushed packet follows the snapshots.
    std::vector<DC_Contract> contracts;
    const std::pair<const char*, const char*> breeds[] = {
        {"SHFE", "CU"}, {"SHFE", "RB"}, {"SHFE", "AL"}, {"SHFE", "ZN"}, {"SHFE", "AU"}, {"SHFE", "AG"},
        {"DCE", "M"},   {"DCE", "Y"},   {"DCE", "I"},   {"DCE", "P"},   {"ZCE", "SR"},  {"ZCE", "CF"}};
    for (const auto& [exchange, breed] : breeds) {
        DC_Contract months[32];
        const int n = centre.GetContracts(months, 32, exchange, breed);
        for (int i = 0; i < n; ++i) {
            if (months[i].Listed == 'Y') {
                contracts.push_back(months[i]);
                break;
            }
        }
    }
    ASSERT_GE(contracts.size(), 8u);
    // The login answer and one snapshot a contract reach every connection.
    const int packetsPerConnection = 1 + static_cast<int>(contracts.size());
    for (const DC_Contract& c : contracts) {
        DC_ContractQuote snapshot;
        ASSERT_EQ(centre.SubscribeQuote(&listener, &c, &snapshot, 1), 1) << c.Key;
    }
    auto everyContractPast = [&](const std::map<std::string, int>& before) {
        for (const DC_Contract& c : contracts) {
            auto was = before.find(c.Key);
            auto now = listener.quotes.find(c.Key);
            if (now == listener.quotes.end() || (was != before.end() && now->second <= was->second))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(listener.Wait([&] { return everyContractPast({}); }, kAnswered));

    int threads = 0, descriptors = 0;
    long residentKb = 0;
    // The market from 09:07 on, held (seconds after 09:00), until the break.
    int marketSecond = 7 * 60;
    constexpr int kMorningBreak = 75 * 60;
    for (int drop = 1; drop <= kDrops; ++drop) {
        // The next connection closes between packets or inside one, by turns.
        Control("/_wqsim/fault?clear=1&quote.close-after=" + std::to_string(packetsPerConnection) +
                (drop % 2 ? "&quote.close-mid=1" : ""));
        // Once wqsim holds every subscription of the connection, its market
        // moves on a second at a time: the quotes of each step are one push,
        // and the push past the count closes the connection.
        ASSERT_TRUE(WaitUntil([&] { return WqsimSubscriptions() >= static_cast<int>(contracts.size()); }, 20000))
            << "wqsim holds " << WqsimSubscriptions() << " subscriptions before drop " << drop;
        auto dropped = [&] { return static_cast<int>(listener.lost.size()) >= drop; };
        while (!listener.Wait(dropped, 0ms)) {
            ASSERT_LT(++marketSecond, kMorningBreak) << "drop " << drop << " was not reported";
            char clock[80];
            std::snprintf(clock, sizeof clock, "/_wqsim/clock?set=2018-09-03+%02d:%02d:%02d&hold=1",
                          9 + marketSecond / 3600, marketSecond / 60 % 60, marketSecond % 60);
            const int pushed = listener.Total();
            Control(clock);
            listener.Wait([&] { return dropped() || listener.TotalLocked() > pushed; }, 2s);
        }
        // As the status bar's watch: reconnect once the centre sees the link down.
        ASSERT_TRUE(WaitUntil([&] { return !centre.IsConnected(); }, 10000));
        const std::map<std::string, int> before = listener.Quotes();
        const int finished = listener.FinishedNow();
        centre.Reconnect();
        ASSERT_TRUE(listener.Wait([&] { return listener.Finished() > finished; }, kAnswered))
            << "reconnection " << drop << " did not finish";
        ASSERT_TRUE(listener.Wait([&] { return everyContractPast(before); }, kAnswered))
            << "quotes did not resume after reconnection " << drop;
        if (drop == 10) {
            threads = Threads();
            descriptors = OpenDescriptors();
            residentKb = ResidentKb();
        }
    }
    Control("/_wqsim/fault?clear=1");
    {
        std::lock_guard<std::mutex> guard(listener.lock);
        EXPECT_EQ(listener.lost.size(), static_cast<std::size_t>(kDrops));
        EXPECT_EQ(listener.Finished(), kDrops + 1);
    }
    // Threads of a finished reconnection may still be on their way out.
    WaitUntil([&] { return Threads() <= threads && OpenDescriptors() <= descriptors; }, 10000);
    EXPECT_LE(Threads(), threads);
    EXPECT_LE(OpenDescriptors(), descriptors);
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer holds freed blocks back, so resident memory says
    // nothing of the program under it.)
    EXPECT_LT(ResidentKb() - residentKb, 16 * 1024) << "resident memory grew from the 10th drop to the last";
#endif
    for (const DC_Contract& c : contracts)
        centre.SubscribeQuote(&listener, &c, nullptr, 0);
    centre.Shutdown();
}
