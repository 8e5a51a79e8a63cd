// The chart as far as geometry and interaction go: a vertical stack of up to
// six panes over one shared time axis in one chart window; layout by height
// ratios, splitters, the maximised pane, close crosses, the crosshair, the
// maximise button, the switch box, the side arrow, painting, and the answers
// to the mouse, the wheel and the keys.
#pragma once

#include "include/IChartBrowser.h"
#include "platform/ui/Gdiplus.h"
#include "platform/ui/ImageList.h"

#include <vector>

class CMyStatic;
class CKChart;
class CTimeAxis;

struct CursorTip {
    CRect Rect;
    CString Text;
};

struct RegionStats {
    DC_Contract Contract;
    int FirstTime = 0;
    int LastTime = 0;
    double FirstOpen = 0;
    double Highest = 0;
    double Lowest = 0;
    double LastClose = 0;
    std::int64_t TotalVolume = 0;
    std::int64_t OpenInterestChange = 0;
    double AverageClose = 0;
    double ChangeRatio = 0;
    double Amplitude = 0;
    int PeriodKind = 0;
    int Decimals = 0;
    int Denominator = 0;
    int FirstIndex = 0;
    int LastIndex = 0;
    int BarCount = 0;
};

constexpr int CHART_MAX_PANES = 6;
constexpr UINT CHART_LOADING_TIMER = 32112;
constexpr UINT CHART_TIP_TIMER = 11;
// Repaints a minute chart each second while it counts down its last bar.
constexpr UINT CHART_COUNTDOWN_TIMER = 32113;
constexpr UINT CHART_WINDOW_ID = 39299;

class CSplitChartBrowser : public IChartBrowser {
public:
    CSplitChartBrowser();
    ~CSplitChartBrowser() override;

    // Interface operations of the browser proper.
    void SetMaxButton(bool show, bool maximized) override;
    void SetTimeServer(IChartTimeServer* server) override { TimeServer = server; }
    void ClearSelection() override;
    int Create(const DC_Contract* contract, int periodKind, int periodCount, const RECT* rect, HWND parent) override;
    void Destroy() override;
    void MoveTo(const RECT* rect) override;
    void SetParentWnd(CWnd* parent) override;
    int GetActivePane() override { return ActivePane; }
    void SetActivePane(int index) override;
    int GetPaneCount() override { return static_cast<int>(Panes.size()); }
    void AddPane() override;
    void RemovePane(int index) override;
    bool GetCursorBar(DC_KData* out) override;
    void Redraw() override;
    void SetMaxVisibleBars(int n) override;
    void Reserved37() override {}
    void DrawTo(HDC dc) override;
    void SetFocus() override;
    void SetLoading(bool on) override;
    void Reserved44() override {}
    void ShowCrosshair(bool show) override;
    void ShowRegionStats() override;
    void SetNoMoreHistory(bool value) override { NoMoreHistory = value; }
    void SetDefaultBarCount(double n) override { DefaultBarCount = n <= 10 ? 10 : n; }
    double GetDefaultBarCount() override { return DefaultBarCount; }
    void GetPaneRatios(double* out, int n) override;
    void SetPaneRatios(const double* in, int n) override;
    void SetCompactLayout(bool on) override;
    void SetInverted(bool on) override;
    int SetChartStyle(const ChartStyle* style) override;
    HWND GetHwnd() override;
    void SetShowOption(bool on) override { SideArrowShown = on; }
    void PaintWindowTo(HDC dc) override;
    void EnableReplayMenu(bool on) override { ReplayMenuEnabled = on; }
    void ShowSwitchStrip(bool on) override { SwitchBoxShown = on; }
    void Paint() override;
    void SetTitleValues(int a, int b) override;
    void SetLayout(int axisAlign, int newPrice, int wheelMode) override;

    // Called by the chart window. PaintAll is PaintLayer and PaintOverlay:
    // the layer is what only a change of data, view, size, indicators,
    // drawings or style alters; the overlay follows the cursor and records
    // in OverlayRects where it drew.
    virtual void PaintAll(CDC* dc);
    void PaintLayer(CDC* dc);
    void PaintOverlay(CDC* dc);
    // Whether a cursor move can change the layer (a drawing tool, a drag).
    bool CursorDrivesLayer() const;
    // Changes with what the layer shows of the data and the view, so that a
    // change that reached the chart without an invalidation still shows.
    std::uint64_t LayerStamp() const;
    void NoteOverlay(const CRect& rect);
    // Something the layer shows changed without a repaint being asked for:
    // the next paint, a cursor move's included, paints the layer again.
    void LayerChanged();
    virtual bool DragMove(CPoint press, CPoint point, bool left);
    virtual bool Click(CPoint point, bool left);
    virtual bool DragEnd(CPoint press, CPoint point, bool left);
    virtual bool DoubleClick(CPoint point, bool left);
    virtual bool MouseMove(CPoint point);
    virtual bool ButtonDown(CPoint point);
    // The release of a left press that a pane used (ButtonDown true).
    void UsedButtonUp(CPoint press, CPoint point);
    virtual void KeyDown(UINT key, UINT repeat, UINT flags);

    void LayoutPanes();
    void ResetRatios(bool threePaneRule);
    int PaneAt(CPoint point) const;
    int SplitterAt(int y) const;
    bool IsKLine() const { return PeriodKind != 0; }
    int BarCount() const;
    std::int64_t Now() const;
    void AddTip(const CRect& rect, const CString& text);
    void ZoomIn();
    void ZoomOut();
    void SetView(int first, int last);
    void MoveCursorToBar(int bar);
    void UpdateHoveredTip();
    int ComputeCursorKind(CPoint point);
    void ApplyCursor();
    bool PointInChart(CPoint point) const;
    void FillRegionStats();
    // The statistics of the bars first..last into Stats.
    void FillRegionStatsRange(int first, int last);
    LRESULT SendToParent(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostToParent(UINT message, WPARAM wParam, LPARAM lParam);
    CKChart* Pane0() const { return Panes.empty() ? nullptr : Panes[0]; }

    int AxisLabelWidth = 0;
    bool MaxButtonShown = false;
    bool MaxButtonMaximized = false;
    int AxisAlign = 2;
    int WheelMode = 1;
    std::vector<FillRecord> Marks;
    int MaxVisibleBars = 30000;
    CRect Rect;
    CMyStatic* Window = nullptr;
    bool NoMoreHistory = false;
    CImageList IconList8025;
    int CandleStyle = 0;
    CRect SideArrowRect;
    double DefaultBarCount = 120.0;
    CRect MaxButtonRect;
    Gdiplus::Image* UnlinkedIcon = nullptr;
    Gdiplus::Image* LinkedIcon = nullptr;
    int TitleValues[2] = {0, 0};
    bool SwitchBoxShown = false;
    CRect SwitchBoxRect;
    int SavedFirst = 0;
    int SavedLast = 0;
    bool ReplayMenuEnabled = false;
    IChartTimeServer* TimeServer = nullptr;
    // The seconds the last paint of the layer showed left of the last bar;
    // 0 when it showed no countdown.
    int CountdownShown = 0;
    CImageList IconList8000;
    bool SideArrowShown = true;
    int SplitterDrag = -1;
    int CursorKind = 0;
    CTimeAxis* TimeAxis = nullptr;
    std::vector<CKChart*> Panes;
    int MouseX = -1;
    int MouseY = -1;
    int MaximisedPane = -1;
    bool CrosshairShown = false;
    CRect DragClipRect;
    bool DragClipIsAxis = false;
    int ActivePane = -1;
    bool Dirty = true;
    int LastCrosshairX = 0;
    int LastCrosshairY = 0;
    std::vector<CursorTip> Tips;
    std::vector<CRect> OverlayRects;
    int HoveredTip = -1;
    int ShownTip = -1;
    int CrosshairBar = -1;
    bool Created = false;
    bool AxisDragActive = false;
    bool ThumbDragActive = false;
    RegionStats Stats;
    CString ShapeKey;
    bool Inverted = false;
    bool CompactLayout = true;
    int PeriodKind = 5;
    int PeriodCount = 1;

protected:
    bool HasChartData() const;
    void PlaceMaxButton();
    void PaintActiveFrame(CDC* dc);
    void PaintMainFrame(CDC* dc);
    void PaintMaxButton(CDC* dc);
    void PaintCrosshair(CDC* dc);
    void PaintSideArrow(CDC* dc);
    void PaintSwitchBox(CDC* dc);
    void PaintTip(CDC* dc);
    void TimeAxisDrag(CPoint press, CPoint point, bool left);
    bool CtrlPanApplies(CPoint point) const;
    void LoadImageLists();
    int ThumbGrab = 0;
    int DragF0 = 0;
    int DragL0 = 0;
    int DragM0 = 0;
};
