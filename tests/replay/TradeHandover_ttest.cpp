// The account page's trade list on its way from the HTTP worker to the
// window: the worker reads replies into values while the window swaps lists
// into the bill replay manager's records and reads them, as painting, the bill
// replay window and the chart marks do. Run under ThreadSanitizer by
// scripts/tsan, where a record written by the worker would be reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/CTime.h"
#include "replay/AccountTradeList.h"
#include "replay/OrderBackPlayManager.h"

namespace {

std::string TradeList(int first, int count, double profit)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        char line[160];
        const long long ms = (CTime(2018, 9, 3, 9, 0, 0).GetTime() + 60LL * (first + i)) * 1000;
        std::snprintf(line, sizeof line, "%s\"%d|rb1810|0|%lld|%s|%s|%d|1.5|%g|3500|x\"", i ? "," : "", first + i, ms,
                      i % 2 ? "sell" : "buy", i % 2 ? "close" : "open", 1 + i % 3, profit);
        text += line;
    }
    return text + "]";
}

TEST(TradeHandover, ReadsRecordsAsValuesAndRefusesABrokenList)
{
    std::atomic<bool> stop{false};
    std::vector<TradeDetail> trades;
    ASSERT_TRUE(ReadAccountTrades(TradeList(7, 2, 120), stop, &trades));
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(trades[1].Id, 8);
    EXPECT_EQ(trades[1].BreedCode, CString("RB"));
    EXPECT_EQ(trades[1].Month, CString("1810"));
    EXPECT_EQ(trades[1].Direction, 'S');
    EXPECT_EQ(trades[1].Offset, 'C');
    EXPECT_EQ(trades[1].TradingDay, 20180903);
    EXPECT_DOUBLE_EQ(trades[1].CloseProfit, 120);

    EXPECT_FALSE(ReadAccountTrades("\"1|rb1810|0|1536000000000|buy|open|1|0|0|3500|\"", stop, &trades))
        << "ten fields";
    EXPECT_TRUE(trades.empty());
    ASSERT_TRUE(ReadAccountTrades("\"1|rb1810|0|9000|buy|open|1|0|0|3500|x\"", stop, &trades));
    EXPECT_TRUE(trades.empty()) << "a time below 10000 seconds is left out";
    stop = true;
    EXPECT_FALSE(ReadAccountTrades(TradeList(1, 3, 0), stop, &trades));
}

TEST(TradeHandover, SwappingInKeepsEveryRecordWhereItsReadersHoldIt)
{
    COrderBackPlayManager manager;
    std::atomic<bool> stop{false};
    std::vector<TradeDetail> trades;
    ASSERT_TRUE(ReadAccountTrades(TradeList(1, 3, 0), stop, &trades));
    std::map<std::int64_t, TradeDetail*> index;
    std::set<std::string> breeds;
    SwapInTrades(trades, manager, &index, &breeds);
    TradeDetail* held = manager.FindTradeRecord(2);
    ASSERT_EQ(index.at(2), held);
    ASSERT_TRUE(ReadAccountTrades(TradeList(2, 3, 55), stop, &trades));
    trades[0].BreedCode.Empty();  // a contract text without a digit in place
    trades[0].Month.Empty();
    SwapInTrades(trades, manager, &index, &breeds);
    EXPECT_EQ(manager.FindTradeRecord(2), held) << "the record a bill holds is updated in place";
    EXPECT_DOUBLE_EQ(held->CloseProfit, 55);
    EXPECT_EQ(held->BreedCode, CString("RB")) << "and keeps its contract when the list names none";
    EXPECT_EQ(index.size(), 3u);
    EXPECT_FALSE(index.count(1));
    EXPECT_EQ(breeds, (std::set<std::string>{"RB"}));
}

// The worker reads reply after reply and hands each list over; the window
// takes them, swaps them in and reads every record in between.
TEST(TradeHandover, TheWorkerNeverTouchesWhatTheWindowReads)
{
    COrderBackPlayManager manager;
    CAccountTradeHandover handover;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    constexpr int kReplies = 200;
    std::thread worker([&] {
        for (int reply = 0; reply < kReplies; ++reply) {
            std::vector<TradeDetail> trades;
            ReadAccountTrades(TradeList(reply % 5, 40, reply), stop, &trades);
            handover.OfferTrades(std::move(trades));
            std::vector<AccountNote> notes{{reply % 5 + 1, reply, "e30="}};
            handover.OfferNotes(std::move(notes));
        }
        done = true;
    });
    std::map<std::int64_t, TradeDetail*> index;
    std::set<std::string> breeds;
    std::vector<TradeDetail> trades;
    std::vector<AccountNote> notes;
    double seen = 0;
    int swaps = 0;
    for (;;) {
        const bool finished = done.load();
        if (handover.TakeTrades(&trades)) {
            SwapInTrades(trades, manager, &index, &breeds);
            ++swaps;
        }
        if (handover.TakeNotes(&notes))
            SwapInNotes(notes, {}, manager);
        for (const auto& [id, record] : index)
            seen += record->Price + record->Volume + record->BreedCode.GetLength() + record->GetNoteCount();
        if (finished)
            break;
    }
    worker.join();
    EXPECT_GT(seen, 0);
    EXPECT_GE(swaps, 1);
    ASSERT_EQ(index.size(), 40u);
    EXPECT_DOUBLE_EQ(index.begin()->second->CloseProfit, kReplies - 1) << "the last list is the one shown";
}

// The note list is the whole of the account's notes: a note deleted
// elsewhere leaves its trade (and its count drops); notes of trades outside
// the list stay as they were.
TEST(TradeHandover, ANoteListDropsTheNotesItNoLongerHolds)
{
    COrderBackPlayManager manager;
    manager.SetNoteText(1, 10, "a");
    manager.SetNoteText(1, 11, "b");
    manager.SetNoteText(2, 20, "c");
    manager.SetNoteText(3, 30, "d");
    SwapInNotes({{1, 10, "a2"}, {2, 21, "e"}}, {1, 2}, manager);
    std::map<int, CString> notes;
    manager.CopyNotes(1, notes);
    EXPECT_EQ(notes, (std::map<int, CString>{{10, "a2"}}));
    manager.CopyNotes(2, notes);
    EXPECT_EQ(notes, (std::map<int, CString>{{21, "e"}}));
    EXPECT_EQ(manager.GetNoteCount(3), 1) << "a trade the list does not cover keeps its notes";
    SwapInNotes({}, {1, 2}, manager);
    EXPECT_EQ(manager.GetNoteCount(1), 0);
    EXPECT_EQ(manager.GetNoteCount(2), 0);
}

}  // namespace
