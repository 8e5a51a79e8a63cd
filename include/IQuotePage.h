// What a workspace asks of the quote page it lives on (CPageQuote): the
// page's windows implement it, so a workspace finds it through its parent.
// Optional: a workspace on a page without it has no caption to save its
// layout under, and its save command does nothing.
#pragma once

#include "platform/base/CString.h"

class IQuotePage {
public:
    // The caption of the page's current workspace tab.
    virtual CString GetCurrentCaption() const = 0;

protected:
    ~IQuotePage() = default;
};
