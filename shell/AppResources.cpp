/*
 * Builds the shell's window resources in memory and registers them with the platform by id: two
 * strings, the main frame menu, the login dialog, the settings dialog with three child pages, and
 * a 24-bit connection bitmap drawn pixel by pixel. Each helper in the anonymous namespace fills
 * and registers one group. EnsureAppResources runs all of them inside one std::call_once, starting
 * with the widget kit's own resources.
 */
#include "shell/AppResources.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Resources.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// Auto radio buttons check themselves and uncheck the rest of their group; WS_TABSTOP lets the
// keyboard reach them.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
// Control id shared by the static labels that code never looks up.
constexpr UINT kNoId = 0xFFFF;

MenuItemTemplate Cmd(UINT id, const char* text)
{
    return MenuItemTemplate{id, text, {}};
}

MenuItemTemplate Separator()
{
    // Zero id with null text marks a separator; the top-level menus in RegisterMenu also use id 0
    // but carry a child list.
    return MenuItemTemplate{0, nullptr, {}};
}

void RegisterMenu()
{
    using M = MenuItemTemplate;
    RegisterMenuTemplate(IDR_MAINFRAME,
        {M{0, "系统", {Cmd(32779, "系统皮肤"), Separator(), Cmd(32774, "系统设置"), Cmd(57665, "修改密码"), Separator(),
                         Cmd(32780, "系统锁定"), Separator(), Cmd(32805, "注销"), Separator(), Cmd(32794, "退出")}},
         M{0, "行情", {Cmd(32797, "精简模式"), Separator(), Cmd(32796, "合约联动"), Cmd(32795, "周期联动")}},
         M{0, "回放", {Cmd(32786, "打开控制器"), Separator(), Cmd(32787, "结束回放")}},
         M{0, "我的账单", {Cmd(32789, "账单上架"), Cmd(32790, "账单回放"), Separator(), Cmd(32791, "账单市场")}},
         M{0, "帮助", {Cmd(32792, "Dornel学院"), Cmd(32793, "论坛"), Separator(), Cmd(32781, "关于")}},
         M{0, "聊天测试", {Cmd(32799, "初始化"), Cmd(32803, "发消息"), Cmd(32802, "显示窗口")}}});
}

void RegisterLogin()
{
    DialogTemplate login;
    login.id = IDD_DLG_LOGIN;
    login.cx = 440;
    login.cy = 258;
    login.style = WS_POPUP;
    login.caption = "系统登录";
    login.items = {
        {"EDIT", IDC_LOGIN_NAME, "", 287, 62, 133, 16, ES_AUTOHSCROLL | WS_TABSTOP, 0},
        {"EDIT", IDC_LOGIN_PASSWORD, "", 287, 96, 133, 16, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP, 0},
        {"EDIT", IDC_LOGIN_SMSCODE, "", 307, 96, 53, 16, ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP, 0},
        {"BUTTON", IDOK, "登  录", 268, 126, 152, 22, BS_OWNERDRAW | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(login);
}

void RegisterSettings()
{
    DialogTemplate dlg;
    dlg.id = IDD_DLG_SETTING;
    dlg.cx = 280;
    dlg.cy = 234;
    dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dlg.caption = "系统设置";
    dlg.items = {
        {"SysTabControl32", IDC_SETTING_TAB, "", 0, 0, 280, 15, WS_TABSTOP, 0},
        {"BUTTON", IDC_SETTING_OK, "确定", 213, 211, 53, 17, BS_PUSHBUTTON | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(dlg);

    DialogTemplate quote;
    quote.id = IDD_SETTING_QUOTE;
    quote.cx = 276;
    quote.cy = 187;
    // The pages are WS_CHILD rather than popups, so they appear inside another window; all three
    // pages are 276 x 187.
    quote.style = WS_CHILD;
    // WS_GROUP on the 开启 button starts the radio group, so 开启 and 禁用 uncheck each other.
    quote.items = {
        {"STATIC", kNoId, "表格中文字体:", 13, 14, 67, 12, 0, 0},
        {"STATIC", IDC_QUOTE_CHINESE_SAMPLE, "棉花 螺纹 黄金", 80, 10, 107, 17, WS_BORDER, 0},
        {"BUTTON", IDC_QUOTE_CHINESE_CHANGE, "修改", 200, 10, 40, 17, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"STATIC", kNoId, "表格英文字体:", 13, 41, 67, 12, 0, 0},
        {"STATIC", IDC_QUOTE_LATIN_SAMPLE, "8888 ABCD", 80, 37, 107, 17, WS_BORDER, 0},
        {"BUTTON", IDC_QUOTE_LATIN_CHANGE, "修改", 200, 37, 40, 17, BS_PUSHBUTTON | WS_TABSTOP, 0},
        {"STATIC", kNoId, "布局记忆:", 13, 69, 67, 12, 0, 0},
        {"BUTTON", IDC_QUOTE_LAYOUT_ON, "开启", 80, 66, 47, 15, kRadio | WS_GROUP, 0},
        {"BUTTON", IDC_QUOTE_LAYOUT_OFF, "禁用", 133, 66, 47, 15, kRadio, 0},
        {"STATIC", kNoId, "老板键: Ctrl +", 13, 96, 67, 12, 0, 0},
        {"COMBOBOX", IDC_QUOTE_BOSSKEY, "", 80, 94, 53, 14, CBS_DROPDOWNLIST | WS_TABSTOP, 0},
    };
    RegisterDialogTemplate(quote);

    DialogTemplate chart;
    chart.id = IDD_SETTING_CHART;
    chart.cx = 276;
    chart.cy = 187;
    chart.style = WS_CHILD;
    chart.items = {
        {"STATIC", kNoId, "价格坐标轴:", 13, 14, 67, 12, 0, 0},
        {"STATIC", kNoId, "最新价标记:", 13, 41, 67, 12, 0, 0},
        {"STATIC", kNoId, "鼠标滚轮:", 13, 68, 67, 12, 0, 0},
        {"STATIC", kNoId, "盘口方向:", 13, 95, 67, 12, 0, 0},
    };
    RegisterDialogTemplate(chart);

    DialogTemplate version;
    version.id = IDD_SETTING_VERSION;
    version.cx = 276;
    version.cy = 187;
    version.style = WS_CHILD;
    version.items = {
        {"STATIC", IDC_VERSION_LABEL, "", 3, 6, 267, 15, 0, 0},
        {"EDIT", IDC_VERSION_NOTES, "", 3, 25, 267, 150,
         ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, 0},
    };
    RegisterDialogTemplate(version);
}

// The connection pictures: two 26 x 16 cells side by side, signal bars in
// green (connected) at x 0 and grey bars crossed in red (disconnected) at x 26.
std::vector<BYTE> ConnectionBitmap()
{
    // A row is 52 x 3 = 156 bytes, a multiple of four, so rows need no padding; the total is the
    // 54-byte header plus 156 x 16 = 2496 bytes, 2550 in all.
    constexpr int w = 52, h = 16, rowBytes = w * 3, size = 54 + rowBytes * h;
    std::vector<BYTE> bmp(size, 0);
    // Writes v little-endian, lowest byte first, as the bitmap header fields require.
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[static_cast<size_t>(at + i)] = static_cast<BYTE>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // Header fields are file size, pixel data offset, info header size, width and height, then
    // planes = 1 at 26 and 24 bits per pixel at 28; every other field stays zero.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    bmp[26] = 1;
    bmp[28] = 24;
    auto pixel = [&](int x, int y, COLORREF c) {
        // A positive height stores rows bottom-up, so y 0 maps to the last stored row; each pixel
        // is written as blue, green, red.
        size_t at = 54 + static_cast<size_t>((h - 1 - y) * rowBytes + x * 3);
        bmp[at] = GetBValue(c);
        bmp[at + 1] = GetGValue(c);
        bmp[at + 2] = GetRValue(c);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixel(x, y, RGB(36, 44, 63));
    for (int cell = 0; cell < 2; ++cell) {
        COLORREF bar = cell == 0 ? RGB(60, 200, 101) : RGB(120, 130, 140);
        for (int b = 0; b < 4; ++b) {
            // Bars are 3 pixels wide and 5 apart, and all end at row 14; bar b starts at row 12 -
            // 3b, so b = 0 is 3 rows tall at x 5 and b = 3 is 12 rows tall at x 20, or x 31 and 46
            // in the second cell.
            int left = cell * 26 + 5 + b * 5, top = 12 - b * 3;
            for (int y = top; y < 15; ++y)
                for (int x = left; x < left + 3; ++x)
                    pixel(x, y, bar);
        }
    }
    // The two diagonals cross inside the second cell: x 40 to 48 falling and x 48 to 40 rising,
    // both over y 1 to 9.
    for (int i = 0; i < 9; ++i) {
        pixel(26 + 14 + i, 1 + i, RGB(230, 50, 50));
        pixel(26 + 22 - i, 1 + i, RGB(230, 50, 50));
    }
    return bmp;
}

}  // namespace

void EnsureAppResources()
{
    static std::once_flag once;
    // When first calls arrive at the same time, they wait until one of them finishes registering,
    // and later calls return at once.
    std::call_once(once, [] {
        EnsureWidgetResources();
        RegisterStringResource(IDR_MAINFRAME, "Tolvane");
        RegisterStringResource(IDS_OLE_INIT_FAILED, "OLE 初始化失败。  请确保 OLE 库是正确的版本。");
        RegisterMenu();
        RegisterLogin();
        RegisterSettings();
        RegisterBinaryResource("BITMAP", IDB_CONNECTION, ConnectionBitmap());
    });
}
