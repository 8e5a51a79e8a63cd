// The process-wide end of the link between the quote views and the shell's
// trade-panel host.
#include "quotes/TradePanelLink.h"

ITradePanelContractSink*& TradePanelContractSink()
{
    static ITradePanelContractSink* sink = nullptr;
    return sink;
}
