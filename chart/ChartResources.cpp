#include "chart/ChartResources.h"

#include "platform/ui/Resources.h"

void RegisterChartResources()
{
    static const bool done = [] {
        RegisterStringResource(IDS_CHART_SUNDAY, "日");
        RegisterStringResource(IDS_CHART_MONDAY, "一");
        RegisterStringResource(IDS_CHART_TUESDAY, "二");
        RegisterStringResource(IDS_CHART_WEDNESDAY, "三");
        RegisterStringResource(IDS_CHART_THURSDAY, "四");
        RegisterStringResource(IDS_CHART_FRIDAY, "五");
        RegisterStringResource(IDS_CHART_SATURDAY, "六");
        RegisterStringResource(IDS_CHART_DAY_OF_MONTH, "%d月%d日");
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
