// The bill replay window, shown, over the card stand-ins: the tests add
// their trades' cards, wait for a card's bars and run its title card to the
// end without waiting for real time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "replay/KLineCache.h"
#include "replay/WndOrderBackPlay.h"
#include "tests/common/WaitUntil.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/replay/BillCardFakes.h"
#include "tests/replay/ReplayChartFakes.h"

template <class Centre = bill_fakes::CardCentre>
class BillWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentTestCentre() = &centre;
        window = std::make_unique<CWndOrderBackPlay>(&owner, &notes);
        ASSERT_TRUE(window->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0));
        ASSERT_TRUE(uitest::PumpUntil([&] { return window->IsWindowVisible() != FALSE; }));
    }
    void TearDown() override
    {
        window.reset();
        // The caches' loaders read the centre until they end.
        EXPECT_TRUE(KLineCache::WaitForWorkers(60000)) << "a cache's loader never ended";
        CurrentTestCentre() = nullptr;
    }
    // A trade of the bill, kept for the window's cards, which point to it.
    TradeDetail* Trade(std::int64_t id, const char* breed, std::int64_t time, char direction = 'B', char offset = 'O',
                       const char* month = "1901")
    {
        TradeDetail t;
        t.Id = id;
        t.BreedCode = breed;
        t.Month = month;
        t.Time = time;
        t.TradingDay = NextTradingDay(time);
        t.Direction = direction;
        t.Offset = offset;
        t.Volume = static_cast<int>(id % 7) + 1;
        t.Price = 3500;
        trades.push_back(t);
        return &trades.back();
    }
    void WaitForLoad()
    {
        ASSERT_TRUE(WaitUntil([this] { return !window->ChartManager.IsCacheLoading(); }, 60000))
            << "the card's bars never loaded";
    }
    // Runs the title card to its end without waiting for real time.
    void FinishTitleCard()
    {
        for (int i = 0; i <= 50 && window->TitleState != 0; ++i)
            window->SendMessage(UM_REPLAY_TIMER_TICK, CWndOrderBackPlay::kTitleTimer);
    }
    // The bill's first card comes up and plays: its bars in, its title card over.
    void PlayFirstCard()
    {
        ASSERT_TRUE(uitest::PumpUntil([this] { return window->Current == 0; })) << "no card came up";
        WaitForLoad();
        FinishTitleCard();
    }
    // Moves the replay's clock on by `count` ticks of its step timer.
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            window->SendMessage(UM_REPLAY_TIMER_TICK, CWndOrderBackPlay::kStepTimer);
    }
    // Where the card of the trade at `index` of the bill shows; empty when it is not in view.
    CRect CardOf(int index)
    {
        window->UpdateWindow();
        for (const CardSlot& slot : window->Slots)
            if (slot.Index == index)
                return slot.Card;
        return CRect();
    }
    static QPoint CentreOf(const CRect& r) { return QPoint(r.CenterPoint().x, r.CenterPoint().y); }
    // A click at the middle of `r` of the window as painted.
    void ClickAt(const CRect& r)
    {
        window->UpdateWindow();
        uitest::Click(window.get(), CentreOf(r));
    }

    Centre centre;
    CellChartScope charts;
    bill_fakes::RecordingPanels panels;
    bill_fakes::Notes notes;
    bill_fakes::Owner owner;
    std::deque<TradeDetail> trades;
    std::unique_ptr<CWndOrderBackPlay> window;
};
