// The owner-drawn text toolbar the quote views list their blocks and
// commodities in. The toolbar itself belongs to the shell; the shell installs
// a maker that wraps its toolbar in this interface. A click on an item posts
// UM_TOOLBAR_CLICK to the bar's parent: word parameter the bar's window,
// long parameter the item id.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/CString.h"
#include "platform/ui/Wnd.h"

class IQuoteBar {
public:
    virtual ~IQuoteBar() = default;
    // The bar's window (valid after CreateBar).
    virtual CWnd* Window() = 0;
    virtual BOOL CreateBar(const char* windowName, CWnd* parent, UINT id) = 0;
    // An item with an id, a caption, an int and a second text.
    virtual void AddItem(int id, const CString& caption, int data, const CString& tip) = 0;
    // The id of the first item whose second text equals tip, or -1.
    virtual int FindItem(const CString& tip) = 0;
    // The second text of the first item with the id; empty when there is none.
    virtual CString GetItemTip(int id) = 0;
    virtual void SelectItem(int id) = 0;
    virtual void RemoveAllItems() = 0;
    virtual int GetItemCount() = 0;
    // Background, pixels added to each item's text width, separators.
    virtual void SetLook(COLORREF background, int padding, bool separators, COLORREF separatorColour) = 0;
};

using QuoteBarMaker = std::function<std::unique_ptr<IQuoteBar>()>;
void SetQuoteBarMaker(QuoteBarMaker maker);
// A new bar from the installed maker; null while none is installed (the
// views then show no bars).
std::unique_ptr<IQuoteBar> MakeQuoteBar();
