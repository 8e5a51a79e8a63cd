// What a quote table asks of the window that holds it: the block it shows,
// and where the row order goes after loads, sorts and row drops.
#pragma once

#include <vector>

#include "include/DC_Records.h"
#include "platform/base/CString.h"

class IQuoteGridOwner {
public:
    // "HOT", "USER", "MI" or an exchange code; empty when nothing is shown.
    virtual CString GridBlockName() const = 0;
    // The rows in display order after a load or a sort.
    virtual void SetRowOrder(const std::vector<DC_Contract>& contracts) = 0;
    // The rows in their new order after the user dragged one.
    virtual void OnRowsReordered(const std::vector<DC_Contract>& contracts) = 0;
    // Loads the table again for the block shown.
    virtual void LoadBlock() = 0;

protected:
    ~IQuoteGridOwner() = default;
};
