#include "replay/BillReplayTab.h"

#include <utility>

#include "replay/WndOrderBackPlay.h"

namespace {

// The bill replay window as a tab of a page; it asks that page to close it.
class CBillReplayTabWindow : public CWndOrderBackPlay, public IBillReplayTab, private IBillReplayOwner {
public:
    explicit CBillReplayTabWindow(CloseReplayTabFn close)
        : CWndOrderBackPlay(static_cast<IBillReplayOwner*>(this)), m_close(std::move(close))
    {
        // Unseen until its host shows its tab.
        Seen = false;
    }
    CWnd* Window() override { return this; }
    void ClearCards() override { CWndOrderBackPlay::ClearCards(); }
    void AddCard(TradeDetail* trade, bool last) override { CWndOrderBackPlay::AddCard(trade, last); }
    void OnSplitLayout(int rows, int cols) override { SetGrid(rows, cols); }
    // A replay that the user no longer sees is paused; showing it again
    // leaves it paused until the user plays it, once the user saw it begin.
    // A bill whose beginning the user has not seen (it came while the tab
    // was unseen, or the user left during its title card) begins when it is
    // shown, from its title card.
    void OnTabShown(bool shown) override
    {
        SetNotesVisible(shown);
        if (!shown)
            PauseIfRunning();
        SetSeen(shown);
    }

private:
    void CloseReplayTab(CWnd* window) override
    {
        if (m_close)
            m_close(window);
    }
    CloseReplayTabFn m_close;
};

}  // namespace

BillReplayTabFactory& GetBillReplayTabFactory()
{
    static BillReplayTabFactory factory;
    return factory;
}

IBillReplayTab* CreateBillReplayTab(CWnd* parent, UINT id, CloseReplayTabFn close)
{
    if (const BillReplayTabFactory& factory = GetBillReplayTabFactory())
        return factory(parent, id, std::move(close));
    auto* window = new CBillReplayTabWindow(std::move(close));
    if (!window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id)) {
        delete window;
        return nullptr;
    }
    return window;
}
