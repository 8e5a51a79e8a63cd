// The chart control's answers to the chart window: indicator and context
// menus, pane close boxes, wheel turns, the link button, replay choices, the
// keyboard filter, the drawings file and the bill-replay trade marks.
#include <cstring>
#include <ctime>
#include <memory>

#include "common/Paths.h"
#include "include/IBillReplay.h"
#include "include/IMarketReplay.h"
#include "include/InstalledService.h"
#include "include/ITickvault.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messaging.h"
#include "quotes/ChartContainerLink.h"
#include "quotes/ChartCtrl.h"
#include "quotes/ChartCtrlHost.h"
#include "quotes/ChartMessages.h"
#include "quotes/DlgMiniHisDynaChart.h"
#include "quotes/DlgModiParams.h"
#include "quotes/DlgSelContract.h"
#include "quotes/DlgSelTime.h"
#include "quotes/FormulaCatalogue.h"
#include "quotes/UserBlockStore.h"

namespace {
// Ids of the indicator entries start here. The handlers accept ids from 5000 whose map entry names
// an indicator.
constexpr UINT FIRST_INDICATOR_MENU_ID = 5001;
constexpr int HIT_INDICATOR_LINE = 2;
constexpr int HIT_SHAPE = 3;
constexpr int HIT_INDICATOR_CAPTION = 6;
constexpr int HIT_INDICATOR_NAME = 7;
constexpr int CHART_DELETE_ALL_SHAPES = 25;
constexpr LPARAM KLINE_INVERT_COMMAND = 3002;
constexpr std::int64_t MIN_REPLAY_BAR_TIME = 10000;

// Turns seconds since the epoch into a local calendar date packed as year × 10000 + month × 100 +
// day.
int LocalDate(std::int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}

// Null until SetChartDrawDoneHook is called; OnDrawDone does nothing while it is null.
void (*g_drawDoneHook)() = nullptr;
}  // namespace

void SetChartDrawDoneHook(void (*hook)())
{
    g_drawDoneHook = hook;
}

// Built once, on the first call, with the real dialogs. The returned reference lets others replace
// any hook, and callers skip a hook left empty.
ChartDialogHooks& ChartDialogHooks::Instance()
{
    static ChartDialogHooks hooks = [] {
        ChartDialogHooks made;
        made.EditParams = CDlgModiParams::Edit;
        made.TimeLocator = [](CWnd* target, std::int64_t time) {
            CDlgSelTime dialog(target);
            dialog.Time = time;
            dialog.Target = dynamic_cast<IChartCmdNotify*>(target);
            dialog.DoModal();
        };
        made.MiniHistory = [](CWnd* owner, const DC_Contract& contract, int tradingDay) {
            CDlgMiniHisDynaChart dialog(owner);
            dialog.Contract = contract;
            dialog.Day = tradingDay;
            dialog.DoModal();
        };
        return made;
    }();
    return hooks;
}

// Edits a copy of the item's settings, so a cancelled dialog changes nothing. After OK the
// parameters may be saved as the catalogue default. AddFormula with replace true then removes the
// same-named item and builds it again with the new parameters.
void CCChartCtrl::EditIndicatorParams(CFormulaItem* item)
{
    auto& edit = ChartDialogHooks::Instance().EditParams;
    FormulaInfo info;
    info.Id = item->Id;
    info.Name = item->Name;
    info.Params = item->Params;
    info.OnMainPane = item->OnMainPane;
    info.Remark = item->Remark;
    bool saveAsDefault = false;
    if (!edit || !edit(this, info.Name, info.Params, saveAsDefault))
        return;
    if (saveAsDefault)
        FormulaCatalogue::Instance().SaveFormulaParams(info.Name, info.Params);
    AddFormula(info.Name, &info, true);
}

void CCChartCtrl::OpenTimeLocator(std::int64_t barTime)
{
    // The dialog opens for the parent window, which it also uses as its command target when that
    // window implements IChartCmdNotify.
    if (auto& open = ChartDialogHooks::Instance().TimeLocator)
        open(GetParent(), barTime);
}

void CCChartCtrl::OpenMiniHistory(int tradingDay)
{
    if (auto& open = ChartDialogHooks::Instance().MiniHistory)
        open(this, m_contract, tradingDay);
}

CWnd* CCChartCtrl::GrandParent() const
{
    CWnd* parent = GetParent();
    return parent ? parent->GetParent() : nullptr;
}

// Reads the flag from the grandparent container; false when that window is missing or is not an
// IChartContainer.
bool CCChartCtrl::IsPaneLinked()
{
    auto* pane = dynamic_cast<IChartContainer*>(GrandParent());
    return pane ? pane->IsLinked() : false;
}

// With TPM_RETURNCMD the chosen id comes back as the result, or 0 when the menu is dismissed,
// instead of arriving as a command message.
UINT CCChartCtrl::TrackMenu(CMenu& menu)
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    return static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, cursor.x, cursor.y, this));
}

// paneFilter: -1 every indicator, 0 overlays of the price pane only, 1 pane indicators only.
UINT CCChartCtrl::AppendIndicatorMenu(CMenu& menu, int paneFilter)
{
    std::vector<FormulaInfo> all;
    FormulaCatalogue& catalogue = FormulaCatalogue::Instance();
    catalogue.Find("MACD");  // fills the catalogue on first use
    catalogue.GetAll(all);
    m_menuMap.clear();
    UINT id = FIRST_INDICATOR_MENU_ID;
    for (const FormulaInfo& info : all) {
        if (paneFilter == 0 && !info.OnMainPane)
            continue;
        if (paneFilter == 1 && info.OnMainPane)
            continue;
        m_menuMap[id] = info.Name;
        menu.AppendMenu(MF_STRING, id, info.Name);
        ++id;
    }
    return id;
}

// ---- Left button ------------------------------------------------------------

void CCChartCtrl::OnChartLButtonUp(int x, int y)
{
    if (!m_chart)
        return;
    ChartHitInfo hit;
    m_chart->HitTest(&hit, x, y);
    // A caption click opens that indicator's menu, and a click on its name opens the list of
    // replacements for its pane; any other hit does nothing.
    if (hit.Kind == HIT_INDICATOR_CAPTION)
        IndicatorMenu(hit.Id);
    else if (hit.Kind == HIT_INDICATOR_NAME)
        IndicatorChoiceMenu(hit.Id);
}

void CCChartCtrl::IndicatorChoiceMenu(int groupId)
{
    CFormulaItem* item = nullptr;
    {
        CScopeLock lock(&m_lock);
        item = FindByGroup(groupId);
    }
    if (!item)
        return;
    // Only the pane is kept: the item may be gone once the menu returns.
    const int pane = item->Id;
    item = nullptr;
    CMenu menu;
    menu.CreatePopupMenu();
    // The price pane offers overlays only; a sub pane offers pane indicators only.
    AppendIndicatorMenu(menu, pane == 0 ? 0 : 1);
    const UINT chosen = TrackMenu(menu);
    // A dismissed menu gives 0, which fails the range check. The chosen indicator takes the pane's
    // place because AddFormula removes what sits there. A name already shown elsewhere stays where
    // it is.
    if (chosen >= 5000 && !m_menuMap[chosen].IsEmpty()) {
        AddIndicatorByName(m_menuMap[chosen], pane);
        RememberIndicators();
    }
}

void CCChartCtrl::IndicatorMenu(int groupId)
{
    CFormulaItem* item = nullptr;
    {
        CScopeLock lock(&m_lock);
        item = FindByGroup(groupId);
    }
    if (!item)
        return;
    item = nullptr;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1001, "重新加载");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 1004, "参数设置");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 1003, "移除");
    const UINT chosen = TrackMenu(menu);
    // The menu's loop runs every message: a data reset or a re-creation may
    // have removed the indicator meanwhile. It is looked up again by its
    // group and nothing is done when it is gone.
    {
        CScopeLock lock(&m_lock);
        item = FindByGroup(groupId);
    }
    if (!item)
        return;
    // Reload is posted and runs later from the message queue. Removal is sent, so the indicator is
    // gone before RememberIndicators stores the list.
    if (chosen == 1001) {
        PostMessage(UM_FORMULA_TASK, FORMULA_TASK_RELOAD, reinterpret_cast<LPARAM>(item->Formula));
    } else if (chosen == 1004) {
        EditIndicatorParams(item);
    } else if (chosen == 1003) {
        SendMessage(UM_FORMULA_TASK, FORMULA_TASK_REMOVE, reinterpret_cast<LPARAM>(item->Formula));
        RememberIndicators();
    }
    if (m_chart)
        m_chart->RecalcAll();
}

// ---- Right button -----------------------------------------------------------

void CCChartCtrl::OnChartRButtonUp(const ChartHitInfo* hit)
{
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // The crosshair is turned on at the click before any menu opens.
    if (m_chart) {
        m_chart->ShowCrosshair(true);
        m_chart->Redraw();
    }
    // Without a hit record the kind is 0, and the general context menu opens.
    const int kind = hit ? hit->Kind : 0;
    if (kind == HIT_INDICATOR_CAPTION || kind == HIT_INDICATOR_LINE)
        IndicatorMenu(hit->Id);
    else if (kind == HIT_SHAPE)
        // The engine's shapes are its IKShape objects (their only base); the
        // hit record names the shape class, which stays on the engine's side.
        ShapeMenu(reinterpret_cast<IKShape*>(hit->Shape));
    else
        ContextMenu(hit);
}

void CCChartCtrl::ShapeMenu(IKShape* shape)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1002, "样式设置");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 1000, "删除");
    menu.AppendMenu(MF_STRING, 1001, "全部删除");
    const UINT chosen = TrackMenu(menu);
    // 0 means the menu was dismissed; every other choice ends in a redraw.
    if (!m_chart || chosen == 0)
        return;
    if (chosen == 1000)
        m_chart->DeleteShape(shape);
    else if (chosen == 1001)
        m_chart->DoCommand(CHART_DELETE_ALL_SHAPES);
    else if (chosen == 1002)
        m_chart->EditShapeStyle(shape);
    m_chart->Redraw();
}

void CCChartCtrl::ContextMenu(const ChartHitInfo* hit)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1030, "选择合约");
    // Both submenus are held at function scope, so their handles stay valid until the popup
    // returns.
    CMenu layouts;
    CMenu indicators;
    if (ValidContract()) {
        menu.AppendMenu(MF_STRING, 1000, "加入自选");
        menu.AppendMenu(MF_STRING, 1002, "查找K线");
        menu.AppendMenu(MF_STRING, 1003, "行情回放");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 1004, "K线反转");
        menu.AppendMenu(MF_SEPARATOR);
        layouts.CreatePopupMenu();
        // Entries 1..6 get ids 2000..2005 (1999 + n), which RunContextCommand turns back into pane
        // counts.
        for (int n = 1; n <= 6; ++n)
            {
            CString caption;
            caption.Format("%d图组合", n);
            layouts.AppendMenu(MF_STRING, 1999 + n, caption);
        }
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(layouts.m_hMenu), "视图组合");
        menu.AppendMenu(MF_SEPARATOR);
        indicators.CreatePopupMenu();
        AppendIndicatorMenu(indicators, -1);
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(indicators.m_hMenu), "加载指标");
    }
    // The split entries appear even without a valid contract; they get a separator only when the
    // contract entries are there.
    if (ShowStripAlways) {
        if (ValidContract())
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, 1007, "上下拆分");
        menu.AppendMenu(MF_STRING, 1008, "左右拆分");
    }
    RunContextCommand(TrackMenu(menu), hit);
}

void CCChartCtrl::RunContextCommand(UINT id, const ChartHitInfo* hit)
{
    // Without a hit the bar time is 0, which StartReplayAt rejects.
    const std::int64_t barTime = hit ? static_cast<std::int64_t>(hit->BarTime) : 0;
    // The chosen contract goes to the parent window, and only when that window implements
    // IChartCtrlHost.
    if (id == 1030) {
        CDlgSelContract picker(this);
        if (picker.DoModal() == IDOK)
            if (auto* host = dynamic_cast<IChartCtrlHost*>(GetParent()))
                host->ChooseContract(picker.ChosenContract);
    } else if (id == 1000) {
        UserBlockStore::Instance().AddContract(m_contract, "USER");
    } else if (id == 1002) {
        OpenTimeLocator(barTime);
    } else if (id == 1003) {
        StartReplayAt(barTime);
    } else if (id == 1004) {
        // Posted to the parent as a toolbar click, so the window handles the inversion as it would
        // from its toolbar.
        if (CWnd* parent = GetParent())
            parent->PostMessage(UM_TOOLBAR_CLICK, 0, KLINE_INVERT_COMMAND);
    } else if (id >= 2000 && id <= 2005) {
        SetPaneCount(static_cast<int>(id - 1999));
        FillEmptyPanes();
        if (!m_intraday)
            RememberIndicators();
    } else if (id == 1007 || id == 1008) {
        // wParam 0 asks the container for a top/bottom split (1007), and 1 for a left/right split
        // (1008).
        if (CWnd* container = GrandParent())
            container->PostMessage(UM_SPLIT_WINDOW, id == 1007 ? 0 : 1, 0);
    } else if (id >= 5000 && !m_menuMap[id].IsEmpty()) {
        AddIndicatorByName(m_menuMap[id], -1);
        RememberIndicators();
    }
}

// Times at or below MIN_REPLAY_BAR_TIME start nothing, and that includes the 0 of a missing hit.
// For period kinds of 5 and above, the start moves back to the trading-day start of the bar's
// local date. The replay then runs from there up to the current time, and only when a replay
// service is installed.
void CCChartCtrl::StartReplayAt(std::int64_t barTime)
{
    if (barTime <= MIN_REPLAY_BAR_TIME || !ValidContract())
        return;
    std::int64_t start = barTime;
    if (m_periodKind >= 5)
        start = ChartTradingDayStart(*m_contract.Breed, LocalDate(barTime));
    if (IMarketReplay* replay = InstalledService<IMarketReplay>::Get()) {
        replay->ShowTimeCenter(true);
        replay->PlayFrom(start, static_cast<std::int64_t>(std::time(nullptr)));
    }
}

void CCChartCtrl::OnReplayRange(ChartTimeSpan* span)
{
    // Takes ownership of the span at once, so it is deleted on every return, the early one
    // included.
    std::unique_ptr<ChartTimeSpan> owned(span);
    if (!span || !ValidContract())
        return;
    std::int64_t start = span->FirstTime;
    if (m_periodKind >= 5)
        start = ChartTradingDayStart(*m_contract.Breed, LocalDate(span->FirstTime));
    if (IMarketReplay* replay = InstalledService<IMarketReplay>::Get()) {
        replay->ShowTimeCenter(true);
        replay->PlayFrom(start, span->LastTime);
    }
}

// ---- Clicks, wheel, link button ----------------------------------------------

LRESULT CCChartCtrl::OnChartClick(WPARAM what, LPARAM value)
{
    if (what == CHART_CLICK_STRIP || what == CHART_CLICK_SWITCH) {
        // The K-line window shows or hides the info panel, or switches
        // between its K-line and intraday charts.
        if (CWnd* parent = GetParent())
            parent->PostMessage(UM_CHART_CLICK, what, 0);
    } else if (what == CHART_CLICK_CLOSE && value > 0) {
        ClosePane(static_cast<int>(value));
    } else if (what == CHART_CLICK_CLOSE) {
        if (CWnd* container = GrandParent())
            container->PostMessage(UM_SPLIT_WINDOW, 2, 0);
    }
    return 0;
}

// Drops the pane's indicators and renumbers those above under the lock, then removes the pane from
// the chart. Example: closing pane 2 of four moves pane 3's indicators to pane 2.
void CCChartCtrl::ClosePane(int pane)
{
    {
        CScopeLock lock(&m_lock);
        for (std::size_t i = m_formulas.size(); i-- > 0;)
            if (m_formulas[i]->Id == pane)
                RemoveFormula(m_formulas[i]);
        ShiftPanesAbove(pane);
    }
    if (m_chart) {
        m_chart->RemovePane(pane);
        m_chart->Redraw();
    }
    RememberIndicators();
}

void CCChartCtrl::OnChartWheel(WPARAM delta)
{
    // The wheel delta is the signed low word: 120 steps forward, while 0xFF88 (-120) steps back.
    const short signedDelta = static_cast<short>(delta & 0xFFFF);
    if (auto* host = dynamic_cast<IChartCtrlHost*>(GetParent()))
        host->StepContract(signedDelta > 0);
    // Focus returns to the chart after the host may have switched contracts.
    if (m_chart)
        m_chart->SetFocus();
}

void CCChartCtrl::OnMaxButton()
{
    auto* host = dynamic_cast<IChartCtrlHost*>(GetParent());
    if (!host)
        return;
    // The host flips the pane's flag; the button then shows the state read back from the
    // container.
    host->ToggleLinked();
    if (m_chart) {
        m_chart->SetMaxButton(true, IsPaneLinked());
        m_chart->Redraw();
    }
}

void CCChartCtrl::OnDrawDone()
{
    if (g_drawDoneHook)
        g_drawDoneHook();
}

// ---- Keyboard ---------------------------------------------------------------

BOOL CCChartCtrl::PreTranslateMessage(MSG* msg)
{
    // A key that acted here is consumed: the pane around the chart must not
    // act on the same press too (Escape would leave the chart for the quote
    // list, Enter would switch a daily chart to intraday).
    if (msg->message == WM_KEYDOWN && m_chart) {
        DC_KData bar{};
        // Enter opens the one-day chart only for period kind 5 with count 1 and a cursor bar that
        // has a time. Escape is consumed only while a cursor bar exists; otherwise the key reaches
        // the pane.
        if (msg->wParam == VK_RETURN && m_periodKind == 5 && m_periodCount == 1 && m_chart->GetCursorBar(&bar) &&
            bar.Time > 0) {
            OpenMiniHistory(bar.TradingDay);
            return TRUE;
        }
        if (msg->wParam == VK_ESCAPE && m_chart->GetCursorBar(&bar)) {
            m_chart->ShowCrosshair(false);
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(msg);
}

// ---- Drawings and trade marks ----------------------------------------------

namespace {
// The codes come from the web service: like the centre's cache names, only
// plain parts (letters, digits, '_', '-', '.', never "." or "..") may name a
// file, so no code can lead the path out of the drawings folder.
bool IsPlainNamePart(const char* text, std::size_t size)
{
    // strnlen is bounded by the buffer, so a part that fills the whole buffer has no terminator
    // and is rejected; the strcmp calls after it then stay inside the buffer. Example: "rb"
    // passes, while "a/b" and ".." fail.
    const std::size_t length = strnlen(text, size);
    if (length == 0 || length == size || std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return false;
    }
    return true;
}
}  // namespace

// Empty when the contract lacks a breed or exchange, or when any code part fails the check.
// Otherwise the path is exchange_breed_month_kind_count.shape in user\shape under the module
// folder. Example: kind 5 and count 1 end the name in _5_1.shape, so each period keeps its own
// drawings.
CString CCChartCtrl::DrawingsPath() const
{
    if (!m_contract.Breed || !m_contract.Breed->Exchange)
        return CString();
    const char* exchange = m_contract.Breed->Exchange->Code;
    const char* breed = m_contract.Breed->Code;
    if (!IsPlainNamePart(exchange, sizeof m_contract.Breed->Exchange->Code) ||
        !IsPlainNamePart(breed, sizeof m_contract.Breed->Code) ||
        !IsPlainNamePart(m_contract.Month, sizeof m_contract.Month))
        return CString();
    CString name;
    name.Format("%s_%s_%s_%d_%d.shape", exchange, breed, m_contract.Month, m_periodKind, m_periodCount);
    return GetModuleDir() + "\\user\\shape" + "\\" + name;
}

void CCChartCtrl::LoadDrawings()
{
    const CString path = DrawingsPath();
    // An empty path loads nothing and leaves the chart's shapes as they are.
    if (m_chart && !path.IsEmpty())
        m_chart->LoadShapes(path);
}

// Gathers this contract's trades from the bill-replay service and hands them to the chart as fill
// marks. Without the service the list is empty and is still handed over.
void CCChartCtrl::OnBillChanged()
{
    if (!ValidContract() || !m_chart)
        return;
    IBillReplay* bill = InstalledService<IBillReplay>::Get();
    std::vector<TradeDetail*> trades;
    if (bill)
        bill->FindTrades(m_contract.Breed->Code, m_contract.Month, trades);
    std::vector<FillRecord> marks;
    for (const TradeDetail* trade : trades) {
        FillRecord mark;
        // Only the low 32 bits of the trade id are kept in the mark.
        mark.TradeId = static_cast<int>(trade->Id & 0xFFFFFFFF);
        mark.Side = trade->Direction;
        mark.Action = trade->Offset;
        mark.TradingDay = trade->TradingDay;
        mark.Price = trade->Price;
        mark.Volume = trade->Volume;
        mark.Time = trade->Time;
        mark.CloseProfit = trade->CloseProfit;
        // Reached only when the service exists, since trades come from it alone.
        mark.NoteSource = bill->GetNotes();
        marks.push_back(mark);
    }
    m_chart->SetMarks(&marks, true);
}
