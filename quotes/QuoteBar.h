// The owner-drawn text toolbar the quote views list their blocks and
// commodities in. The views make their own bars, CustomQuoteBar on the window
// kit's toolbar; a test may put a stand-in in its place for its time
// (QuoteBarStandIn). A click on an item posts UM_TOOLBAR_CLICK to the bar's
// parent: word parameter the bar's window, long parameter the item id.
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

// A new bar for a quote view: the views' own CustomQuoteBar, or what the
// stand-in in place makes. Never null.
std::unique_ptr<IQuoteBar> MakeQuoteBar();

// While it lives, the quote views made get their bars from the maker instead
// of their own; when it goes, the maker it replaced is back in place.
class QuoteBarStandIn {
public:
    using Maker = std::function<std::unique_ptr<IQuoteBar>()>;
    explicit QuoteBarStandIn(Maker maker);
    ~QuoteBarStandIn();
    QuoteBarStandIn(const QuoteBarStandIn&) = delete;
    QuoteBarStandIn& operator=(const QuoteBarStandIn&) = delete;

private:
    Maker m_replaced;
};
