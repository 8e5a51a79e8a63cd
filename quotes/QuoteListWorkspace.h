// What the compact quote list asks of the workspace it sits in (its parent
// window): the active pane and a new layout after collapsing or expanding.
#pragma once

class IChartContainer;

class IQuoteListWorkspace {
public:
    // The pane that a chosen contract goes to; null when there is none.
    virtual IChartContainer* GetActivePane() = 0;
    // Lays the workspace out again and takes the focus.
    virtual void OnQuoteListToggled() = 0;

protected:
    ~IQuoteListWorkspace() = default;
};
