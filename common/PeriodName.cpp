/*
 * Builds the caption of a chart period from its type and count; an unknown type gives an empty
 * caption.
 */
#include "common/PeriodName.h"

#include "include/DC_Period.h"

CString GetPeriodName(int periodType, int count)
{
    CString name;
    switch (periodType) {
    case PERIOD_TICK:
        name = "分笔";
        break;
    case PERIOD_SECOND:
        name.Format("%d秒", count);
        break;
    case PERIOD_MINUTE:
        name.Format("%d分钟", count);
        break;
    case PERIOD_DAY:
        // A count of 0 or 1 gives the plain day caption; a count of 5 gives the caption with the
        // count in front.
        if (count <= 1)
            name = "日线";
        else
            name.Format("%d日线", count);
        break;
    // The week and year captions ignore the count.
    case PERIOD_WEEK:
        name = "周线";
        break;
    case PERIOD_MONTH:
        // A count of 3 has its own caption and 1 has the plain month caption; any other count,
        // such as 6, is put in front of the month caption.
        if (count == 3)
            name = "季线";
        else if (count == 1)
            name = "月线";
        else
            name.Format("%d月线", count);
        break;
    case PERIOD_YEAR:
        name = "年线";
        break;
    default:
        break;
    }
    return name;
}
