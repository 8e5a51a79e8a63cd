// A chart object that records what the chart control asks of it, so tests can
// check calls, their order and the series handed over without painting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/IChartBrowser.h"

// Stands in for the chart browser in tests. Most setters append their name to Calls and keep their
// arguments in public fields. Getters answer from fields the test sets beforehand. The overrides
// at the end do nothing and return zero or null.
class FakeChart : public IChartBrowser {
public:
    // One indicator group added through AddIndicatorGroup. Data keeps the last pointer handed to
    // SetIndicatorData, and DataCalls counts how many times that happened.
    struct Group {
        int Id = 0;
        std::string Name;
        int Pane = 0;
        const SeriesGroup* Data = nullptr;
        int DataCalls = 0;
    };

    // Names of the calls in the order they arrived. EnableReplayMenu and ShowSwitchStrip add their
    // argument as "(1)" or "(0)", so Count("ShowSwitchStrip(1)") counts only the calls that turned
    // it on. Group, pane, command, mark and cursor calls are kept in their own fields and do not
    // appear here.
    std::vector<std::string> Calls;
    std::vector<DC_KData> Bars;
    // Filled and Reference hold the values from the last SetSeriesBars call.
    int Filled = 0;
    double Reference = 0;
    // Starts at one pane, index 0, which RemovePane never takes away.
    int Panes = 1;
    int ActivePane = 0;
    std::vector<Group> Groups;
    std::vector<int> Removed;
    std::vector<int> Commands;
    std::vector<FillRecord> Marks;
    std::string ShapesPath;
    IChartTimeServer* TimeServer = nullptr;
    bool Loading = false;
    bool Crosshair = false;
    bool CursorBarShown = false;
    DC_KData CursorBar{};
    // Copied into whatever HitTest is given, so a test picks the hit before the chart control asks
    // for it.
    ChartHitInfo NextHit;
    bool MaxShown = false, MaxLinked = false;
    int VisibleFirst = 0, VisibleLast = 0;
    int LayoutArgs[3] = {};
    bool Inverted = false;
    std::int64_t TitleTime = 0;
    // Shared by every FakeChart and never reset, so ids keep growing from 100 across tests.
    // Compare against the id that was returned, not a fixed number.
    static inline int NextGroupId = 100;

    Group* FindGroup(int id)
    {
        for (Group& g : Groups)
            if (g.Id == id)
                return &g;
        return nullptr;
    }
    Group* FindGroup(const std::string& name)
    {
        for (Group& g : Groups)
            if (g.Name == name)
                return &g;
        return nullptr;
    }
    // Counts entries that equal call exactly. "EnableReplayMenu" without the "(1)" or "(0)" suffix
    // matches nothing.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : Calls)
            n += c == call;
        return n;
    }

    // Ignores its arguments and always reports success with 1.
    int Create(const DC_Contract*, int, int, const RECT*, HWND) override { Calls.push_back("Create"); return 1; }
    void Destroy() override { Calls.push_back("Destroy"); }
    void SetMaxButton(bool show, bool linked) override
    {
        Calls.push_back("SetMaxButton");
        MaxShown = show;
        MaxLinked = linked;
    }
    void SetTimeServer(IChartTimeServer* server) override
    {
        Calls.push_back("SetTimeServer");
        TimeServer = server;
    }
    void SetLayout(int a, int b, int c) override
    {
        Calls.push_back("SetLayout");
        LayoutArgs[0] = a, LayoutArgs[1] = b, LayoutArgs[2] = c;
    }
    void SetInverted(bool on) override { Calls.push_back("SetInverted"); Inverted = on; }
    void EnableReplayMenu(bool on) override { Calls.push_back(on ? "EnableReplayMenu(1)" : "EnableReplayMenu(0)"); }
    void ShowSwitchStrip(bool on) override { Calls.push_back(on ? "ShowSwitchStrip(1)" : "ShowSwitchStrip(0)"); }
    void SetShowOption(bool) override { Calls.push_back("SetShowOption"); }
    // Copies count bars out of the caller's buffer, so GetBarCount and test checks still see them
    // after that buffer changes.
    void SetSeriesBars(const DC_KData* bars, int count, int filled, int, double reference, bool) override
    {
        Calls.push_back("SetSeriesBars");
        Bars.assign(bars, bars + count);
        Filled = filled;
        Reference = reference;
    }
    int GetBarCount() override { return static_cast<int>(Bars.size()); }
    // Not recorded in Calls. The group starts with no data and takes the current NextGroupId,
    // which then advances. For example, the first two calls in a process return 100 and 101.
    int AddIndicatorGroup(const char* name, const char*, int pane) override
    {
        Groups.push_back({NextGroupId, name, pane, nullptr, 0});
        return NextGroupId++;
    }
    // An id with no group is ignored without a trace.
    void SetIndicatorData(int id, const SeriesGroup* data, int, bool) override
    {
        if (Group* g = FindGroup(id)) {
            g->Data = data;
            ++g->DataCalls;
        }
    }
    // Every id is recorded, even one that matches no group. Only the first group with that id is
    // erased.
    void RemoveObject(int id) override
    {
        Removed.push_back(id);
        for (std::size_t i = 0; i < Groups.size(); ++i)
            if (Groups[i].Id == id) {
                Groups.erase(Groups.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
    int GetActivePane() override { return ActivePane; }
    int GetPaneCount() override { return Panes; }
    // Caps the pane count at 6, so a sixth AddPane after five panes leaves 6.
    void AddPane() override
    {
        if (Panes < 6)
            ++Panes;
    }
    // Index 0 and indexes past the last pane are ignored. Groups on the removed pane are dropped,
    // and groups on later panes move down by one. For example, with 3 panes and groups on panes 1
    // and 2, RemovePane(1) leaves 2 panes and the former pane-2 group on pane 1.
    void RemovePane(int index) override
    {
        if (index >= 1 && index < Panes) {
            --Panes;
            // Walks backwards so erasing an element does not shift the ones not yet visited.
            for (std::size_t i = Groups.size(); i-- > 0;)
                if (Groups[i].Pane == index)
                    Groups.erase(Groups.begin() + static_cast<std::ptrdiff_t>(i));
            for (Group& g : Groups)
                if (g.Pane > index)
                    --g.Pane;
        }
    }
    ChartHitInfo* HitTest(ChartHitInfo* out, int, int) override
    {
        *out = NextHit;
        return out;
    }
    void DoCommand(int id) override { Commands.push_back(id); }
    // Copies the vector that fills points to, so later changes by the caller are not seen.
    void SetMarks(const std::vector<FillRecord>* fills, bool) override { Marks = *fills; }
    void SetLoading(bool on) override { Loading = on; }
    void LoadShapes(const char* path) override { ShapesPath = path; }
    HWND GetHwnd() override { return nullptr; }
    void Redraw() override {}
    void Paint() override { Calls.push_back("Paint"); }
    // Joins two 32-bit halves into one value. low goes through uint32 so a negative low does not
    // spread its sign into the high half. For example, low -1 and high 0 give 4294967295, not -1.
    void SetTitleValues(int low, int high) override
    {
        Calls.push_back("SetTitleValues");
        TitleTime = static_cast<std::int64_t>(static_cast<std::uint32_t>(low)) | (static_cast<std::int64_t>(high) << 32);
    }
    void MoveTo(const RECT*) override {}
    void SetFocus() override {}
    // Answers from the same fields SetVisibleRange writes, so a set followed by a get round-trips.
    void GetVisibleRange(int* first, int* last) override
    {
        *first = VisibleFirst;
        *last = VisibleLast;
    }
    void SetVisibleRange(int first, int last) override
    {
        VisibleFirst = first;
        VisibleLast = last;
        Calls.push_back("SetVisibleRange");
    }
    // When no cursor bar is shown, *out is left untouched and false is returned.
    bool GetCursorBar(DC_KData* out) override
    {
        if (CursorBarShown)
            *out = CursorBar;
        return CursorBarShown;
    }
    void ShowCrosshair(bool show) override { Crosshair = show; }
    void DeleteShape(IKShape*) override { Calls.push_back("DeleteShape"); }
    void EditShapeStyle(IKShape*) override { Calls.push_back("EditShapeStyle"); }

    // The overrides from here on are no-ops, so the chart control can call them freely in tests.
    void ClearSelection() override { }
    int LocateBar(int, bool) override { return 0; }
    std::int64_t GetFirstBarTime() override { return 0; }
    void SetParentWnd(CWnd*) override { }
    void SetActivePane(int) override { }
    void SetKLineType(int) override { }
    void SetSeriesStyle(int, int) override { }
    int AddCandleSeries(const DC_Contract*, const int*, int, double) override { return 0; }
    bool RemoveCandleSeries(const DC_Contract*) override { return 0; }
    void SetSeriesDefault(int) override { }
    void SetMaxVisibleBars(int) override { }
    void SetSeriesParam(int) override { }
    void SetGroupTitle(int, const char*) override { }
    void SetTradePoints(int, const TradePointGroup*) override { }
    void SetShapeDefaults(COLORREF, int) override { }
    int GetDrawState() override { return 0; }
    void Reserved37() override { }
    void DrawTo(HDC) override { }
    void CopyBars(int, int, DC_BarRequest*) override { }
    void SetSeriesName(const char*) override { }
    void Reserved44() override { }
    void ShowRegionStats() override { }
    void SetNoMoreHistory(bool) override { }
    void SetDefaultBarCount(double) override { }
    double GetDefaultBarCount() override { return 0; }
    void ScrollToTime(int) override { }
    void GetVisibleTimes(int*, int*) override { }
    void GetPaneRatios(double*, int) override { }
    void SetPaneRatios(const double*, int) override { }
    void SaveShapes(const char*) override { }
    void SetGroupTradePoints(int, const TradePointGroup*) override { }
    void SetCompactLayout(bool) override { }
    int SetChartStyle(const ChartStyle*) override { return 0; }
    int AddButton(int, int, int, int, const char*, const char*, int) override { return 0; }
    void ClearButtons() override { }
    void AddTradePoint(TradePoint) override { }
    IKShape* AddShape(const ShapeInfo*) override { return nullptr; }
    int GetShapes(IKShape**, int) override { return 0; }
    void PaintWindowTo(HDC) override { }};
