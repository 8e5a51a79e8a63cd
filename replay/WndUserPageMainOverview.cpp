// The account page's overview (figures, statistics, the cumulative-return
// curve with its range selection) and the albums of its trade table.
#include <algorithm>
#include <cmath>

#include "common/draw/DrawHelpers.h"
#include "common/draw/FontCache.h"
#include "platform/base/CTime.h"
#include "platform/base/Clock.h"
#include "platform/ui/Gdiplus.h"
#include "replay/AccountFormats.h"
#include "replay/ProtocolCommand.h"
#include "replay/ReplayShell.h"
#include "replay/ReplyHelpers.h"
#include "replay/WndUserPageMain.h"
#include "widgets/MyMessageBox.h"
#include "widgets/PopupList.h"

namespace {

// Key of the album box's entry for all records; ChooseAlbum compares the chosen key with it to
// leave album mode instead of loading an album.
constexpr const char* kAllRecordsKey = "9999";
constexpr COLORREF kCaption = RGB(192, 206, 221);

// Takes a fraction and shows it as a percentage with two decimals, e.g. 0.1234 gives "12.34%".
CString Percent(double fraction)
{
    CString text;
    text.Format("%.2f%%", fraction * 100);
    return text;
}

CString Money(double value)
{
    CString text;
    text.Format("￥%.2f", value);
    return text;
}

// Appends the unit to the integer, e.g. (5, "天") gives "5天".
CString Count(int value, const char* unit)
{
    CString text;
    text.Format("%d%s", value, unit);
    return text;
}

} // namespace

// Parsing goes into locals first, so a reply that fails ReadAccountSummary leaves the previous
// summary, curve and extremes untouched and returns false.
bool CWndUserPageMain::ReadSummary(const Json::Value& root)
{
    // Read aside, then set under the lock that painting holds.
    AccountSummary summary;
    std::optional<std::int64_t> tradeDate;
    std::vector<ReturnPoint> points;
    if (!ReadAccountSummary(root, summary, tradeDate, points))
        return false;
    CScopeLock lock(m_dataLock);
    m_summary = summary;
    // The trade date from the reply becomes the current account's update time, but only when the
    // reply had one and m_current indexes an existing account.
    if (tradeDate && m_current >= 0 && m_current < static_cast<int>(m_accounts.size()))
        m_accounts[static_cast<std::size_t>(m_current)].UpdateTime = *tradeDate;
    // The extremes start far outside any return so the first point sets both; with no points they
    // stay at these values, which is why DrawReturnCurve passes 0 instead when m_points is empty.
    m_curveMax = -10000;
    m_curveMin = 10000;
    m_points = std::move(points);
    for (const ReturnPoint& point : m_points) {
        m_curveMax = std::max(m_curveMax, point.Value);
        m_curveMin = std::min(m_curveMin, point.Value);
    }
    return true;
}

bool CWndUserPageMain::ReadAlbumList(const Json::Value& root)
{
    // ReadAlbumList always reports success; it replaces the album names only, and the cached album
    // contents in m_albumTrades are kept.
    std::vector<std::pair<CString, CString>> albums = ReadAlbums(root);
    CScopeLock lock(m_dataLock);
    m_albums = std::move(albums);
    return true;
}

// Runs inside DrawPage's m_dataLock; it also recomputes m_accountBox, which clicks and DrawRefusal
// read later.
void CWndUserPageMain::DrawOverview(CDC* dc)
{
    const CRect& o = m_overviewArea;
    const AccountProduct* account = CurrentAccount();
    LOGFONT font{};
    GetAppFont(110, 500)->GetLogFont(&font);
    // Emptied on every paint so that with one account or none the selector can neither be clicked
    // nor be spared by DrawRefusal's dimming.
    m_accountBox.SetRectEmpty();
    if (m_accounts.size() > 1) {
        m_accountBox = CRect(o.left + 10, o.top + 2, o.left + 170, o.top + 30);
        const COLORREF border = m_accountBox.PtInRect(m_hover) ? RGB(220, 220, 0) : RGB(20, 65, 120);
        DrawRoundRectAA(dc, m_accountBox.left, m_accountBox.top, m_accountBox.Width(), m_accountBox.Height(), 4,
                        border, 1, RGB(10, 13, 23), TRUE, 255);
        DrawDropArrow(dc, kCaption, m_accountBox.right - 16, (m_accountBox.top + m_accountBox.bottom) / 2);
    }
    // Without a current account a placeholder caption is drawn in place of the name.
    DrawTextAA(dc, account ? account->Name : CString("账户名称"), kCaption, CRect(o.left + 30, o.top, o.right, o.top + 32),
               0, &font);
    dc->FillSolidRect(o.left, o.top + 32, o.Width(), 1, RGB(40, 52, 76));
    DrawReturnCurve(dc, m_curveArea);

    // The figures block starts 10 px right of the curve area that Layout sized to about 35% of the
    // overview.
    const int f = m_curveArea.right;
    const CRect block(f + 10, o.top + 42, o.right - 30, o.bottom);
    GetAppFont(100, 500)->GetLogFont(&font);
    DrawTextAA(dc, "个人实盘账户概览", RGB(230, 230, 230), CRect(block.left + 10, block.top, block.right, block.top + 14),
               0, &font);
    // The update date is shown only once a time is known; ReadSummary can set it from the summary
    // reply.
    if (account && account->UpdateTime > 0) {
        const CTime t(account->UpdateTime);
        CString updated;
        updated.Format("%d年%d月%d日最后更新", t.GetYear(), t.GetMonth(), t.GetDay());
        DrawTextAA(dc, updated, RGB(180, 180, 180), CRect(block.left, block.top, block.right, block.top + 14), 2, &font);
    }
    DrawFigures(dc, block);
}

void CWndUserPageMain::DrawFigures(CDC* dc, const CRect& block)
{
    const CRect& o = m_overviewArea;
    const int top = o.top + 66;
    // Figure boxes take (overview height - 32) / 2.5; an overview 232 px high gives boxes 80 px
    // high, and the statistics fill what is left below them.
    const int bottom = top + static_cast<int>((o.bottom - o.top - 32) / 2.5);
    const int width = block.Width() / 4;
    const struct {
        const char* caption;
        double value;
        CString text;
    } figures[4] = {{"累计收益率", m_summary.CumReturn, Percent(m_summary.CumReturn)},
                    {"累计收益额", m_summary.CumProfit, Money(m_summary.CumProfit)},
                    {"当前权益", m_summary.Equity, Money(m_summary.Equity)},
                    {"累计手续费", m_summary.CumFee, Money(m_summary.CumFee)}};
    LOGFONT caption{};
    GetAppFont(105, 500)->GetLogFont(&caption);
    for (int i = 0; i < 4; ++i) {
        const CRect box(block.left + i * width + 6, top, block.left + (i + 1) * width - 6, bottom);
        FillGradientRoundRect(dc, RGB(48, 73, 105), RGB(34, 56, 83), 45, 4, box.left, box.top, box.right, box.bottom);
        DrawTextAA(dc, figures[i].caption, RGB(161, 173, 181), CRect(box.left + 8, box.top + 4, box.right, box.top + 28),
                   0, &caption);
        LOGFONT value{};
        // The value font follows the box width, capped at 22 px: a box 180 px wide gives (180 -
        // 20) / 10 = 16 px.
        GetCachedFont(PointSizeForPixelHeight(std::min((box.Width() - 20) / 10, 22)), 500)->GetLogFont(&value);
        // A figure of exactly 0 is drawn as blank, not as "0.00%" or "￥0.00".
        DrawTextAA(dc, figures[i].value == 0 ? CString() : figures[i].text, RGB(255, 255, 255), box, 1, &value);
    }
    DrawStatistics(dc, CRect(block.left, bottom + 8, block.right, o.bottom - 8));
}

// Lays the eight statistics out as a 4 x 2 grid, i % 4 being the column and i / 4 the row, so i =
// 5 lands in the second column of the second row; each cell has its caption in the left half and
// its value in the right.
void CWndUserPageMain::DrawStatistics(CDC* dc, const CRect& cells)
{
    const struct {
        const char* caption;
        CString value;
        COLORREF color;
    } stats[8] = {{"交易天数", Count(m_summary.TradeDays, "天"), kCaption},
                  {"交易手数", Count(m_summary.TradeLots, "手"), kCaption},
                  {"日均风险度", Percent(m_summary.AvgDailyRisk), kCaption},
                  {"盈利天数", Count(m_summary.WinDays, "天"), RGB(255, 60, 57)},
                  {"交易胜率", Percent(m_summary.WinRate), RGB(255, 60, 57)},
                  {"盈亏比", [this] { CString t; t.Format("%.2f", m_summary.ProfitLossRatio); return t; }(), kCaption},
                  {"最大回撤", Percent(m_summary.MaxDrawdown), kCaption},
                  {"亏损天数", Count(m_summary.LossDays, "天"), RGB(0, 235, 0)}};
    LOGFONT font{};
    GetAppFont(100, 500)->GetLogFont(&font);
    CBrush frame(RGB(40, 52, 76));
    const int w = cells.Width() / 4, h = cells.Height() / 2;
    for (int i = 0; i < 8; ++i) {
        const CRect cell(cells.left + (i % 4) * w, cells.top + (i / 4) * h, cells.left + (i % 4 + 1) * w,
                         cells.top + (i / 4 + 1) * h);
        dc->FrameRect(&cell, &frame);
        const int middle = (cell.left + cell.right) / 2;
        DrawTextAA(dc, stats[i].caption, kCaption, CRect(cell.left, cell.top, middle - 4, cell.bottom), 2, &font);
        DrawTextAA(dc, stats[i].value, stats[i].color, CRect(middle + 4, cell.top, cell.right, cell.bottom), 0, &font);
    }
}

// Forwards to the shared label builder, which fills labels, sets lastLabel and returns the first
// label's time; DrawReturnCurve stores both ends for TimeAtX.
std::int64_t CWndUserPageMain::BuildTimeLabels(std::int64_t first, std::int64_t last, std::vector<CString>& labels,
                                               std::int64_t& lastLabel)
{
    return BuildCurveTimeLabels(first, last, labels, lastLabel);
}

// Maps a client x linearly onto the time span of the axis labels: with the plot at 100..500, x =
// 300 gives the time halfway between the first and last labels. x outside the plot extrapolates
// past either end.
std::int64_t CWndUserPageMain::TimeAtX(int x) const
{
    // A plot of zero width would divide by zero, so it answers the first label's time.
    if (m_plot.Width() <= 0)
        return m_firstLabelTime;
    return m_firstLabelTime + static_cast<std::int64_t>(static_cast<double>(x - m_plot.left) / m_plot.Width() *
                                                        static_cast<double>(m_lastLabelTime - m_firstLabelTime));
}

void CWndUserPageMain::DrawReturnCurve(CDC* dc, const CRect& area)
{
    // The plot rectangle is recomputed here with the same margins as in Layout, so hit tests use
    // the rectangle of the last paint.
    m_plot = CRect(area.left + 60, area.top + 30, area.right - 20, area.bottom - 40);
    const CurveScale scale = ComputeCurveScale(m_points.empty() ? 0 : m_curveMin, m_points.empty() ? 0 : m_curveMax);
    std::int64_t first, last;
    if (!m_points.empty()) {
        first = m_points.front().Time;
        last = m_points.back().Time;
    } else {
        const CTime now(GetLocalTime64());
        first = CTime(now.GetYear(), now.GetMonth(), 1, 0, 0, 0).GetTime();
        last = first + 9 * 86400;
    }
    std::vector<CString> labels;
    m_firstLabelTime = BuildTimeLabels(first, last, labels, m_lastLabelTime);
    // Nothing is drawn below this point when the axis is degenerate; it also keeps the divisions
    // by labels.size() - 1 and by span away from zero.
    if (labels.size() < 2 || scale.step == 0 || m_lastLabelTime == m_firstLabelTime)
        return;
    const CRect& p = m_plot;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const int x = p.left + static_cast<int>(k * p.Width() / (labels.size() - 1));
        dc->FillSolidRect(x, p.top, 1, p.Height(), RGB(60, 69, 80));
    }
    LOGFONT font{};
    GetAppFont(80, 500)->GetLogFont(&font);
    // Nine horizontal lines make eight equal intervals, labelled base + i * step as whole
    // percents.
    for (int i = 0; i <= 8; ++i) {
        const int y = p.bottom - i * p.Height() / 8;
        DrawLineAA(dc, CPoint(p.left, y), CPoint(p.right, y), RGB(60, 69, 80), 1);
        CString text;
        text.Format("%.0f%%", scale.base + i * scale.step);
        DrawTextAA(dc, text, kCaption, CRect(area.left, y - 20, p.left - 4, y + 20), 2, &font);
    }
    for (std::size_t k = 0; k < labels.size(); ++k) {
        int x = p.left + static_cast<int>(k * p.Width() / (labels.size() - 1));
        if (k == 0 && labels[k].GetLength() > 5)
            x -= 10;
        DrawTextAA(dc, labels[k], kCaption, CRect(x - 30, p.bottom, x + 30, p.bottom + 30), 1, &font);
    }
    std::vector<POINT> kept;
    const double span = static_cast<double>(m_lastLabelTime - m_firstLabelTime);
    for (const ReturnPoint& point : m_points) {
        const int x = p.left + static_cast<int>((point.Time - m_firstLabelTime) / span * p.Width());
        // Values are fractions while the scale is in percent, hence the * 100; with base -10, step
        // 5 and value 0.05 the point sits (5 + 10) / 40 = 0.375 of the height above the bottom.
        const int y = p.bottom - static_cast<int>((point.Value * 100 - scale.base) / (8 * scale.step) * p.Height());
        // Points that fall on the same pixel column collapse into one, the later point's y
        // winning, so the smoothing never gets two points at one x.
        if (!kept.empty() && kept.back().x == x)
            kept.back().y = y;
        else
            kept.push_back(POINT{x, y});
    }
    if (!kept.empty())
        DrawSmoothCurve(dc, kept.data(), static_cast<int>(kept.size()), 0.9f);
    // Selection band and date tip appear only while the mouse is inside the plot.
    if (!p.PtInRect(m_hover))
        return;
    if (m_selecting) {
        CRect band(m_pressPoint, m_hover);
        band.NormalizeRect();
        FillRectAlpha(dc, band, RGB(0, 0, 30), RGB(100, 100, 100), 1, 100);
    }
    const CString date = CTime(TimeAtX(m_hover.x)).Format("%Y-%m-%d");
    const CSize size = MeasureText(date, font);
    const CRect tip(m_hover.x + 4, m_hover.y - 20, m_hover.x + 4 + size.cx + 4, m_hover.y);
    DrawRoundRectAA(dc, tip.left, tip.top, tip.Width(), tip.Height(), 4, RGB(50, 70, 120), 1, RGB(20, 30, 40), TRUE,
                    255);
    DrawTextAA(dc, date, RGB(220, 220, 0), tip, 1, &font);
}

// The press x gives the start and the release x the end of the date range; a drag ending with no
// trades loaded only cancels the selection. m_selecting is cleared in every case.
void CWndUserPageMain::EndRangeSelection(CPoint point)
{
    if (m_selecting && !m_trades.empty()) {
        m_start = TimeAtX(m_pressPoint.x);
        m_end = TimeAtX(point.x);
        RebuildRows();
    }
    m_selecting = false;
}

// With fewer than two accounts there is nothing to choose, matching DrawOverview, which shows no
// box then.
void CWndUserPageMain::OnAccountSelector()
{
    if (m_accounts.size() < 2)
        return;
    CString key;
    {
        CScopeLock lock(m_dataLock);
        CPopupList list(this);
        for (const AccountProduct& account : m_accounts)
            list.AddItem(0, account.Id, account.Name);
        CPoint at(m_accountBox.left, m_accountBox.bottom + 1);
        ClientToScreen(&at);
        CString text;
        key = list.Popup(at.x, at.y, text, m_accountBox.Width());
    }
    if (!key.IsEmpty())
        ChooseAccount(key);
}

void CWndUserPageMain::OnAlbumBox()
{
    CString key;
    {
        CScopeLock lock(m_dataLock);
        // Albums can be deleted from the list; "全部记录" cannot.
        CPopupList list(this);
        list.AddItem(0, kAllRecordsKey, "全部记录");
        for (const auto& [id, name] : m_albums)
            list.AddItem(0, id, name, true);
        // The listener makes the popup's delete action call OnDeleteItem; a cancelled popup gives
        // an empty key, which ChooseAlbum ignores.
        list.m_pListener = this;
        CPoint at(m_albumBox.left, m_albumBox.bottom + 1);
        ClientToScreen(&at);
        CString text;
        key = list.Popup(at.x, at.y, text, m_albumBox.Width());
    }
    ChooseAlbum(key);
}

// Choosing "all records" only rebuilds when an album was in force; a different album resets the
// list, a known album uses its cached trade ids, and an unknown one is fetched before the rows are
// rebuilt.
void CWndUserPageMain::ChooseAlbum(const CString& key)
{
    if (key.IsEmpty())
        return;
    // A new choice replaces one the service refused.
    m_albumAgain.Empty();
    m_albumAgainAccount.Empty();
    if (key == kAllRecordsKey) {
        if (!m_albumId.IsEmpty()) {
            m_albumId.Empty();
            m_albumName.Empty();
            RebuildRows();
        }
        return;
    }
    const bool differs = key != m_albumId;
    if (differs)
        m_list.Reset();
    m_albumId = key;
    for (const auto& [id, name] : m_albums)
        if (id == key)
            m_albumName = name;
    if (!m_albumTrades.count(key))
        LoadAlbumDetail(key);
    if (differs)
        RebuildRows();
}

// Fetches the album's trade ids with a blocking request on the calling thread, so the UI waits for
// the reply.
void CWndUserPageMain::LoadAlbumDetail(const CString& albumId)
{
    const CString reply = ZolvaHttpClient::Instance()->OpenUrl(
        WebBaseUrl() + "/kvo/data/xAlbum!listAlbumDetail.action?albumid=" +
        EncodeQueryValue(albumId));
    Json::Value root;
    const bool passed = ParseJsonReply(reply, root);
    if (const Refusal refusal = ReadRefusal(passed, root); refusal != Refusal::None) {
        // The user's choice: refused, it is told (and the login offered) as
        // a refused load is, and the page asks again, the choice with it
        // (the new trade list shows all records).
        if (const AccountProduct* account = CurrentAccount()) {
            // The refused album and its account are kept so that ChooseAlbumAgain can repeat the
            // choice once that account's new trade list arrives.
            m_albumAgain = albumId;
            m_albumAgainAccount = account->Id;
        }
        // Clearing the offered load lets OnRefused offer the login again even if this load already
        // offered it once.
        m_offeredLoad = ~0u;
        m_loadAnswers = AnswersSoFar();
        OnRefused(refusal);
        Invalidate(FALSE);
        return;
    }
    // A failure that is not a refusal stores nothing, so the next choice of the album asks the
    // service again.
    if (!passed)
        return;
    CScopeLock lock(m_dataLock);
    // operator[] creates the entry, so even an album with no matching trades is cached and not
    // fetched again.
    std::set<std::int64_t>& album = m_albumTrades[albumId];
    album.clear();
    // Only ids present in the current trade index are kept; Candidates looks each id up in
    // m_trades anyway.
    for (std::int64_t trade : ReadAlbumTradeIds(root))
        if (m_trades.count(trade))
            album.insert(trade);
}

// The pending choice is dropped whether or not it is made, so it is repeated at most once, and
// only if the current account is still the one it was refused on.
void CWndUserPageMain::ChooseAlbumAgain()
{
    const CString album = m_albumAgain;
    const AccountProduct* account = CurrentAccount();
    const bool sameAccount = account && account->Id == m_albumAgainAccount;
    m_albumAgain.Empty();
    m_albumAgainAccount.Empty();
    if (!album.IsEmpty() && sameAccount)
        ChooseAlbum(album);
}

// The popup calls this for an album's delete action; returning false keeps the item in the popup
// list.
bool CWndUserPageMain::OnDeleteItem(CString key, CString)
{
    // Any answer other than 1 to the confirmation leaves the album alone.
    if (::MyMessageBox("您确实要删除该专辑吗?", nullptr, 1) != 1)
        return false;
    const CString reply = ZolvaHttpClient::Instance()->OpenUrl(WebBaseUrl() +
                                                               "/kvo/data/xAlbum!delAlbum.action?id=" +
                                                               EncodeQueryValue(key));
    // The album stays on the page, and in the list, unless the service
    // confirms that it is gone.
    // Refused for the lapsed login, the deletion is not made again by itself:
    // the user logs in and deletes again.
    Json::Value root;
    const bool passed = ParseJsonReply(reply, root);
    if (!passed && ReadRefusal(passed, root) == Refusal::LoginLapsed) {
        OfferLoginAgain();
        return false;
    }
    if (!passed) {
        ::MyMessageBox("删除专辑失败", nullptr, 0);
        return false;
    }
    // Only after a confirmed deletion does the album leave the names, the cached contents and a
    // pending retry.
    m_albums.erase(std::remove_if(m_albums.begin(), m_albums.end(), [&](const auto& a) { return a.first == key; }),
                   m_albums.end());
    m_albumTrades.erase(key);
    if (key == m_albumAgain)
        m_albumAgain.Empty();
    // Deleting the album in force resets the rows, checks and scroll position.
    if (key == m_albumId) {
        m_list.Reset();
        Invalidate(FALSE);
    }
    return true;
}
