// Steps of the bill replay scenarios: a replay opened as the user opens one,
// from the user centre's account page or from the bill market's list, and
// its play button.
#pragma once

#include "tests/app/AppScenario.h"

#include "replay/OrderMarketView.h"
#include "replay/UserCenterView.h"
#include "replay/WndOrderBackPlay.h"
#include "replay/WndUserPageMain.h"
#include "shell/ChildView.h"

class BillReplaySteps : public AppScenario {
protected:
    CUserCenterView& UserCentre() { return *dynamic_cast<CUserCenterView*>(MainView().m_pages[1].second); }
    COrderMarketView& BillMarket() { return *dynamic_cast<COrderMarketView*>(MainView().m_pages[3].second); }

    // The account page's bill replay of its first two trades, started with
    // its check boxes and its "账单回放" button.
    CWndOrderBackPlay* ReplayFromTheUserCentre()
    {
        CWndUserPageMain* page = OpenAccountPage();
        if (!page || page->m_list.CheckRects.size() < 2)
            return nullptr;
        Click(page, page->m_list.CheckRects[0].CenterPoint());
        Click(page, page->m_list.CheckRects[1].CenterPoint());
        Click(page, page->m_replayButton.CenterPoint());
        CWndOrderBackPlay* replay = nullptr;
        WaitUntil([&] {
            IBillReplayTab* tab = UserCentre().BillReplay();
            replay = tab ? dynamic_cast<CWndOrderBackPlay*>(tab->Window()) : nullptr;
            return replay && replay->IsWindowVisible() && !replay->Slots.empty();
        }, 60000);
        return replay;
    }

    // The bill market's first bill, replayed in the page's second tab.
    CWndOrderBackPlay* ReplayFromTheBillMarket()
    {
        COrderMarketView& market = BillMarket();
        ClickPageTab(3);
        const bool listed = WaitUntil([&] {
            return market.m_pWebView &&
                   RunPageScript(market.m_pWebView,
                                 "document.querySelectorAll('a[href^=\"wqprotocol://playorder\"]').length")
                           .toInt() > 0;
        });
        if (!listed)
            return nullptr;
        RunPageScript(market.m_pWebView, "document.querySelector('a[href^=\"wqprotocol://playorder\"]').click(); true");
        CWndOrderBackPlay* replay = nullptr;
        WaitUntil([&] {
            replay = market.m_tabs.size() == 2 ? dynamic_cast<CWndOrderBackPlay*>(market.m_tabs[1]) : nullptr;
            return replay && !market.m_bLoading && replay->IsWindowVisible() && !replay->Slots.empty();
        }, 60000);
        return replay;
    }

    // Waits until the replay steps through a trade (the replay time shows).
    bool WaitUntilPlaying(CWndOrderBackPlay& replay)
    {
        return WaitUntil([&] { return replay.TimeShown && !replay.Paused; }, 120000);
    }
    // Plays a paused replay, pauses a playing one.
    void ClickPlay(CWndOrderBackPlay& replay) { Click(&replay, replay.PlayRect.CenterPoint()); }
};
