// The window that replays a bill: a strip of cards at the bottom, one per
// trade in time order, and above it the replay charts of the current card's
// contract with a period toolbar and the info panel. Going to a card loads
// the charts for a window of time around the trade, plays its voice notes
// and steps the charts through it, fast-forwarding the gaps between trades.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/Wnd.h"
#include "quotes/CXGlancerCtrl.h"
#include "replay/BackPlayChartManager.h"
#include "replay/ReplayPseudoTimers.h"
#include "replay/TradeDetail.h"

class CBiaoZhuTipWnd;
class CDlgBiaoZhu;
class CPngBtnToolbar;
class IPiZhuMgr;

// Posted to itself when the owner has added the bill's last trade.
constexpr UINT UM_BILL_DATA_READY = 9010;

// The page that holds the replay window in one of its tabs.
class IBillReplayOwner {
public:
    // Closes the tab that holds the window and selects the first tab.
    virtual void CloseReplayTab(CWnd* window) = 0;

protected:
    ~IBillReplayOwner() = default;
};

struct ReplayCard {
    CString Month;
    DC_Contract Contract;
    CString Title;  // breed name followed by the month
    std::vector<TradeDetail*> Trades;
};

// How a card's title shows: the text (shortened when too long) and its face.
struct CardTitleLook {
    CString Text;
    CFont* Font = nullptr;
};

struct CardSlot {
    int Index = 0;
    CRect Card;
    CRect NoteIcon;
};

class CWndOrderBackPlay : public CWnd {
public:
    static constexpr int kCardWidth = 160;
    static constexpr int kStripHeight = 170;
    static constexpr int kToolbarHeight = 26;
    // The width of a card's title: the card inset 10 pixels on each side,
    // the title 14 pixels in and ending 4 pixels before the note icon.
    static constexpr int kCardTitleWidth = kCardWidth - 20 - 14 - 46 - 4;
    static constexpr UINT kToolbarId = 201;
    static constexpr UINT kInfoPanelId = 301;
    static constexpr UINT_PTR kTitleTimer = 101;
    static constexpr UINT_PTR kStepTimer = 102;
    static constexpr UINT_PTR kRepaintTimer = 200;
    static constexpr UINT_PTR kScrollTimer = 201;

    // notes: the trades' annotations (the bill replay manager unless given).
    explicit CWndOrderBackPlay(IBillReplayOwner* owner = nullptr, IPiZhuMgr* notes = nullptr);
    ~CWndOrderBackPlay() override;

    void ClearCards();
    void AddCard(TradeDetail* trade, bool last);
    // A card whose charts have their data plays at once, without a title
    // card, unless one is asked for.
    void GoToCard(int index, bool titleCard = false);
    void SetPseudoTimer(UINT_PTR id, DWORD intervalMs);
    void KillPseudoTimer(UINT_PTR id);
    // What the pages that hold the window ask of it.
    void SetNotesVisible(bool visible);
    // A replay that has begun (its title card included) pauses.
    void PauseIfRunning();
    // Whether the user can see the window, as its page and tab say. A bill
    // handed over while it is unseen waits at its first card's lead-in, its
    // voices not queued, until it is seen; then it begins.
    void SetSeen(bool seen);
    // Pausing holds the trades' voices where they are; playing goes on with them.
    void SetPaused(bool paused);
    void SetGrid(int rows, int cols);
    static CardTitleLook FitCardTitle(CDC* dc, const CString& title, int width);
    // The replay time the control strip shows: empty before a card plays,
    // the card's own start while its title card shows.
    CString ReplayTimeText() const;

    CBackPlayChartManager ChartManager;
    // The quote windows' info panel, fed by the chart manager.
    std::unique_ptr<CCXGlancerCtrl> InfoPanel;
    std::unique_ptr<CPngBtnToolbar> Toolbar;
    std::unique_ptr<CDlgBiaoZhu> NoteDialog;
    std::unique_ptr<CBiaoZhuTipWnd> NoteTip;
    const TradeDetail* TipTrade = nullptr;

    std::vector<std::unique_ptr<ReplayCard>> Cards;
    int Current = -1;
    std::vector<CardSlot> Slots;

    // The replay clock.
    std::int64_t Time = 0;
    int SubStep = 0;
    std::int64_t WindowStart = 0;
    std::int64_t WindowEnd = 0;
    int Jump = 0;
    DWORD StepInterval = 0;
    bool Paused = false;
    bool Ended = false;
    bool TimeShown = false;
    bool Seen = true;
    // The user has seen the bill's play begin. Until then the bill has not
    // started for the user: unseen before the data came, during its title
    // card or before it, it begins once seen, from its title card.
    bool StartSeen = false;
    // The bill's start went unseen: it begins (again) once seen.
    bool BeginWhenSeen = false;

    int TitleState = 0;
    int TitleCounter = 0;
    CString TitleTime;
    CString TitleText;

    int ScrollOffset = 0;
    bool Dragging = false;
    int HoverCard = -1;
    int HoverButton = 0;  // 1 play, 2 stop, 3 forward, 4 backward, 5 thumb, 6 note icon
    CRect PlayRect, StopRect, ForwardRect, BackwardRect, ThumbRect;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnMouseLeave() override;
    void OnShowWindow(BOOL show, UINT status) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void BuildToolbar();
    void RecalcLayout(int cx, int cy);
    void OnTimerTick(UINT_PTR id);
    void TitleTick();
    void Step();
    void ScrollTick();
    void StopStepping();
    // The voices this replay queued (and held) go.
    void DropVoices();
    void EndTitleCard();
    void BeginPlay();
    void RestartStepTimer(DWORD interval);
    bool MergeNextCard();
    void ChooseSpeed();
    int StripTop() const;
    int PanelWidth();
    TradeDetail* CurrentTrade() const;
    IPiZhuMgr& Notes();
    void ShowInfoPanel(bool show);
    bool HandleControlClick(CPoint point);
    void OpenNoteDialog(TradeDetail* trade);
    void UpdateNoteTip(CPoint point);
    void HideNoteTip();
    int MaxOffset() const;
    // The raised card and lit button follow the pointer: SetHover from a
    // point of the client area, FollowPointer from where the pointer is now
    // (after the strip scrolled or the cards changed under it), ClearHover
    // once the pointer is elsewhere or the window unseen.
    void SetHover(CPoint point);
    void FollowPointer();
    void ClearHover();

    // Geometry of the control strip and the cards, shared by painting and the mouse.
    void LayoutControls(const CRect& client);
    void BuildSlots(const CRect& client);
    int CardAt(CPoint point, bool* onNoteIcon);

    // Painting.
    void Draw(CDC* dc);
    void DrawControls(CDC* dc, const CRect& client);
    void DrawCards(CDC* dc, const CRect& client);
    void DrawCard(CDC* dc, const ReplayCard& card, int index, const CRect& rect);
    void DrawTitleCard(CDC* dc, const CRect& client);

    IBillReplayOwner* m_owner;
    IPiZhuMgr* m_notes;
    ReplayPseudoTimers m_timers;
};
