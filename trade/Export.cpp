// The library's two entry points, bound by name by the host.
#include <new>

#include "include/ITradePanel.h"
#include "trade/DlgTradePanel.h"
#include "trade/TradeApp.h"

namespace {
CTradeApp theApp;
[[maybe_unused]] const BOOL g_started = theApp.InitInstance();
}  // namespace

extern "C" ITradePanel* CreateTradePanel()
{
    CDlgTradePanel* panel = new (std::nothrow) CDlgTradePanel;
    return panel ? static_cast<ITradePanel*>(panel) : nullptr;
}

extern "C" void DeleteTradePanel(ITradePanel* panel)
{
    panel->Close();
    delete panel;
}
