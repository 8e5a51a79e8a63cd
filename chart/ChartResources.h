// Strings, menus and resource numbers of the chart engine.
#pragma once

#include "platform/ui/UiApi.h"

constexpr UINT IDS_CHART_SUNDAY = 10001;
constexpr UINT IDS_CHART_TUESDAY = 10003;
constexpr UINT IDS_CHART_WEDNESDAY = 10004;
constexpr UINT IDS_CHART_THURSDAY = 10005;
constexpr UINT IDS_CHART_FRIDAY = 10006;
constexpr UINT IDS_CHART_SATURDAY = 10007;
constexpr UINT IDS_CHART_DAY_OF_MONTH = 10009;
constexpr UINT IDS_CHART_MONDAY = 10015;
constexpr UINT IDS_CHART_CAPTION_SAMPLE = 10059;
constexpr UINT IDS_CHART_SCREEN_AVERAGE = 10085;
constexpr UINT IDS_CHART_ALL_AVERAGE = 10087;
constexpr UINT IDS_CHART_CUMULATIVE = 10091;
constexpr UINT IDS_CHART_BUY_OPEN = 10092;
constexpr UINT IDS_CHART_BUY_CLOSE = 10093;
constexpr UINT IDS_CHART_SELL_OPEN = 10094;
constexpr UINT IDS_CHART_SELL_CLOSE = 10095;
constexpr UINT IDS_CHART_TIP_CONTRACT = 10096;
constexpr UINT IDS_CHART_TIP_PRICE = 10097;
constexpr UINT IDS_CHART_TIP_VOLUME = 10098;
constexpr UINT IDS_CHART_DELETE_ALL = 10099;
constexpr UINT IDS_CHART_ICON_NAME = 10024;
constexpr UINT IDS_CHART_REGION_CAPTION = 10035;
constexpr UINT IDS_CHART_REGION_NONE = 10036;
constexpr UINT IDS_CHART_REGION_COUNT = 10037;

constexpr UINT IDD_CHART_ICON_SELECT = 8014;
constexpr UINT IDD_CHART_TEXT_INPUT = 8015;
constexpr UINT IDD_CHART_LINE_STYLE = 8016;
constexpr UINT IDD_CHART_REGION_STATS = 8025;
constexpr UINT IDC_CHART_ICON_LIST = 8002;
constexpr UINT IDC_CHART_COLOUR_BUTTON = 8003;
constexpr UINT IDC_CHART_LINE_WIDTH = 8005;
constexpr UINT IDC_CHART_TEXT_EDIT = 8026;
constexpr UINT IDC_CHART_REGION_START = 8026;
constexpr UINT IDC_CHART_REGION_START_SPIN = 8027;
constexpr UINT IDC_CHART_REGION_PERIOD = 8028;
constexpr UINT IDC_CHART_REGION_END = 8029;
constexpr UINT IDC_CHART_REGION_END_SPIN = 8030;
constexpr UINT IDC_CHART_REGION_OPEN = 8031;  // 8031..8039: open, high, low, close, volume,
                                              // open interest, average, change, amplitude

constexpr UINT IDR_CHART_MENU = 8021;
constexpr UINT ID_CHART_LINE_STYLE = 8022;
constexpr UINT ID_CHART_DELETE_SHAPE = 8023;
constexpr UINT ID_CHART_DELETE_ALL = 8024;
constexpr UINT ID_CHART_LINE_ORDER = 32805;
constexpr UINT ID_CHART_REGION_ZOOM = 32809;
constexpr UINT ID_CHART_REGION_STATS = 32810;
constexpr UINT ID_CHART_REGION_REPLAY = 32812;

constexpr UINT IDB_CHART_BUTTON_ICONS = 8025;
// The chart window's own cursors.
constexpr UINT IDCUR_CHART_TIME_DRAG = 8001;
constexpr UINT IDCUR_CHART_VALUE_DRAG = 8002;
constexpr UINT IDCUR_CHART_PEN = 8009;
constexpr UINT IDCUR_CHART_ERASER = 8012;
constexpr UINT IDCUR_CHART_POINT_MOVE = 8020;
constexpr UINT IDB_CHART_SHAPE_ICONS = 8000;
// The caption's link button: a joined chain (linked) and a broken one.
constexpr UINT IDP_CHART_LINKED = 8026;
constexpr UINT IDP_CHART_UNLINKED = 8027;

// Registers the engine's strings and menus once per process.
void RegisterChartResources();
// Registers the pictures (bitmaps 8000 and 8025, pictures 8026 and 8027) from
// "\icon\chart\" of the program folder; the ones found stay registered.
void RegisterChartPictures();
