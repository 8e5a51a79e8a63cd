// What the quote views ask of the chart pane that shows them and of its
// workspace. The pane (CChartContainer) implements it; the views find it as
// their parent window or are given it.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/base/CString.h"

class IChartContainer {
public:
    virtual CString GetBlockName() = 0;
    // Takes the block name and empties the pane's contract list.
    virtual void SetBlockName(const CString& name) = 0;
    virtual void SetBlockContracts(const CString& block, const std::vector<DC_Contract>& contracts) = 0;
    virtual void SetContract(const DC_Contract* contract) = 0;
    // 0 the quote list, 1 the K-line chart.
    virtual void SwitchView(int view, bool force) = 0;
    // Hands the contract to the linked panes.
    virtual void Broadcast(const DC_Contract* contract) = 0;
    virtual bool IsLinked() = 0;
    virtual void SetLinked(bool linked) = 0;
    // Of the workspace that holds the pane.
    virtual int GetPaneCount() = 0;
    virtual bool IsMaximised() = 0;

protected:
    ~IChartContainer() = default;
};
