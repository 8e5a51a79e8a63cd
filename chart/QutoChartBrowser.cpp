/*
 * Implements the host's chart by owning candle series, indicator groups and trade-point series in
 * id-keyed maps, and by attaching them to panes of the split browser. In K-line mode the first
 * candle series (id 0) is the main series, and its bars feed the time axis. Otherwise calls go to
 * the dyna chart in pane 0. Bar data is ignored until Create succeeds, and Destroy or the
 * destructor deletes everything the maps hold. Pane 0 handles shapes, buttons and trade points,
 * and SaveShapes merges with the drawing file so charts that share it keep each other's edits.
 */
#include "chart/QutoChartBrowser.h"

#include "chart/CandleSeries.h"
#include "chart/ChartFormat.h"
#include "chart/ChartStyle.h"
#include "chart/DrawingFile.h"
#include "chart/DrawingMerge.h"
#include "chart/DynaChart.h"
#include "chart/IndicatorGroup.h"
#include "chart/KChart.h"
#include "chart/MyStatic.h"
#include "chart/Shape.h"
#include "chart/TimeAxis.h"
#include "chart/TradePointSeries.h"
#include "common/ContractKey.h"

#include <algorithm>
#include <ctime>

// Yields 0, 1, 2, … across every browser, because the counter is a function-local static. Removed
// ids are never handed out again.
int NextIndicatorGroupId()
{
    static int counter = 0;
    return counter++;
}

namespace {

// Contracts are compared by the key GetContractKey builds from a local copy. This key rejects
// duplicate candle series and finds the one to remove.
std::string KeyOf(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    return GetContractKey(copy);
}

} // namespace

CQutoChartBrowser::CQutoChartBrowser() = default;

CQutoChartBrowser::~CQutoChartBrowser()
{
    ReleaseSeries();
}

// The time axis is detached from the main series first, because AddCandleSeries gave it a pointer
// to that series' Bars. Every map is emptied, so a second call (Destroy, then the destructor)
// finds nothing to delete.
void CQutoChartBrowser::ReleaseSeries()
{
    for (auto& [id, series] : CandleSeries) {
        if (series == MainSeries && TimeAxis)
            TimeAxis->SetData(nullptr);
        delete series;
    }
    CandleSeries.clear();
    MainSeries = nullptr;
    for (auto& [id, group] : IndicatorGroups)
        delete group;
    IndicatorGroups.clear();
    // Plain and compact trade-point series are owned the same way, so one loop frees both maps.
    for (auto* registry : {&TradePointSeries, &GroupTradePointSeries}) {
        for (auto& [id, series] : *registry)
            delete series;
        registry->clear();
    }
}

int CQutoChartBrowser::Create(const DC_Contract* contract, int periodKind, int periodCount, const RECT* rect,
                              HWND parent)
{
    int result = CSplitChartBrowser::Create(contract, periodKind, periodCount, rect, parent);
    if (!result)
        return 0;
    // Resetting the id counter makes the first series added here id 0, the main series.
    MainSeries = nullptr;
    NextSeriesId = 0;
    if (periodKind != 0) {
        int period[2] = {periodKind, periodCount};
        // A K-line chart succeeds only if its main series is added. An id of -1 (duplicate) gives
        // 0.
        result = AddCandleSeries(contract, period, 0, 1.0) >= 0 ? 1 : 0;
    } else if (contract && contract->Breed) {
        // With period kind 0, the contract goes to the dyna chart and the time axis instead of a
        // candle series.
        if (auto* dyna = dynamic_cast<CDynaChart*>(Pane0()))
            dyna->SetContract(contract);
        TimeAxis->SetContract(contract);
    }
    // Destroying starts out true, and this is the only place it becomes false. So SetSeriesBars
    // ignores data until a Create succeeds.
    Destroying = false;
    return result;
}

void CQutoChartBrowser::Destroy()
{
    // This is set before anything is freed, so bar updates that arrive during teardown return
    // early.
    Destroying = true;
    ReleaseSeries();
    CSplitChartBrowser::Destroy();
}

// Returns the new series id. A null contract gives 0, and a contract already shown gives -1.
// Otherwise the call goes to the dyna chart's overlays. The series is registered even when pane is
// out of range; it is then attached to no pane.
int CQutoChartBrowser::AddCandleSeries(const DC_Contract* contract, const int* period, int pane, double scale)
{
    LayerChanged();
    if (!contract)
        return 0;
    if (!IsKLine()) {
        auto* dyna = dynamic_cast<CDynaChart*>(Pane0());
        return dyna ? dyna->AddOverlay(contract) : -1;
    }
    std::string key = KeyOf(*contract);
    for (const auto& [id, series] : CandleSeries)
        if (KeyOf(series->Contract) == key)
            return -1;
    auto* series = new CCandleSeries;
    series->TimeAxis = TimeAxis;
    series->Id = NextSeriesId;
    series->ChartKind = CandleStyle;
    series->Scale = scale;
    if (TimeAxis && contract->Breed)
        series->ValueAxis->Decimals = contract->Breed->Decimals;
    // A null period takes the browser's own period kind and count.
    series->Init(*contract, period ? period[0] : PeriodKind, period ? period[1] : PeriodCount);
    // Every series after id 0 is an overlay on the main one.
    series->Overlay = NextSeriesId > 0 ? 1 : 0;
    CandleSeries[NextSeriesId] = series;
    if (pane >= 0 && pane < GetPaneCount())
        Panes[static_cast<size_t>(pane)]->AddCandleSeries(NextSeriesId, series);
    // Only the first series drives the time axis and becomes MainSeries.
    if (NextSeriesId == 0 && TimeAxis) {
        TimeAxis->SetData(&series->Bars);
        TimeAxis->SetContract(contract);
        MainSeries = series;
    }
    // Post-increment returns the id just used, so ids keep rising after removals and are not
    // reused.
    return NextSeriesId++;
}

// The main series (id 0) cannot be removed, so the call returns false for it. AddCandleSeries
// rejects duplicate keys, so at most one entry matches. Erasing inside the loop is followed at
// once by the return.
bool CQutoChartBrowser::RemoveCandleSeries(const DC_Contract* contract)
{
    LayerChanged();
    if (!contract)
        return false;
    if (!IsKLine()) {
        auto* dyna = dynamic_cast<CDynaChart*>(Pane0());
        return dyna && dyna->RemoveOverlay(contract) != 0;
    }
    std::string key = KeyOf(*contract);
    for (auto it = CandleSeries.begin(); it != CandleSeries.end(); ++it) {
        if (KeyOf(it->second->Contract) != key)
            continue;
        if (it->first == 0)
            return false;
        for (CKChart* pane : Panes)
            pane->RemoveCandleSeries(it->first);
        delete it->second;
        CandleSeries.erase(it);
        return true;
    }
    return false;
}

CIndicatorGroup* CQutoChartBrowser::FindGroup(int id) const
{
    auto it = IndicatorGroups.find(id);
    return it == IndicatorGroups.end() ? nullptr : it->second;
}

// The group is owned by IndicatorGroups whether or not pane is valid. Null name or text becomes an
// empty string.
int CQutoChartBrowser::AddIndicatorGroup(const char* name, const char* text, int pane)
{
    LayerChanged();
    auto* group = new CIndicatorGroup;
    group->TimeAxis = TimeAxis;
    group->Name = name ? name : "";
    group->IdText = text ? text : "";
    int id = NextIndicatorGroupId();
    IndicatorGroups[id] = group;
    if (pane >= 0 && pane < GetPaneCount())
        Panes[static_cast<size_t>(pane)]->AddIndicatorGroup(id, group);
    return id;
}

// The third argument is unused. An unknown group id does nothing.
void CQutoChartBrowser::SetIndicatorData(int groupId, const SeriesGroup* data, int, bool redraw)
{
    LayerChanged();
    CIndicatorGroup* group = FindGroup(groupId);
    if (!group)
        return;
    group->SetData(data);
    if (redraw)
        Redraw();
}

void CQutoChartBrowser::SetGroupTitle(int groupId, const char* text)
{
    if (CIndicatorGroup* group = FindGroup(groupId)) {
        group->TitleText = text ? text : "";
        Redraw();
    }
}

// Group ids also key the trade-point series (SetTradeSeries uses the group id). So one id removes
// a group together with its trade points in both maps, and every pane drops its pointer before the
// object is deleted.
void CQutoChartBrowser::RemoveObject(int id)
{
    LayerChanged();
    if (CIndicatorGroup* group = FindGroup(id)) {
        IndicatorGroups.erase(id);
        for (CKChart* pane : Panes)
            if (pane->Groups.count(id))
                pane->RemoveGroup(id);
        delete group;
    }
    for (auto* registry : {&TradePointSeries, &GroupTradePointSeries}) {
        auto it = registry->find(id);
        if (it == registry->end())
            continue;
        for (CKChart* pane : Panes) {
            // This pairs each browser map with the pane map that SetTradeSeries filled for it,
            // according to the compact flag.
            auto& map = registry == &TradePointSeries ? pane->TradeSeries : pane->GroupTradeSeries;
            map.erase(id);
        }
        delete it->second;
        registry->erase(it);
    }
}

// Pane 0 cannot be removed, and indices out of range are ignored. The pane's candle series and
// groups are unregistered and deleted before the base class removes the pane. Trade-point series
// are always attached to pane 0, so they are not touched here.
void CQutoChartBrowser::RemovePane(int index)
{
    LayerChanged();
    if (index < 1 || index >= GetPaneCount())
        return;
    CKChart* pane = Panes[static_cast<size_t>(index)];
    for (const auto& [id, series] : pane->Candles) {
        CandleSeries.erase(id);
        delete series;
    }
    pane->Candles.clear();
    for (const auto& [id, group] : pane->Groups) {
        IndicatorGroups.erase(id);
        delete group;
    }
    pane->Groups.clear();
    CSplitChartBrowser::RemovePane(index);
}

// On the first call for a group, this creates its series, but only if the group exists and there
// is a pane. The series always goes on pane 0, and its compact flag is fixed then. Later calls
// only refill it from trades.
void CQutoChartBrowser::SetTradeSeries(std::unordered_map<int, CTradePointSeries*>& registry, bool compact,
                                       int groupId, const TradePointGroup* trades)
{
    if (!trades)
        return;
    auto it = registry.find(groupId);
    CTradePointSeries* series = it == registry.end() ? nullptr : it->second;
    if (!series) {
        CIndicatorGroup* group = FindGroup(groupId);
        if (!group || Panes.empty())
            return;
        series = new CTradePointSeries;
        series->GroupName = group->Name;
        series->TimeAxis = TimeAxis;
        series->Compact = compact;
        registry[groupId] = series;
        (compact ? Panes[0]->GroupTradeSeries : Panes[0]->TradeSeries)[groupId] = series;
        series->SetPane(Panes[0]);
    }
    series->Fill(*trades);
}

void CQutoChartBrowser::SetTradePoints(int groupId, const TradePointGroup* trades)
{
    LayerChanged();
    SetTradeSeries(TradePointSeries, false, groupId, trades);
}

void CQutoChartBrowser::SetGroupTradePoints(int groupId, const TradePointGroup* trades)
{
    LayerChanged();
    // Empty compact updates are dropped, so they leave the old points. SetTradePoints passes an
    // empty group through to Fill.
    if (!trades || trades->Count == 0)
        return;
    SetTradeSeries(GroupTradePointSeries, true, groupId, trades);
}

void CQutoChartBrowser::SetSeriesBars(const DC_KData* bars, int count, int extra, int seriesId, double basePrice,
                                      bool redraw)
{
    LayerChanged();
    if (Destroying || !TimeAxis)
        return;
    // This is sampled before the update, so the first non-empty data paints immediately through
    // PaintNow instead of waiting for Redraw.
    bool hadBars = TimeAxis->BarCount() > 0;
    if (IsKLine()) {
        auto it = CandleSeries.find(seriesId);
        // In K-line mode, bars for an unknown series id are ignored.
        if (it != CandleSeries.end())
            it->second->SetBars(bars, count);
    } else if (auto* dyna = dynamic_cast<CDynaChart*>(Pane0())) {
        dyna->SetReference(basePrice, seriesId);
        dyna->SetMinutes(bars, count, extra, seriesId);
    }
    // Only the main series moves the time axis: it counts a handover and recomputes the visible
    // range.
    if (seriesId == 0) {
        ++TimeAxis->Handovers;
        TimeAxis->UpdateVisibleRange();
    }
    if (count > 0 && !hadBars && Window)
        Window->PaintNow();
    else if (redraw)
        Redraw();
}

// Caps last at the total, narrows the window to MaxVisibleBars by raising first, and floors first
// at 0. With MaxVisibleBars 200, (0, 500) over 1000 bars becomes (301, 500).
void CQutoChartBrowser::SetVisibleRange(int first, int last)
{
    LayerChanged();
    if (!TimeAxis || !TimeAxis->Data)
        return;
    last = std::min(last, static_cast<int>(TimeAxis->GetTotal()));
    if (last - first + 1 > MaxVisibleBars)
        first = last - MaxVisibleBars + 1;
    first = std::max(first, 0);
    TimeAxis->SetRange(first, last);
}

void CQutoChartBrowser::GetVisibleRange(int* first, int* last)
{
    // With no bars, the outputs are left as the caller set them.
    if (!TimeAxis || TimeAxis->BarCount() == 0)
        return;
    if (first)
        *first = TimeAxis->FirstVisible();
    if (last)
        *last = TimeAxis->LastVisible();
}

// Returns -1 when there are no bars. For period kind 5 and above, the time becomes a local
// YYYYMMDD date. The result is the last bar whose TradingDay is not after that date, or 0 when the
// first bar is already later. Shorter periods give the first bar at or after the time. For bar
// times 100, 160, 220, time 150 gives 1 and time 300 gives 2.
int CQutoChartBrowser::FindBarByTime(std::int64_t time) const
{
    int count = BarCount();
    if (count == 0)
        return -1;
    if (TimeAxis->PeriodKind >= 5) {
        std::time_t t = static_cast<std::time_t>(time);
        std::tm tm{};
        localtime_r(&t, &tm);
        int date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        for (int i = 0; i < count; ++i)
            if (TimeAxis->Bar(i).TradingDay > date)
                return std::max(0, i - 1);
        return count - 1;
    }
    for (int i = 0; i < count; ++i)
        if (TimeAxis->Bar(i).Time >= time)
            return i;
    return count - 1;
}

int CQutoChartBrowser::LocateBar(int indexOrTime, bool byTime)
{
    if (!TimeAxis)
        return 0;
    int index = indexOrTime;
    if (byTime) {
        // The int is read as unsigned seconds, so times above INT_MAX still work. The -1 for no
        // bars is passed back.
        index = FindBarByTime(static_cast<std::int64_t>(static_cast<unsigned>(indexOrTime)));
        if (index < 0)
            return index;
    }
    int count = BarCount();
    // An index out of range clears the mark and returns 0.
    if (index < 0 || index >= count) {
        TimeAxis->MarkedBar = -1;
        Redraw();
        return 0;
    }
    // The visible width is kept, and the bar sits at the right edge, moved right by the offset
    // while index plus offset stays below count plus 4. With count 100, visible 40–60 and offset
    // 5, index 70 shows 55–75.
    int offset = ReadLocateOffset();
    int width = TimeAxis->LastVisible() - TimeAxis->FirstVisible();
    int start = index - width, end = index;
    if (index + offset < count + 4) {
        start += offset;
        end = index + offset;
    }
    // A start before bar 0 shows from 0 instead. When the window already spans every bar, it ends
    // 5 slots past the last bar.
    if (start < 0)
        TimeAxis->SetRange(0, width >= count - 1 ? count + 4 : width);
    else
        TimeAxis->SetRange(start, end);
    TimeAxis->MarkedBar = index;
    Redraw();
    // Returns 1 only when the chart has a live window.
    return Window && Window->GetSafeHwnd() ? 1 : 0;
}

std::int64_t CQutoChartBrowser::GetFirstBarTime()
{
    // Returns 0 when there are no bars. The time is still read from the time axis's first bar.
    return GetBarCount() <= 0 || !TimeAxis ? 0 : TimeAxis->Bar(0).Time;
}

int CQutoChartBrowser::GetBarCount()
{
    if (!TimeAxis)
        return 0;
    // In K-line mode the count comes from the time axis. Otherwise it is the dyna chart's
    // ValidCount, floored at 0.
    if (IsKLine())
        return TimeAxis->BarCount();
    auto* dyna = dynamic_cast<CDynaChart*>(Pane0());
    return dyna ? std::max(0, dyna->ValidCount) : 0;
}

// Copies bars from through to, inclusive, limited by the size of out->Bars and by the bars that
// exist. Count reports how many were copied: from 5 to 9 with room for 3 copies bars 5–7, and
// Count is 3.
void CQutoChartBrowser::CopyBars(int from, int to, DC_BarRequest* out)
{
    if (!out)
        return;
    if (to < from || !TimeAxis) {
        out->Count = 0;
        return;
    }
    int copied = 0, count = BarCount();
    for (int i = 0; i < static_cast<int>(out->Bars.size()) && from + i < count && from + i <= to; ++i) {
        out->Bars[static_cast<size_t>(i)] = TimeAxis->Bar(from + i);
        ++copied;
    }
    out->Count = copied;
}

void CQutoChartBrowser::ScrollToTime(int time)
{
    LayerChanged();
    int count = BarCount();
    // Charts with four bars or fewer are not scrolled.
    if (count <= 4)
        return;
    int target = -1;
    // Finds the last bar at or before the time. If no bar is later than the time, nothing scrolls.
    // For times 100, 160, 220, 280, 340 and time 200, the target is 1.
    for (int i = 0; i < count; ++i)
        if (TimeAxis->Bar(i).Time > static_cast<std::int64_t>(static_cast<unsigned>(time))) {
            target = std::max(0, i - 1);
            break;
        }
    if (target < 0)
        return;
    // The current width is kept, the end is capped at the last bar, and SetVisibleRange clamps the
    // rest.
    int width = TimeAxis->LastVisible() - TimeAxis->FirstVisible() + 1;
    int end = target + width;
    if (end >= count - 1)
        end = count - 1;
    SetVisibleRange(target, end);
}

void CQutoChartBrowser::GetVisibleTimes(int* firstTime, int* lastTime)
{
    int count = BarCount();
    int a = 0, b = 0;
    if (count > 0) {
        a = static_cast<int>(TimeAxis->Bar(TimeAxis->FirstVisible()).Time);
        // The last index is capped, because LocateBar can set a range past the bars. Times are cut
        // to int.
        b = static_cast<int>(TimeAxis->Bar(std::min(TimeAxis->LastVisible(), count - 1)).Time);
    }
    if (firstTime)
        *firstTime = a;
    if (lastTime)
        *lastTime = b;
}

void CQutoChartBrowser::SetKLineType(int value)
{
    CKChart* pane = Pane0();
    if (!pane || !IsKLine() || !pane->MainAxis)
        return;
    pane->MainAxis->Style = value;
    // true asks only for a repaint, so the browser's Dirty flag is not raised.
    pane->Invalidate(true);
}

void CQutoChartBrowser::SetSeriesStyle(int value, int groupId)
{
    // Every pane is invalidated, whether or not it holds the group.
    for (CKChart* pane : Panes) {
        auto it = pane->Groups.find(groupId);
        if (it != pane->Groups.end())
            it->second->StyleValue = value;
        pane->Invalidate(true);
    }
    Redraw();
}

void CQutoChartBrowser::SetSeriesDefault(int style)
{
    LayerChanged();
    // CandleStyle also sets the style of series added later.
    CandleStyle = style;
    for (auto& [id, series] : CandleSeries)
        series->ChartKind = style;
}

void CQutoChartBrowser::SetSeriesParam(int tag)
{
    LayerChanged();
    if (MainSeries)
        MainSeries->Contract.KeyTag = tag;
    if (!Panes.empty())
        Redraw();
}

void CQutoChartBrowser::SetSeriesName(const char* name)
{
    LayerChanged();
    if (MainSeries)
        MainSeries->Name = name ? name : "";
}

ChartHitInfo* CQutoChartBrowser::HitTest(ChartHitInfo* out, int x, int y)
{
    if (!out)
        return out;
    *out = ChartHitInfo{};
    out->Id = -1;
    CPoint point(x, y);
    int pane = PaneAt(point);
    if (pane >= 0) {
        Panes[static_cast<size_t>(pane)]->HitTest(out, point);
    } else if (TimeAxis && TimeAxis->PtInRect(point)) {
        // Kind 4 marks the time axis. BarTime is read from the bar at BarIndex, capped at the last
        // bar.
        out->Kind = 4;
        out->Id = 0;
        int count = BarCount();
        out->BarIndex = TimeAxis->IndexAt(x);
        if (count > 0)
            out->BarTime = static_cast<int>(TimeAxis->Bar(std::min(out->BarIndex, count - 1)).Time);
    }
    return out;
}

void CQutoChartBrowser::DoCommand(int id)
{
    CKChart* pane = Pane0();
    if (!pane)
        return;
    // The two fixed ids switch DrawingMode in the shared chart style, the replay-cut and live
    // commands set the pane's flag, and any other id selects a drawing tool.
    if (id == 9901)
        GetChartStyle().DrawingMode = 1;
    else if (id == 9902)
        GetChartStyle().DrawingMode = 0;
    else if (id == CHART_COMMAND_REPLAY_CUT || id == CHART_COMMAND_LIVE)
        pane->ReplayCut = id == CHART_COMMAND_REPLAY_CUT;
    else
        pane->SetDrawTool(id);
}

void CQutoChartBrowser::SetShapeDefaults(COLORREF colour, int width)
{
    if (CKChart* pane = Pane0()) {
        pane->DefaultColour = colour;
        pane->DefaultWidth = width;
    }
}

int CQutoChartBrowser::GetDrawState()
{
    CKChart* pane = Pane0();
    return pane ? pane->ToolType : 0;
}

// Buttons, trade points and shapes live on pane 0 only. Without it, this returns -1.
int CQutoChartBrowser::AddButton(int image, int row, int barIndex, int kind, const char* text, const char* tip,
                                 int id)
{
    LayerChanged();
    CKChart* pane = Pane0();
    return pane ? pane->AddEventIcon(image, row, barIndex, kind, text, tip, id) : -1;
}

void CQutoChartBrowser::ClearButtons()
{
    LayerChanged();
    if (CKChart* pane = Pane0())
        pane->EventIcons.clear();
}

void CQutoChartBrowser::AddTradePoint(TradePoint point)
{
    LayerChanged();
    if (CKChart* pane = Pane0())
        pane->AddTradePoint(point);
}

void CQutoChartBrowser::SetMarks(const std::vector<FillRecord>* fills, bool replace)
{
    // New fills are put in front before the stable sort, so at equal times they come before older
    // marks. With replace and null fills, the marks are just cleared.
    if (replace)
        Marks.clear();
    if (fills)
        Marks.insert(Marks.begin(), fills->begin(), fills->end());
    std::stable_sort(Marks.begin(), Marks.end(), [](const FillRecord& a, const FillRecord& b) { return a.Time < b.Time; });
    Redraw();
}

IKShape* CQutoChartBrowser::AddShape(const ShapeInfo* info)
{
    LayerChanged();
    CKChart* pane = Pane0();
    return pane ? pane->AddShape(info) : nullptr;
}

int CQutoChartBrowser::GetShapes(IKShape** out, int max)
{
    CKChart* pane = Pane0();
    return pane ? pane->GetShapes(out, max) : 0;
}

void CQutoChartBrowser::DeleteShape(IKShape* shape)
{
    LayerChanged();
    if (CKChart* pane = Pane0())
        pane->DeleteShape(shape);
}

void CQutoChartBrowser::EditShapeStyle(IKShape* shape)
{
    LayerChanged();
    if (CKChart* pane = Pane0())
        pane->EditShapeStyle(shape);
}

namespace {

// One file named with either kind of separator.
std::string DrawingFileKey(const char* path)
{
    std::string key(path);
    // Only separators are normalized; differently spelt paths to one file still get separate
    // records.
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

} // namespace

void CQutoChartBrowser::SaveShapes(const char* path)
{
    if (!Window || !path)
        return;
    // Another chart of the same contract and period writes the same file.
    // What it added, deleted or moved there since this chart last read or
    // wrote the file is taken over before the write, so that neither chart
    // loses the other's drawings nor brings back what the other removed.
    ShapeStoreMap onDisk;
    const bool whole = ReadDrawingFile(path, onDisk);
    // operator[] creates an empty base the first time this path is used.
    std::multiset<std::string>& known = KnownShapeRecords[DrawingFileKey(path)];
    CKChart* pane = Pane0();
    const std::vector<CShape*> mine = pane ? pane->CopyShapes() : std::vector<CShape*>();
    // A damaged file tells nothing of the other chart's changes.
    const std::list<CShape*> disk = whole ? onDisk[ShapeKey] : std::list<CShape*>();
    ShapeMerge merge = MergeShapeRecords(whole ? known : std::multiset<std::string>(), mine, disk);
    if (pane)
        pane->KeepShapes(merge.Shapes);
    Window->ClearShapes();
    known.clear();
    std::list<CShape*> shapes;
    // The base is rebuilt from the merged shapes, so the next save compares against what this
    // write puts in the file.
    for (CShape* shape : merge.Shapes) {
        shapes.push_back(shape);
        known.insert(ShapeRecordText(*shape));
    }
    if (!shapes.empty())
        Window->PutShapes(ShapeKey, shapes);
    WriteDrawingFile(path, Window->ShapeStore);
    // The store is emptied again after the write. The shapes in it are the ones handed to the
    // pane.
    Window->ClearShapes();
    // Shapes read from disk that the merge did not adopt are deleted here.
    for (auto& [key, read] : onDisk)
        for (CShape* shape : read)
            if (!merge.Adopted.count(shape))
                delete shape;
    // Redraws only when the merge changed this chart's shapes: something was adopted, or the count
    // differs.
    if (!merge.Adopted.empty() || merge.Shapes.size() != mine.size())
        Redraw();
}

void CQutoChartBrowser::LoadShapes(const char* path)
{
    LayerChanged();
    if (!Window || !path)
        return;
    // The read result is not checked: whatever was read becomes the base for the next save.
    Window->ClearShapes();
    ReadDrawingFile(path, Window->ShapeStore);
    std::list<CShape*> mine = Window->GetShapes(ShapeKey);
    // This chart's entry is taken out of the store, so the delete loop below frees only other
    // entries' shapes.
    Window->ShapeStore.erase(ShapeKey);
    std::multiset<std::string>& read = KnownShapeRecords[DrawingFileKey(path)];
    read.clear();
    for (CShape* shape : mine)
        read.insert(ShapeRecordText(*shape));
    CKChart* pane = Pane0();
    if (pane && !mine.empty()) {
        std::vector<CShape*> shapes(mine.begin(), mine.end());
        // The pane takes the loaded shapes. With no pane or no shapes, they are deleted instead.
        pane->TakeShapes(shapes);
    } else {
        for (CShape* shape : mine)
            delete shape;
    }
    for (auto& [key, shapes] : Window->ShapeStore)
        for (CShape* shape : shapes)
            delete shape;
    Window->ClearShapes();
    Redraw();
}
