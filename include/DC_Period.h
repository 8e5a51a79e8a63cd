// Chart periods: a period type and a count, shared by the centre, the chart
// engine and the windows.
#pragma once

enum DC_PeriodType {
    PERIOD_INTRADAY = 0,  // fed by one-minute bars
    PERIOD_TICK = 1,
    PERIOD_SECOND = 2,
    PERIOD_MINUTE = 3,
    PERIOD_HOUR = 4,  // built as N x 60 minutes
    PERIOD_DAY = 5,
    PERIOD_WEEK = 6,
    PERIOD_MONTH = 7,  // count 3 is a season
    PERIOD_YEAR = 8,
};

constexpr int DC_MAX_PERIOD_TYPE = PERIOD_YEAR;

// Brings a period to the form under which its bar series is kept, so that two
// hours and 120 minutes share one series and the intraday chart shares the
// one-minute series.
inline void NormalizePeriod(int& type, int& count)
{
    if (count <= 0)
        count = 1;
    if (type == PERIOD_HOUR) {
        type = PERIOD_MINUTE;
        count *= 60;
    }
    if (type == PERIOD_INTRADAY) {
        type = PERIOD_MINUTE;
        count = 1;
    }
    if (type > PERIOD_DAY && type != PERIOD_MONTH)
        count = 1;
}
