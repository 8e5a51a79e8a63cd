// Steps of the trade scenarios: the trade panel opened from the side bar
// beside the quote list of the active pane, as the user opens it.
#pragma once

#include "quotes/ChartContainer.h"
#include "quotes/WndQuoteGird.h"
#include "shell/ChildView.h"
#include "shell/DlgTradePanelContainer.h"
#include "tests/app/AppScenario.h"
#include "trade/DlgTradePanel.h"
#include "trade/TradeResources.h"

template <class Base>
class TradePanelSteps : public Base {
protected:
    // The panel inside its host, once it shows.
    static CDlgTradePanel* Panel()
    {
        if (!TradePanelHost || !TradePanelHost->GetSafeHwnd() || !TradePanelHost->IsWindowVisible())
            return nullptr;
        CWnd* panel = TradePanelHost->GetWindow(GW_CHILD);
        if (!panel || !panel->GetDlgItem(IDC_POSITION_LIST))
            return nullptr;
        return static_cast<CDlgTradePanel*>(static_cast<CDialog*>(panel));
    }
    // Logs in, waits for the active pane's quote list and opens the trade
    // panel from the side bar; fails the scenario when either does not show.
    void LoginAndOpenThePanel(CChartContainer*& pane, CDlgTradePanel*& panel)
    {
        this->LoginAsDemo();
        ASSERT_TRUE(this->WaitUntil([&] {
            pane = this->ActivePane();
            return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
        }));
        this->ClickSideEntry(CChildView::kTrade);
        ASSERT_TRUE(this->WaitUntil([&] { return (panel = Panel()) != nullptr; })) << "the trade panel did not show";
    }
};
