// Steps of the trade scenarios: the trade panel opened from the side bar
// beside the quote list of the active pane, as the user opens it.
#pragma once

#include "quotes/ChartContainer.h"
#include "quotes/QuoteGridCtrl.h"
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
    // panel from the side bar. Answers that list, or null (the scenario
    // fails) when the list or the panel does not show.
    CQuoteGridCtrl* LoginAndOpenThePanel(CDlgTradePanel*& panel)
    {
        this->LoginAsDemo();
        CChartContainer* pane = nullptr;
        if (!this->WaitUntil([&] {
                pane = this->ActivePane();
                return pane && pane->GridView && pane->GridView->Table.RowCount() > 10;
            })) {
            ADD_FAILURE() << "the quote list did not show";
            return nullptr;
        }
        this->ClickSideEntry(CChildView::kTrade);
        if (!this->WaitUntil([&] { return (panel = Panel()) != nullptr; })) {
            ADD_FAILURE() << "the trade panel did not show";
            return nullptr;
        }
        return &pane->GridView->Table;
    }
};
