// The quote views' own block and commodity bars, on the window kit's owner-drawn
// text toolbar.
#pragma once

#include <memory>

#include "quotes/QuoteBar.h"
#include "widgets/CustomToolbar.h"

// Adapts the IQuoteBar interface onto one owned CCustomToolbar. The bar object is itself the
// window it hands out. Finding, selecting, clearing and counting items pass straight to the
// toolbar, and the count is the size of its item vector. Make returns a fresh instance behind the
// interface pointer.
class CustomQuoteBar : public IQuoteBar {
public:
    CWnd* Window() override { return &m_bar; }
    BOOL CreateBar(const char* windowName, CWnd* parent, UINT id) override;
    void AddItem(int id, const CString& caption, int data, const CString& tip) override;
    int FindItem(const CString& tip) override { return m_bar.FindItem(tip); }
    CString GetItemTip(int id) override;
    void SelectItem(int id) override { m_bar.SelectItem(id); }
    void RemoveAllItems() override { m_bar.RemoveAllItems(); }
    int GetItemCount() override { return static_cast<int>(m_bar.m_items.size()); }
    void SetLook(COLORREF background, int padding, bool separators, COLORREF separatorColour) override;

    static std::unique_ptr<IQuoteBar> Make() { return std::make_unique<CustomQuoteBar>(); }

private:
    CCustomToolbar m_bar;
};
