// The narrow quote list at the left edge of a workspace: one card a contract
// for the main contracts, the favourites or a search result, with a button
// that adds a contract to the favourites or removes it. Quotes only trigger
// a repaint; the cards read the centre's snapshots while painting.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "common/QuoteDataClient.h"
#include "platform/base/CArchive.h"
#include "platform/ui/Wnd.h"
#include "quotes/UserBlockStore.h"
#include "widgets/MyEdit.h"

class KeyWizardEntries;

constexpr UINT IDC_SIMPLE_SEARCH = 1000;
constexpr UINT IDB_SIMPLE_SEARCH = 323;

class CWndSimpleQuote : public CWnd, public CQuoteDataClient, public IBlockNotify {
public:
    CWndSimpleQuote();
    ~CWndSimpleQuote() override;

    int OnQuote(int reserved, const DC_ContractQuote* quote) override;
    void OnBlockChanged(CString blockName) override;
    void SubscribeAll();
    void Serialize(CArchive& ar);
    // Runs the search for the text of the search box.
    void Search();

    CMyEdit SearchEdit;
    int ListKind = 0;
    std::vector<DC_Contract> Contracts;
    int TopIndex = 0;
    bool Collapsed = true;
    CRect SearchRect;
    CRect MainTabRect;
    CRect UserTabRect;
    CRect CollapseRect;

    // The card rectangle of a list index (from TopIndex); empty above it.
    CRect CardRect(int index) const;
    CRect FavouriteButton(const CRect& card) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Draw(CDC* dc);
    void DrawCollapsed(CDC* dc, const CRect& client, bool hot);
    void DrawExpanded(CDC* dc, const CRect& client, const CPoint& cursor, bool inside);
    void DrawCard(CDC* dc, DC_Contract& contract, const CRect& card, const CPoint& cursor, bool hover);
    void LoadMainContracts();
    void ShowFavourites();
    void ClickCard(int index, const CPoint& point);
    void ToggleCollapsed();
    CPoint CursorPoint() const;

    CFont m_font;
    std::unique_ptr<KeyWizardEntries> m_search;
    bool m_listening = false;
    bool m_creating = false;
    // The window the centre's thread posts to; null outside its life.
    std::atomic<HWND> m_postTarget{nullptr};
};
