// The price edit of the trade panel: tells the panel when the user enters
// it, so that a typed price starts from the last price.
#pragma once

#include "platform/ui/Edit.h"

class CPriceEdit : public CEdit {
protected:
    void OnSetFocus(CWnd* oldWnd) override;
};
