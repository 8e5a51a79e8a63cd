// The account page, first tab of the user centre: an overview of the chosen
// live account (figures, statistics, cumulative-return curve) above the
// table of its trades, with a date range, albums, the advanced filter, check
// boxes and the start of a bill replay of the checked trades. Everything is
// loaded from the web service on timers; replies are read on the HTTP
// workers and handed to the window with UM_USERPAGE_REPLY.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <json/json.h>

#include "common/ZolvaHttpClient.h"
#include "platform/base/Sync.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Wnd.h"
#include "replay/AccountTradeList.h"
#include "replay/DlgBiaoZhu.h"
#include "replay/LoginRefusal.h"
#include "replay/TradeDetail.h"
#include "replay/TradeFilter.h"
#include "replay/UserCenterHost.h"
#include "replay/UserPageReplies.h"
#include "widgets/PopupList.h"

constexpr UINT UM_USERPAGE_REPLY = 2001;

struct TradeListState {
    int RowHeight = 30;
    int FirstRow = 0;
    std::vector<std::int64_t> Rows;
    std::set<int> Checked;
    std::vector<CRect> CheckRects;  // painted rows' check boxes, in painting order
    std::vector<int> CheckRows;     // the row index of each painted check box
    int VisibleRows = 0;
    int SelectedRow = -1;
    int ThumbOffset = 0;
    CRect Thumb;
    CRect NoteColumn;
    void Reset();
};

class CWndUserPageMain;
// The one account page of the process; null while there is none.
extern CWndUserPageMain* AccountPageInstance;
// The main view's bill button: the account's checked trades become the bill.
void StartAccountBillReplay();

class CWndUserPageMain : public CWnd, public IUrlListener, public IPopupListListener {
public:
    enum ReplyKind { kUserView = 0, kSummary = 1, kTradeList = 2, kAlbumList = 3, kNoteList = 4 };
    static constexpr UINT kChildId = 101;

    CWndUserPageMain();
    ~CWndUserPageMain() override;

    BOOL CreatePage(CWnd* parent, const CRect& rect);
    void SetOwnerHost(IUserCenterHost* owner) { m_owner = owner; }

    void Refresh();
    void RefreshIfNeeded();
    void RebuildRows();
    void StartBillReplay();
    void ApplyFilter(int direction, int openClose, int closingResult, const std::vector<CString>& codes);
    void OnUrlResponse(CString url, CString text) override;
    // Reads a reply as the kind that its url names.
    bool ParseReply(const CString& url, const CString& text);
    // refusal (optional) gets whether the service refused the reply, and why.
    bool ParseReplyOf(int kind, const CString& text, Refusal* refusal = nullptr);
    bool OnDeleteItem(CString key, CString text) override;
    void LoadAlbumDetail(const CString& albumId);
    void DrawOverview(CDC* dc);
    void DrawReturnCurve(CDC* dc, const CRect& area);
    std::int64_t BuildTimeLabels(std::int64_t first, std::int64_t last, std::vector<CString>& labels,
                                 std::int64_t& lastLabel);
    // Makes the account with the Id current and loads it (the selector's choice).
    void ChooseAccount(const CString& id);
    // The album box's choice: "9999" for all records.
    void ChooseAlbum(const CString& key);
    // Opens the annotation dialog on a row (the note cell's double click).
    void OpenNotes(int row);
    // A refused load: the user is told (and offered the login) instead of
    // seeing no trades. False when the page holds no refusal.
    bool TellRefusal();

    // State, read by the owner and by tests.
    std::atomic<int> m_state{0};
    std::atomic<bool> m_busy{false};
    bool m_needsRefresh = true;
    // The service refused a request of the current load: the page says so
    // in place of its data and asks again once the login is back (a lapsed
    // login, offered once per load) or after a pause (a busy service).
    Refusal m_refusal = Refusal::None;
    std::atomic<bool> m_loaded{false};
    std::atomic<bool> m_stop{false};
    std::vector<AccountProduct> m_accounts;
    int m_current = -1;
    std::map<std::int64_t, TradeDetail*> m_trades;
    std::set<std::string> m_breedCodes;
    TradeListState m_list;
    std::int64_t m_start = 0;
    std::int64_t m_end = 0;
    CString m_albumId;
    CString m_albumName;
    // An album choice the service refused, and the account it was made on:
    // it is made again once the page has asked for that account again.
    CString m_albumAgain;
    CString m_albumAgainAccount;
    TradeFilter m_filter;
    AccountSummary m_summary;
    std::vector<ReturnPoint> m_points;
    double m_curveMax = 0.8;
    double m_curveMin = 0;
    std::vector<std::pair<CString, CString>> m_albums;  // (Id, Name)
    std::map<CString, std::set<std::int64_t>> m_albumTrades;
    CDlgBiaoZhu m_notes;

    // Geometry of the last paint, client coordinates.
    CRect m_overviewArea, m_listArea, m_tableArea;
    CRect m_accountBox, m_albumBox, m_dateBox, m_filterButton, m_checkAll, m_replayButton, m_addButton;
    CRect m_curveArea, m_plot;
    std::int64_t m_firstLabelTime = 0, m_lastLabelTime = 0;
    bool m_selecting = false;
    CPoint m_pressPoint;
    bool m_thumbDragging = false;

    CCriticalSection m_dataLock;
    CCriticalSection m_replyLock;
    // Every request the page sent and has not had a reply to, by url: its
    // kind and the load it belongs to. Guarded by m_requestLock.
    struct PendingRequest {
        int kind = -1;
        unsigned load = 0;
    };
    std::multimap<std::string, PendingRequest> m_requests;
    CCriticalSection m_requestLock;
    // Grows with every load (refresh or another account).
    std::atomic<unsigned> m_load{0};
    // The load whose trade list is swapped in: its note list, the whole of the
    // account's notes, replaces their notes only then.
    unsigned m_tradesOfLoad = ~0u;
    // The program's logins and the user's answers to the login offer when
    // the current load started, and the last load that offered the login.
    unsigned m_loadLogins = 0;
    unsigned m_loadAnswers = 0;
    unsigned m_offeredLoad = ~0u;
    CAccountTradeHandover m_handover;

    const AccountProduct* CurrentAccount() const;
    int ScrollRange() const;
    // The table's rows as trades (the rows' Ids looked up in the trade index).
    TradeDetail* RowTrade(int row) const;
    std::int64_t TimeAtX(int x) const;

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    // Loading.
    void StartLoad();
    void Request(const CString& url, int kind);
    void RequestAccount();
    // False when no new list came.
    bool SwapInTradeList();
    // The refused album choice, made again on its account's new list.
    void ChooseAlbumAgain();
    void SwapInNoteList();
    // The notes window shows a trade of the account the page shows, or
    // nothing: it closes when the account is left, and when a new list no
    // longer holds its trade.
    void CloseNotes();
    void CloseNotesOfTradesGone();
    void OnReply(int kind, unsigned load, Refusal refusal);
    void OnRefused(Refusal refusal);
    // Asks for the current account again (the account list first when
    // there is none), as a new load.
    void Reload();
    void BeginLoad();
    void DrawRefusal(CDC* dc);
    bool ReadAccountList(const Json::Value& root);
    bool ReadTradeList(const Json::Value& root);
    bool ReadNoteList(const Json::Value& root);
    bool ReadSummary(const Json::Value& root);
    bool ReadAlbumList(const Json::Value& root);
    // Table.
    void Layout();
    void DrawPage(CDC* dc);
    void DrawList(CDC* dc);
    void DrawTable(CDC* dc);
    void DrawTableStrip(CDC* dc);
    void DrawNoAccount(CDC* dc);
    void DrawBox(CDC* dc, const CRect& box, int radius, COLORREF hoverBorder);
    void DrawTableRow(CDC* dc, int row, int top, const std::vector<int>& columns);
    std::vector<int> ColumnEdges() const;
    bool PaintedNoteCell(CPoint point, int* row) const;
    void OpenFilter();
    void PickDates();
    void ToggleCheckAll();
    void ScrollTo(int first);
    void CheckAllRows();
    std::vector<TradeDetail*> Candidates() const;
    // Overview.
    void DrawFigures(CDC* dc, const CRect& block);
    void DrawStatistics(CDC* dc, const CRect& cells);
    void OnAccountSelector();
    void OnAlbumBox();
    void EndRangeSelection(CPoint point);

    IUserCenterHost* m_owner = nullptr;
    CImageList m_images;
    CPoint m_hover{-1, -1};
    CPoint m_lastMouse{-1, -1};
};
