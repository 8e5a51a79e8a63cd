/*
 * Registers with the platform's resource tables everything the chart engine loads by number: its
 * strings, four dialog templates, one context menu of three named popups, and two bitmaps and two
 * PNG pictures read from disk. RegisterChartResources does the strings, dialogs and menu once per
 * process, and RegisterChartPictures reads only the pictures not already registered. Both must run
 * before any code loads these numbers, which is why CDlgIconSelect and the style store call them
 * first.
 */
#include "chart/ChartResources.h"

#include "chart/ChartFormat.h"
#include "platform/base/CFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/Static.h"

namespace {

// Every dialog here is a modal popup with a caption bar and a system menu.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

void RegisterDrawingDialogs()
{
    DialogTemplate icons;
    icons.id = IDD_CHART_ICON_SELECT;
    icons.cx = 198;
    icons.cy = 127;
    icons.style = kDialogStyle;
    icons.caption = "选择图标";
    // Each item gives window class, control ID, text, then x, y, width and height, then style bits
    // and a last field left 0; the icon list is a single-selection icon-view list that
    // CDlgIconSelect fills at run time.
    icons.items = {{"SysListView32", IDC_CHART_ICON_LIST, "", 7, 7, 184, 90, LVS_ICON | LVS_SINGLESEL | WS_BORDER, 0},
                   {"BUTTON", IDOK, "确定", 84, 106, 50, 14, BS_DEFPUSHBUTTON, 0},
                   {"BUTTON", IDCANCEL, "取消", 141, 106, 50, 14, BS_PUSHBUTTON, 0}};
    RegisterDialogTemplate(icons);

    DialogTemplate style;
    style.id = IDD_CHART_LINE_STYLE;
    style.cx = 169;
    style.cy = 80;
    style.style = kDialogStyle;
    style.caption = "绘图设置";
    // The colour button paints itself, so it is made an owner-drawn button
    // from the start rather than being switched over after creation.
    style.items = {{"STATIC", 0, "颜色选择：", 7, 15, 44, 8, 0, 0},
                   {"BUTTON", IDC_CHART_COLOUR_BUTTON, "", 52, 12, 95, 14, BS_OWNERDRAW, 0},
                   {"STATIC", 0, "线条宽度：", 7, 33, 44, 8, 0, 0},
                   {"COMBOBOX", IDC_CHART_LINE_WIDTH, "", 53, 30, 30, 30, CBS_DROPDOWNLIST | CBS_SORT, 0},
                   {"BUTTON", IDOK, "确定", 60, 59, 50, 14, BS_DEFPUSHBUTTON, 0},
                   {"BUTTON", IDCANCEL, "取消", 112, 59, 50, 14, BS_PUSHBUTTON, 0}};
    RegisterDialogTemplate(style);

    DialogTemplate text;
    text.id = IDD_CHART_TEXT_INPUT;
    text.cx = 170;
    text.cy = 48;
    text.style = kDialogStyle;
    text.caption = "输入文本";
    text.items = {{"EDIT", IDC_CHART_TEXT_EDIT, "", 4, 4, 162, 15, ES_AUTOHSCROLL | WS_BORDER, 0},
                  {"BUTTON", IDOK, "确定", 67, 27, 50, 14, BS_DEFPUSHBUTTON, 0},
                  {"BUTTON", IDCANCEL, "取消", 120, 27, 50, 14, BS_PUSHBUTTON, 0}};
    RegisterDialogTemplate(text);

    DialogTemplate region;
    region.id = IDD_CHART_REGION_STATS;
    region.cx = 213;
    region.cy = 231;
    region.style = kDialogStyle;
    // The region template sets no caption. Its two edits hold the start and end times, each with
    // an up-down control beside it, and a centred static shows the period.
    region.items = {{"STATIC", 0, "起始时间", 25, 13, 40, 10, 0, 0},
                    {"EDIT", IDC_CHART_REGION_START, "", 65, 11, 87, 15, ES_AUTOHSCROLL | WS_BORDER, 0},
                    {"msctls_updown32", IDC_CHART_REGION_START_SPIN, "", 143, 11, 10, 15, 0, 0},
                    {"STATIC", 0, "结束时间", 25, 31, 40, 10, 0, 0},
                    {"EDIT", IDC_CHART_REGION_END, "", 65, 29, 87, 15, ES_AUTOHSCROLL | WS_BORDER, 0},
                    {"msctls_updown32", IDC_CHART_REGION_END_SPIN, "", 144, 29, 10, 15, 0, 0},
                    {"STATIC", IDC_CHART_REGION_PERIOD, "", 157, 134, 54, 11, SS_CENTER, 0},
                    {"STATIC", 0, "分析周期", 157, 120, 54, 11, SS_CENTER, 0},
                    {"BUTTON", IDOK, "关闭", 164, 211, 41, 14, BS_DEFPUSHBUTTON, 0}};
    // The nine read-only value rows share one layout: labels[i] and tops[i] give each row's label
    // text and y. The value edits take consecutive IDs from IDC_CHART_REGION_OPEN, 8031 through
    // 8039, in the order of the header's list.
    const char* labels[] = {"期初价", "最高价", "最低价", "期末价", "成交量", "仓差", "加权均价", "区间涨幅", "区间振幅"};
    const int tops[] = {47, 64, 82, 100, 119, 137, 156, 175, 193};
    for (UINT i = 0; i < 9; ++i) {
        // The label sits 2 units below its edit's top, so the 10-high text lines up inside the
        // 15-high edit; for example, row 0 puts the label at y 49 and the edit at y 47.
        region.items.push_back({"STATIC", 0, labels[i], 25, tops[i] + 2, 40, 10, 0, 0});
        region.items.push_back({"EDIT", IDC_CHART_REGION_OPEN + i, "", 65, tops[i], 87, 15, ES_READONLY | WS_BORDER, 0});
    }
    RegisterDialogTemplate(region);
}

// The chart's pictures ship as PNG files under "\icon\chart\" of the
// program folder, named by their resource number.
void RegisterPicture(const char* type, UINT id)
{
    CString path;
    // For example, id 8000 gives the file 8000.png under the folder's icon\chart directory; the
    // .png name is used whether the type is BITMAP or PNG.
    path.Format("%s\\icon\\chart\\%u.png", GetExecutableFolder().GetString(), id);
    CFile file;
    // A missing or unopenable file registers nothing, and the resource stays absent.
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary))
        return;
    // The buffer is sized to the whole file. An empty file or a short read also registers nothing;
    // otherwise the bytes are moved into the resource table.
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size())
        RegisterBinaryResource(type, id, std::move(bytes));
    file.Close();
}

} // namespace

void RegisterChartResources()
{
    // The lambda runs while a function-local static is initialised, which C++ does exactly once
    // even across threads, so every later call only reads done.
    static const bool done = [] {
        RegisterStringResource(IDS_CHART_SUNDAY, "日");
        RegisterStringResource(IDS_CHART_MONDAY, "一");
        RegisterStringResource(IDS_CHART_TUESDAY, "二");
        RegisterStringResource(IDS_CHART_WEDNESDAY, "三");
        RegisterStringResource(IDS_CHART_THURSDAY, "四");
        RegisterStringResource(IDS_CHART_FRIDAY, "五");
        RegisterStringResource(IDS_CHART_SATURDAY, "六");
        RegisterStringResource(IDS_CHART_DAY_OF_MONTH, "%d月%d日");
        // The style code measures this sample string to work out the caption row height.
        RegisterStringResource(IDS_CHART_CAPTION_SAMPLE, "棉花123");
        RegisterStringResource(IDS_CHART_SCREEN_AVERAGE, "屏幕均线");
        RegisterStringResource(IDS_CHART_ALL_AVERAGE, "全部均线");
        RegisterStringResource(IDS_CHART_CUMULATIVE, "累计盈亏:%s");
        RegisterStringResource(IDS_CHART_BUY_OPEN, "买入开仓#");
        RegisterStringResource(IDS_CHART_BUY_CLOSE, "买入平仓#");
        RegisterStringResource(IDS_CHART_SELL_OPEN, "卖出开仓#");
        RegisterStringResource(IDS_CHART_SELL_CLOSE, "卖出平仓#");
        RegisterStringResource(IDS_CHART_TIP_CONTRACT, "合约: ");
        RegisterStringResource(IDS_CHART_TIP_PRICE, "委托价: %.*f#");
        RegisterStringResource(IDS_CHART_TIP_VOLUME, "委托量: %d#");
        RegisterStringResource(IDS_CHART_DELETE_ALL, "你确实要删除所有图形吗?");
        RegisterStringResource(IDS_CHART_ICON_NAME, "图标%d");
        RegisterStringResource(IDS_CHART_REGION_CAPTION, " 区间统计");
        RegisterStringResource(IDS_CHART_REGION_NONE, "共0个");
        RegisterStringResource(IDS_CHART_REGION_COUNT, "共%d个");
        RegisterDrawingDialogs();
        // One menu resource holds three popups named DrawLineOrder, DrawLine and RegionMenu. The
        // first two share the line-style and delete commands, and only DrawLineOrder adds the
        // line-order command.
        RegisterMenuTemplate(IDR_CHART_MENU,
                             {{0, "DrawLineOrder",
                               {{ID_CHART_LINE_STYLE, "线型颜色", {}},
                                {ID_CHART_DELETE_SHAPE, "删除", {}},
                                {ID_CHART_DELETE_ALL, "全删除", {}},
                                {ID_CHART_LINE_ORDER, "画线下单", {}}}},
                              {0, "DrawLine",
                               {{ID_CHART_LINE_STYLE, "线型颜色", {}},
                                {ID_CHART_DELETE_SHAPE, "删除", {}},
                                {ID_CHART_DELETE_ALL, "全删除", {}}}},
                              {0, "RegionMenu",
                               {{ID_CHART_REGION_ZOOM, "区间放大", {}},
                                {ID_CHART_REGION_STATS, "区间统计", {}},
                                {ID_CHART_REGION_REPLAY, "行情回放", {}}}}});
        return true;
    }();
    (void)done;
}

void RegisterChartPictures()
{
    // probe only receives whatever FindBinaryResource finds; its bytes are never used, and the
    // lookup result alone decides whether the file is read.
    std::vector<BYTE> probe;
    for (UINT id : {IDB_CHART_SHAPE_ICONS, IDB_CHART_BUTTON_ICONS})
        if (!FindBinaryResource("BITMAP", id, probe))
            RegisterPicture("BITMAP", id);
    for (UINT id : {IDP_CHART_LINKED, IDP_CHART_UNLINKED})
        if (!FindBinaryResource("PNG", id, probe))
            RegisterPicture("PNG", id);
}
