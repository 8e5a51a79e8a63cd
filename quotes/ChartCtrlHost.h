// What a chart control asks of the K-line window that holds it. The K-line
// window implements it; the control finds it as its parent window.
#pragma once

#include "include/DC_Records.h"

class IChartCtrlHost {
public:
    // Whether the caption's link button is shown on this window's charts.
    virtual bool ShowLinkButton() = 0;
    // Inverts the Linked flag of the pane that holds the window.
    virtual void ToggleLinked() = 0;
    // Steps to the neighbouring contract of the window's list.
    virtual void StepContract(bool forward) = 0;
    // Switches the window to a contract chosen in the contract picker.
    virtual void ChooseContract(const DC_Contract& contract) = 0;

protected:
    ~IChartCtrlHost() = default;
};
