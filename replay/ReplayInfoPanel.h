// What the bill replay window needs of the info-panel host beside its charts.
// The host lives with the quote windows, whose library links replay, so the
// window reaches it through this interface and a factory the program installs.
#pragma once

#include <functional>
#include <memory>

#include "include/DC_Records.h"
#include "platform/ui/Wnd.h"
#include "quotes/StaticQuoteListener.h"

class IReplayInfoPanel {
public:
    virtual ~IReplayInfoPanel() = default;
    // A child window of parent; the replay source is set right after.
    virtual bool Create(CWnd* parent, UINT id) = 0;
    virtual void SetReplaySource(StaticQuoteSource* source) = 0;
    virtual void SetContract(const DC_Contract* contract) = 0;
    // Folded to its narrow column by the user.
    virtual bool IsFolded() = 0;
    virtual CWnd* Window() = 0;
};

// Without a factory the window has no info panel.
using ReplayInfoPanelFactory = std::function<std::unique_ptr<IReplayInfoPanel>()>;
ReplayInfoPanelFactory& ReplayInfoPanelMaker();
