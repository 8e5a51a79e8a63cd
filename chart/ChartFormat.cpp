/*
 * Turns chart numbers and dates into text. Prices come out with fixed decimals or as fractions.
 * Whole numbers are compacted into 万 (10^4) or 亿 (10^8) units. Axis labels keep up to three
 * decimals with trailing zeros cut. Thousands grouping keeps two truncated decimals. The rest
 * loads weekday names from string resources, converts yyyymmdd dates to time_t, and reads one
 * setting from an ini file under the program folder. FormatAxisValue and FormatPrice hand their
 * whole-number texts to AbbreviateNumber, which leaves any text containing a point untouched.
 */
#include "chart/ChartFormat.h"

#include "chart/ChartResources.h"
#include "common/Paths.h"
#include "platform/base/Profile.h"
#include "platform/ui/Resources.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

void TrimTrailing(CString& text, char c)
{
    std::string s(text);
    while (!s.empty() && s.back() == c)
        s.pop_back();
    text = s.c_str();
}

CString FormatPrice(double value, int decimals, int denominator, bool abbreviate)
{
    if (denominator < 1)
        denominator = 1;
    CString text;
    if (denominator == 1) {
        text.Format("%.*f", decimals, value);
        // Only a whole-number text can be compacted, since AbbreviateNumber returns texts with a
        // point unchanged.
        if (decimals == 0 && abbreviate)
            text = AbbreviateNumber(text, 0);
        return text;
    }
    // Example: 3.25 with denominator 4 gives x 13, whole 3 and fraction 1, so the text is "3+1/4";
    // 0.75 gives "3/4".
    double x = value * denominator;
    long long whole = static_cast<long long>(x / denominator);
    double fraction = x - static_cast<double>(whole) * denominator;
    if (whole == 0)
        text.Format("%.0f/%d", fraction, denominator);
    else
        text.Format("%lld+%.0f/%d", whole, fraction, denominator);
    return text;
}

CString AbbreviateNumber(const CString& text, int mode)
{
    if (text.Find('.') >= 0)
        return text;
    // Volumes and turnovers pass 2^31 easily: the whole text is read in 64 bits.
    const long long v = std::strtoll(text, nullptr, 10);
    const long long a = v < 0 ? -v : v;
    CString out;
    // Above 10^8 the text becomes 亿, at 10^6 and above (or from 10^5 in mode 1) it becomes 万, with
    // one decimal from 10^7. Example: "123456789" gives "1.23亿" and "2500000" gives "250.00万".
    if (a > 100000000) {
        out.Format("%.2f亿", static_cast<double>(v) / 100000000.0);
    } else if (a >= 1000000 || (mode == 1 && a >= 100000)) {
        out.Format(a >= 10000000 ? "%.1f万" : "%.2f万", static_cast<double>(v) / 10000.0);
    } else {
        out = text;
    }
    return out;
}

CString FormatAxisValue(double value)
{
    CString text;
    double a = std::fabs(value);
    if (a >= 10000) {
        text.Format("%.0f", value);
        return AbbreviateNumber(text, 0);
    }
    // Example: 2.5 formats as "2.500", trimmed to "2.5"; 10 as "10.00", trimmed to "10". Values
    // from 10000 up go through AbbreviateNumber instead.
    text.Format(a < 10 ? "%.3f" : (a < 100 ? "%.2f" : "%.1f"), value);
    TrimTrailing(text, '0');
    TrimTrailing(text, '.');
    return text;
}

CString FormatThousands(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string s(buffer);
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    size_t point = s.find('.');
    std::string whole = s.substr(0, point);
    // Decimals are cut to two, not rounded, and trailing zeros dropped: -1234567.891 gives
    // "-1,234,567.89".
    std::string decimals = point == std::string::npos ? "" : s.substr(point + 1, 2);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    if (!decimals.empty())
        grouped += "." + decimals;
    return CString((sign + grouped).c_str());
}

CString GetWeekdayName(int dayOfWeek)
{
    static const UINT ids[] = {IDS_CHART_SUNDAY,   IDS_CHART_MONDAY, IDS_CHART_TUESDAY, IDS_CHART_WEDNESDAY,
                               IDS_CHART_THURSDAY, IDS_CHART_FRIDAY, IDS_CHART_SATURDAY};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return CString();
    RegisterChartResources();
    // The resources are registered before the lookup, and index 0 holds Sunday.
    return LoadStringResource(ids[dayOfWeek - 1]);
}

std::int64_t DateToTime(int yyyymmdd)
{
    std::tm t{};
    if (yyyymmdd == 0) {
        t.tm_year = 100;
        t.tm_mon = 0;
        t.tm_mday = 1;
    } else {
        int year = yyyymmdd / 10000, month = yyyymmdd / 100 % 100, day = yyyymmdd % 100;
        if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
            return -1;
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 8;
    }
    // tm_isdst -1 lets mktime decide daylight saving; mktime also normalizes a day past a month's
    // end.
    t.tm_isdst = -1;
    std::time_t result = std::mktime(&t);
    return result == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(result);
}

CString GetExecutableFolder()
{
    return GetModuleDir();
}

int ReadLocateOffset()
{
    CString path = GetExecutableFolder() + "\\user\\environment.ini";
    int offset = static_cast<int>(GetPrivateProfileInt("TimeSet", "Offset", 5, path));
    // A missing key yields the default 5; a value outside 0..100 is replaced by 5 as well.
    return offset < 0 || offset > 100 ? 5 : offset;
}
