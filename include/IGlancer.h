// The info panel's boundary: the panel object the host drives through
// IGlancer, the style record every panel of the process shares, the window
// messages the panel sends to its host and the two exported entry points.
// Only plain records cross it; the panel copies what it is given.
// Required: the quote windows link libGlancer.so and make every info panel
// with DLL_CreateGlancer.
#pragma once

#include "include/DC_Records.h"
#include "include/Export.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"

// Messages from the panel to its host. The mouse notifications are sent to
// the notification target with wParam = area code (1 ladder, 2 elsewhere in
// the quote area, 3 tick list) and lParam = the ladder row's volume field id
// or 0; the collapse and favourites notifications are posted to the parent.
// WM_USER + 204 is never sent.
constexpr UINT UM_GLANCER_RBUTTONUP = WM_USER + 201;
constexpr UINT UM_GLANCER_LDBLCLK = WM_USER + 202;
constexpr UINT UM_GLANCER_LBUTTONUP = WM_USER + 203;
constexpr UINT UM_GLANCER_CLOSE = WM_USER + 205;      // 0, 0
constexpr UINT UM_GLANCER_FAVOURITE = WM_USER + 206;  // favourite flag before the click, 0

// Colours and fonts of every panel of the process; byte-packed because it is
// handed over by value as one block.
#pragma pack(push, 1)
struct GlancerStyle {
    BYTE DepthBarFlag = 0;            // five-level depth bars need this and ShowDepthBars
    COLORREF TextColor = 0;
    COLORREF UpColor = 0;
    COLORREF DownColor = 0;
    COLORREF VolumeColor = 0;
    COLORREF BackColor = 0;
    COLORREF CumulativeColor = 0;
    COLORREF TitleColor = 0;
    COLORREF LineColor = 0;
    COLORREF FillColor = 0;
    COLORREF SpareColor1 = 0;
    COLORREF FiveLevelVolumeColor = 0;
    COLORREF SpareColors[6] = {};
    LOGFONT TitleFont;
    LOGFONT DataFont;
};
#pragma pack(pop)
static_assert(sizeof(LOGFONT) == 60);
static_assert(sizeof(GlancerStyle) == 1 + 17 * 4 + 2 * 60);

// The panel. The slot order is fixed; the object goes back through
// DLL_DeleteGlancer, never through this interface.
class IGlancer {
public:
    virtual BOOL Create(int x, int y, int cx, int cy, HWND parent) = 0;
    virtual HWND GetHwnd() = 0;
    virtual BOOL DestroyPanelWindow() = 0;
    virtual BOOL MovePanel(int x, int y, int cx, int cy) = 0;
    virtual BOOL IsPanelWindow() = 0;
    virtual void SetPanelFocus() = 0;
    // kind 1 = stock layout, anything else futures.
    virtual void SetMode(int kind, BOOL fiveLevels) = 0;
    virtual void SetContract(const DC_Contract* contract) = 0;
    virtual void DrawTo(HDC dc) = 0;
    virtual int GetCursorArea() = 0;
    virtual void SetQuote(const DC_ContractQuote* snapshot, const DC_TraceData* rows, int count, BOOL redraw) = 0;
    virtual void ShowDepthBars(BOOL show) = 0;
    virtual void SetOptionAndReload(int mode) = 0;
    virtual void ShowCumulativeDepth(BOOL show) = 0;
    virtual void SetStyle(GlancerStyle style) = 0;
    virtual void AddButton(int type, int id, const char* caption, const char* tip) = 0;
    virtual void ClearButtons() = 0;
    virtual void ShowPanel(BOOL show) = 0;
    virtual void SetFavourite(BOOL favourite) = 0;
    virtual void ShowCloseButton(BOOL show) = 0;
    virtual void SetHostFlag(BOOL flag) = 0;
    virtual void PaintNow() = 0;
    // 1 = newest tick in the top row, anything else oldest visible at the top.
    virtual void SetTickOrder(int order) = 0;

protected:
    ~IGlancer() = default;
};

// Null when the panel cannot be allocated; its window is made by Create.
extern "C" WQ_EXPORT IGlancer* DLL_CreateGlancer();
// Destroys the window and the panel; null is ignored.
extern "C" WQ_EXPORT void DLL_DeleteGlancer(IGlancer* glancer);
