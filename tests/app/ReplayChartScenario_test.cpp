// A contract charted while a market replay plays, at a low and at the
// highest speed, shows every trade of the replayed day: each 1-minute bar
// of its chart is the fold of the day's tick file (read in the program's
// folder, where the replay cached wqsim's file) up to the last quote the
// replay applied, also the minutes from the replay clock at charting on.
#include "tests/app/ReplaySteps.h"
#include "tests/app/StandaloneChart.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "quotes/QuoteRowItem.h"
#include "replay/DlgTimeCenter.h"
#include "tests/common/TickFileFold.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFriday = 20261211;

class ReplayChartScenario : public ReplaySteps {
protected:
    // A main contract of the replayed day that no subscribed row of the
    // quote table holds (the last ones of the list): nothing subscribed it
    // before it is charted.
    DC_Contract UnlistedMainContract(CQuoteGridCtrl& table, const std::vector<std::string>& taken)
    {
        DC_Contract hot[256];
        const int n = GetTickvault()->GetBlockContracts(hot, 256, "HOT");
        for (int i = n - 1; i >= 0; --i) {
            const std::string key = hot[i].Key;
            bool listed = std::find(taken.begin(), taken.end(), key) != taken.end();
            for (int r = std::max(0, table.TopRow); r <= table.LastSubscribedRow && r < table.RowCount() && !listed; ++r)
                listed = key == table.Rows[static_cast<size_t>(r)]->Contract.Key;
            // Breeds whose tick files are named as wqsim names every other.
            const std::string exchange = hot[i].Breed ? hot[i].Breed->Exchange->Code : "";
            const std::string breed = hot[i].Breed ? hot[i].Breed->Code : "";
            const std::string month = hot[i].Month;
            if (!listed && (exchange == "SHFE" || exchange == "DCE") && breed != "A" && breed != "BU" &&
                breed != "WS" && month != "MI")
                return hot[i];
        }
        ADD_FAILURE() << "every main contract is subscribed in the quote table";
        return {};
    }
    // The day's tick file of the contract in the program's folder.
    std::vector<tickfold::Tick> DayTicks(const DC_Contract& contract, int day)
    {
        DC_Contract copy = contract;
        const std::string month(copy.Month);
        const fs::path tail = fs::path("dig") / copy.Breed->Exchange->Code / copy.SeriesCode /
                              month.substr(month.size() - 2) / (std::to_string(day) + ".tick");
        for (const auto& entry : fs::recursive_directory_iterator(ProgramDir())) {
            const std::string path = entry.path().generic_string();
            if (path.size() >= tail.generic_string().size() && path.ends_with("/" + tail.generic_string()))
                return tickfold::ReadTickFile(entry.path());
        }
        ADD_FAILURE() << "no tick file " << tail << " in " << ProgramDir();
        return {};
    }
    // The chart's 1-minute bars of the day against the fold of the day's
    // ticks up to the last quote applied; empty when they agree bar for bar.
    std::string AgainstTheTicks(StandaloneChart& chart, const std::vector<tickfold::Tick>& ticks)
    {
        DC_Contract contract = chart.chart.Contract();
        DC_ContractQuote quote{};
        if (GetTickvault()->SubscribeQuote(nullptr, &contract, &quote, 1) != 0 || quote.Quote.TradingDay < kFriday)
            return "no quote of the replayed day";
        // A fast replay may have played on into the next trading day: then all of the day.
        const int upTo = quote.Quote.TradingDay == kFriday ? static_cast<int>(quote.Quote.Volume) : 1 << 30;
        return tickfold::DifferencesFromFold(tickfold::Fold(ticks, upTo, 60), chart.Slots(), kFriday);
    }
};

TEST_F(ReplayChartScenario, AContractChartedWhileTheReplayPlaysShowsEveryMinuteWhole)
{
    CQuoteGridCtrl& table = LoginToTheQuoteList(3)->GridView->Table;
    CDlgTimeCenter* bar = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlayReplayOf(2026, 12, 11, &bar));
    std::vector<std::string> charted;
    for (const char* speed : {"15X", "900X"}) {
        SCOPED_TRACE(speed);
        ASSERT_NO_FATAL_FAILURE(ChooseSpeedOf(bar, speed));
        ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
        const DC_Contract contract = UnlistedMainContract(table, charted);
        ASSERT_TRUE(contract.Breed);
        charted.push_back(contract.Key);

        // Charted while the replay plays; it plays on for three minutes at least.
        const std::int64_t joined = GetTickvault()->GetServerTime(false);
        StandaloneChart minutes(contract, 3, 1);
        ASSERT_TRUE(WaitUntil([&] { return minutes.Shown(); }, 120000)) << contract.Key << " never showed";
        ASSERT_NO_FATAL_FAILURE(WaitForTheReplayToLoad(std::string(contract.Key)));
        ASSERT_TRUE(WaitUntil([&] { return GetTickvault()->GetServerTime(false) >= joined + 180; }, 120000))
            << "the replay stood still";
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPause]->m_rect.CenterPoint());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Paused);

        const std::vector<tickfold::Tick> ticks = DayTicks(contract, kFriday);
        ASSERT_FALSE(ticks.empty()) << contract.Key;
        std::string difference;
        WaitUntil([&] { return (difference = AgainstTheTicks(minutes, ticks)).empty(); }, 60000);
        EXPECT_EQ(difference, "") << contract.Key << " charted at " << joined;
        Click(bar, bar->m_buttons[CDlgTimeCenter::CmdPlay]->m_rect.CenterPoint());
        ASSERT_EQ(bar->m_state, CDlgTimeCenter::Playing);
    }
}

}  // namespace
