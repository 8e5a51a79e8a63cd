// The chart engine's boundary: the chart object the host drives through
// IChartBrowser, the clock it reads, the records that cross into it and the
// window messages its chart window sends to the host's chart control.
// Required: the quote windows link libBarloom.so and make every chart with
// DLL_CreateChart.
#pragma once

#include "include/DC_Records.h"
#include "include/SeriesColumns.h"
#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "platform/ui/WinGdi.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class CDC;
class CShape;
class IPiZhuMgr;

// Messages from the chart window to its parent (the host's chart control).
constexpr UINT UM_CHART_LBUTTONUP = 37103;     // posted: x, y
constexpr UINT UM_CHART_RBUTTONUP = 37104;     // sent: ChartHitInfo* valid during the call
constexpr UINT UM_CHART_NEED_HISTORY = 37106;  // posted: 0, 0
constexpr UINT UM_CHART_LBUTTONDBLCLK = 37107; // posted: x, y
constexpr UINT UM_CHART_CLICK = 37108;         // sent: what (CHART_CLICK_...), value
constexpr UINT UM_CHART_LINE_ORDER = 37109;    // sent: series id, bar index
constexpr UINT UM_CHART_DRAW_DONE = 37110;     // posted: 0, 0
constexpr UINT UM_CHART_REPLAY_RANGE = 37111;  // posted: heap ChartTimeSpan*, freed by the receiver
constexpr UINT UM_CHART_WHEEL = 37112;         // posted: wheel delta
constexpr UINT UM_CHART_ZOOM_KEY = 37113;      // posted: 1 up, 2 down
constexpr UINT UM_CHART_MAX_BUTTON = 37115;    // sent: 2, 0 (the caption's link button)

// Word parameter of UM_CHART_CLICK: what was clicked. Both sides read these.
// DoCommand: the chart replays the past up to its last bar, a drawing with a
// point after that bar is not shown until the replay reaches it (9903); the
// chart shows live bars again (9904).
constexpr int CHART_COMMAND_REPLAY_CUT = 9903;
constexpr int CHART_COMMAND_LIVE = 9904;

constexpr WPARAM CHART_CLICK_STRIP = 0;   // the side arrow or title strip: the host shows or hides its info panel
constexpr WPARAM CHART_CLICK_ICON = 1;    // an event icon; long parameter its ButtonInfo Id
constexpr WPARAM CHART_CLICK_CLOSE = 2;   // a close box; long parameter the pane (0: the price pane's,
                                          // which closes the host's workspace pane)
constexpr WPARAM CHART_CLICK_SWITCH = 3;  // the switch box: the host switches between K-line and intraday

// The host's clock. Only Now is called by the chart.
class IChartTimeServer {
public:
    virtual std::int64_t Now() = 0;
    virtual void Reserved1(int) = 0;
    virtual void Reserved2(int) = 0;
};

// One event icon of the K-line pane.
struct ButtonInfo {
    int Image = 0;     // index into the chart's 16-pixel icon list
    int Kind = 0;      // 0: hovering shows Text and Tip
    CString Text;
    CString Tip;
    CRect HitRect;     // where the icon was last painted
    int BarIndex = 0;
    int Row = 0;       // 0..5
    int Id = 0;        // reported with UM_CHART_CLICK (1, Id)
};

// One executed trade drawn as a trade mark.
struct TradePoint {
    int Reserved = 0;
    char Contract[112] = {};
    int Type = 0;      // 0 buy to open, 1 buy to close, 2 sell to open, 3 sell to close
    double Price = 0;
    int Quantity = 0;
    int BarIndex = 0;
    char HostData[208] = {};
};

struct TradePointGroup {
    double TotalA = 0;  // the title shows TotalA - TotalB
    double TotalB = 0;
    int Count = 0;
    int Capacity = 0;
    TradePoint* Records = nullptr;
    int Reserved = 0;
    bool Compact = false;
    bool Lines = true;
};

// One trade fill handed over with SetMarks; the chart keeps copies sorted by time.
struct FillRecord {
    int TradeId = 0;
    char Side = 0;      // 'B' buy, otherwise sell
    char Action = 0;    // 'O' open, otherwise close
    int TradingDay = 0; // yyyymmdd
    double Price = 0;
    int Volume = 0;
    std::int64_t Time = 0;
    double CloseProfit = 0;
    std::map<int, std::string> Notes;
    IPiZhuMgr* NoteSource = nullptr;
};

// One value of an indicator line; what the fields mean depends on the line's kind.
struct SeriesItem {
    double Value = 0;
    int Colour = 0;   // colour word, end bar, icon index or symbol type
    int Flag = 0;     // solid flag or colour word
    double Value2 = 0;
    int Width = 0;
    int Reserved = 0;

    // Kind 9 reads the record as four doubles.
    double AsDouble(int i) const
    {
        double d;
        std::memcpy(&d, reinterpret_cast<const char*>(this) + 8 * i, sizeof d);
        return d;
    }
};
static_assert(sizeof(SeriesItem) == 32, "SeriesItem is read as four doubles");

// The empty marker of an indicator value (the smallest positive normal float as a double).
constexpr double CHART_EMPTY_ITEM = 1.1754943508222875e-38;

struct SeriesLine {
    std::string Name;
    int Kind = 1;
    int Colour = 0;          // COLORREF, palette index, or 93001/93002/93003
    int ExplicitColour = 0;  // 0: Colour indexes the style's palette
    int Width = 1;
    int OwnScale = 0;
    std::vector<SeriesItem> Values;
    int Decimals = 2;
    // When set, the values the chart shares instead of copying Values: the
    // chart keeps a reference and reads them in place. Whoever hands them
    // over changes them only on the chart's thread, and hands the group over
    // again after each change.
    std::shared_ptr<std::vector<SeriesItem>> SharedValues;
    // When set (and SharedValues not), the columns the chart reads in place,
    // under the same terms as SharedValues: each item reads as a SeriesItem
    // with Value, Value2, Colour and Flag from them and the rest 0.
    std::shared_ptr<const SeriesColumns> SharedColumns;

    // The values the chart reads when it reads records.
    const std::vector<SeriesItem>& Items() const { return SharedValues ? *SharedValues : Values; }
    // The count of items the chart reads, and item k of them (below the count).
    std::size_t ItemCount() const
    {
        return SharedValues || !SharedColumns ? Items().size() : SharedColumns->Values.size();
    }
    SeriesItem ItemAt(std::size_t k) const
    {
        if (SharedValues || !SharedColumns)
            return Items()[k];
        return ColumnItem(*SharedColumns, k);
    }
    // Item k of columns as a record.
    static SeriesItem ColumnItem(const SeriesColumns& columns, std::size_t k)
    {
        SeriesItem item;
        item.Value = columns.Values[k];
        item.Colour = columns.ColourAt(k);
        item.Flag = columns.FlagAt(k);
        item.Value2 = columns.Value2At(k);
        return item;
    }
};

struct SeriesText {
    int BarIndex = 0;
    double Price = 0;
    std::string Text;
};

// One indicator's output; owns its lines.
class SeriesGroup {
public:
    SeriesGroup() = default;
    SeriesGroup(const SeriesGroup&) = delete;
    SeriesGroup& operator=(const SeriesGroup&) = delete;
    virtual ~SeriesGroup()
    {
        for (SeriesLine* line : Lines)
            delete line;
    }
    std::string Id;
    std::string Name;
    int OwnScale = 0;
    int Reset = 0;
    std::vector<SeriesLine*> Lines;
    std::vector<SeriesText> Texts;
};

// What lies under a client point.
struct ChartHitInfo {
    int Kind = 0;   // 0 nothing, 1 candle series, 2 indicator line, 3 shape, 4 time axis, 5 value axis,
                    // 6 indicator title row, 7 indicator name box
    int X = 0;
    int Y = 0;
    int Id = 0;
    int BarIndex = 0;
    int BarTime = 0;
    double Value = 0;
    int ShapeKind = 0;
    CShape* Shape = nullptr;
    RECT NameRect = {};
};

struct ChartTimeSpan {
    std::int64_t FirstTime = 0;
    std::int64_t LastTime = 0;
};

// Colours, fonts and metrics shared by every chart of the process.
struct ChartStyle {
    BYTE DrawingMode = 1;
    COLORREF AxisColour = 0x000084;
    COLORREF BackColour = 0x000000;
    COLORREF Colour3 = 0xFFC800;
    COLORREF BoxBorderColour = 0x4C3428;
    COLORREF UpColour = 0x393CFF;
    COLORREF DownColour = 0xFFFF00;
    COLORREF AxisTextColour = 0xD5CDC8;
    COLORREF FallTextColour = 0x00E600;
    COLORREF RiseTextColour = 0x3232FF;
    COLORREF HighlightTextColour = 0xFFFFFF;
    COLORREF CaptionTextColour = 0x00FFFF;
    BYTE TimeGrid = 1;
    BYTE ValueGrid = 1;
    BYTE FillUpCandles = 0;
    LOGFONT SmallFont = {};
    LOGFONT CaptionFont = {};
    COLORREF IntradayLineColour1 = 0xFFFFFF;
    COLORREF IntradayLineColour2 = 0x00C0C0;
    COLORREF Colour20 = 0xFF64FF;
    float ValueFillRatio = 0.9f;
    COLORREF Palette[16] = {0xFCFCFC, 0x00C5C5, 0xFF00FF, 0x00FF00, 0xFF8080, 0xFF0000, 0xFF00FF, 0x007F7F,
                            0x7F007F, 0x7F7F00, 0xBFBFBF, 0xBFD8BF, 0xEFC8A0, 0xEFF8FF, 0xA09F9F, 0xFF00FF};
};

// The host's copy of a drawn shape.
struct ShapeInfo {
    struct Point {
        int Time = 0;      // low 32 bits of the anchor bar's time
        int Reserved = 0;
        double Price = 0;
    };
    int Type = 0;          // 1..22
    int PointCount = 0;
    COLORREF Colour = 0;
    int Width = 1;
    char Text[1024] = {};
    int Icon = 0;
    Point Points[3];
};

// A drawn shape as the host sees it.
class IKShape {
public:
    virtual void GetInfo(ShapeInfo* out) = 0;
    // The price levels of the shape; returns how many there are.
    virtual int GetPrices(double* out, int max) = 0;
    virtual ~IKShape() = default;
    // A point index (handle), -2 on the shape's lines, -1 nothing.
    virtual int HitTest(CPoint point) = 0;
    virtual void Draw(CDC* dc) = 0;
};

// The chart object. Slot order matters to hosts that were built against it.
class IChartBrowser {
public:
    virtual void SetMaxButton(bool show, bool maximized) = 0;
    virtual void SetTimeServer(IChartTimeServer* server) = 0;
    virtual ~IChartBrowser() = default;
    virtual void ClearSelection() = 0;
    virtual void EditShapeStyle(IKShape* shape) = 0;
    virtual int Create(const DC_Contract* contract, int periodKind, int periodCount, const RECT* rect,
                       HWND parent) = 0;
    virtual void Destroy() = 0;
    virtual void SetVisibleRange(int first, int last) = 0;
    virtual int LocateBar(int indexOrTime, bool byTime) = 0;
    virtual void GetVisibleRange(int* first, int* last) = 0;
    virtual std::int64_t GetFirstBarTime() = 0;
    virtual void MoveTo(const RECT* rect) = 0;
    virtual void SetParentWnd(CWnd* parent) = 0;
    virtual int GetActivePane() = 0;
    virtual void SetActivePane(int index) = 0;
    virtual int GetPaneCount() = 0;
    virtual void AddPane() = 0;
    virtual void RemovePane(int index) = 0;
    virtual bool GetCursorBar(DC_KData* out) = 0;
    virtual void SetKLineType(int value) = 0;
    virtual void SetSeriesStyle(int value, int groupId) = 0;
    virtual void Redraw() = 0;
    virtual int AddCandleSeries(const DC_Contract* contract, const int* period, int pane, double scale) = 0;
    virtual bool RemoveCandleSeries(const DC_Contract* contract) = 0;
    virtual void SetSeriesDefault(int style) = 0;
    virtual void SetMaxVisibleBars(int n) = 0;
    virtual void SetSeriesParam(int tag) = 0;
    virtual void SetSeriesBars(const DC_KData* bars, int count, int extra, int seriesId, double basePrice,
                               bool redraw) = 0;
    virtual int AddIndicatorGroup(const char* name, const char* text, int pane) = 0;
    virtual void SetIndicatorData(int groupId, const SeriesGroup* data, int ignored, bool redraw) = 0;
    virtual void RemoveObject(int id) = 0;
    virtual void SetGroupTitle(int groupId, const char* text) = 0;
    virtual void SetTradePoints(int groupId, const TradePointGroup* trades) = 0;
    virtual ChartHitInfo* HitTest(ChartHitInfo* out, int x, int y) = 0;
    virtual void DoCommand(int id) = 0;
    virtual void SetShapeDefaults(COLORREF colour, int width) = 0;
    virtual int GetDrawState() = 0;
    virtual void Reserved37() = 0;
    virtual void DrawTo(HDC dc) = 0;
    virtual void SetFocus() = 0;
    virtual int GetBarCount() = 0;
    virtual void CopyBars(int from, int to, DC_BarRequest* out) = 0;
    virtual void SetLoading(bool on) = 0;
    virtual void SetSeriesName(const char* name) = 0;
    virtual void Reserved44() = 0;
    virtual void ShowCrosshair(bool show) = 0;
    virtual void ShowRegionStats() = 0;
    virtual void SetNoMoreHistory(bool value) = 0;
    virtual void SetDefaultBarCount(double n) = 0;
    virtual double GetDefaultBarCount() = 0;
    virtual void ScrollToTime(int time) = 0;
    virtual void GetVisibleTimes(int* firstTime, int* lastTime) = 0;
    virtual void GetPaneRatios(double* out, int n) = 0;
    virtual void SetPaneRatios(const double* in, int n) = 0;
    virtual void SaveShapes(const char* path) = 0;
    virtual void LoadShapes(const char* path) = 0;
    virtual void SetGroupTradePoints(int groupId, const TradePointGroup* trades) = 0;
    virtual void SetCompactLayout(bool on) = 0;
    virtual void SetInverted(bool on) = 0;
    virtual int SetChartStyle(const ChartStyle* style) = 0;
    virtual int AddButton(int image, int row, int barIndex, int kind, const char* text, const char* tip, int id) = 0;
    virtual void ClearButtons() = 0;
    virtual void AddTradePoint(TradePoint point) = 0;
    virtual HWND GetHwnd() = 0;
    virtual IKShape* AddShape(const ShapeInfo* info) = 0;
    virtual int GetShapes(IKShape** out, int max) = 0;
    virtual void DeleteShape(IKShape* shape) = 0;
    virtual void SetShowOption(bool on) = 0;
    virtual void SetMarks(const std::vector<FillRecord>* fills, bool replace) = 0;
    virtual void PaintWindowTo(HDC dc) = 0;
    virtual void EnableReplayMenu(bool on) = 0;
    virtual void ShowSwitchStrip(bool on) = 0;
    virtual void Paint() = 0;
    virtual void SetTitleValues(int a, int b) = 0;
    virtual void SetLayout(int axisAlign, int newPrice, int wheelMode) = 0;

    // Every pane recomputes its series and scales: the engine's Redraw marks
    // the whole chart for recomputation at the next paint, so the host's
    // "recalculate" and "redraw" are one slot of the interface.
    void RecalcAll() { Redraw(); }
};

// The library's two entry points.
extern "C" {
IChartBrowser* DLL_CreateChart();
void DLL_DeleteChart(IChartBrowser* chart);
}
