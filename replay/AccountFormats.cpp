/*
 * Helpers for the replay account views: splitting text in place, parsing contract codes and dates,
 * formatting numbers and times, picking font sizes, and laying out a curve's value scale and
 * time-axis labels. The label builders pick day, month or year steps from the span so that about
 * ten labels cover it. Each one returns the time of its first label, and lastTime receives the
 * last label's time. The font-size lookup is the only shared state, and a mutex guards it.
 */
#include "replay/AccountFormats.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/base/CTime.h"
#include "replay/ReplyHelpers.h"

// The separators in text are overwritten with '\0' and pointers to each piece are appended, so
// they stay valid only as long as text does. A trailing separator adds no empty piece, e.g.
// "a,,b," gives "a", "" and "b", and length 0 adds nothing.
void SplitInPlace(std::vector<char*>& out, char* text, std::size_t length, char separator)
{
    if (length > 10000 && out.capacity() - out.size() < 4000)
        out.reserve(out.size() + 1000);
    char* piece = text;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == separator) {
            out.push_back(piece);
            text[i] = '\0';
            piece = text + i + 1;
        } else if (i + 1 == length) {
            out.push_back(piece);
        }
    }
}

// Looks for the first digit at index 1 to 3; the prefix before it, upper-cased, is the breed code,
// and the rest is the month, e.g. "rb2410" gives "RB" and "2410". If none is found, it returns
// false and leaves the outputs unchanged.
bool SplitContractText(const char* text, CString& breedCode, CString& month)
{
    const std::size_t length = std::strlen(text);
    for (std::size_t k = 1; k <= 3 && k < length; ++k) {
        if (std::isdigit(static_cast<unsigned char>(text[k]))) {
            breedCode = CString(text).Left(static_cast<int>(k));
            breedCode.MakeUpper();
            month = text + k;
            return true;
        }
    }
    return false;
}

CString FormatTableNumber(double value)
{
    CString text;
    // Three decimals with the trailing zeros and point trimmed, e.g. 1.500 becomes "1.5" and 2.000
    // becomes "2".
    text.Format("%.3f", value);
    text.TrimRight('0');
    text.TrimRight('.');
    // A tiny loss rounds to "-0", which would show as a loss of nothing.
    if (text == "-0")
        text = "0";
    return text;
}

CString FormatTradeTime(std::int64_t time)
{
    const CTime t(time);
    CString text;
    // The year is printed as %d of year % 100, so a year ending in 05 shows as "5" without
    // padding.
    text.Format("%d-%02d-%02d %02d:%02d:%02d", t.GetYear() % 100, t.GetMonth(), t.GetDay(), t.GetHour(),
                t.GetMinute(), t.GetSecond());
    return text;
}

int LocalDate(std::int64_t time)
{
    const CTime t(time);
    return t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay();
}

std::int64_t ParseServiceDate(const CString& text)
{
    // A return of 0 from ParseDateTime counts as failure. The fallback accepts "y-m-d" only, at
    // midnight, and returns 0 when the year is before 1970 or the month or day is out of range.
    if (const std::int64_t full = ParseDateTime(text))
        return full;
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.GetString(), "%d-%d-%d", &y, &m, &d) != 3 || y < 1970 || m < 1 || m > 12 || d < 1 || d > 31)
        return 0;
    return CTime(y, m, d, 0, 0, 0).GetTime();
}

// Returns the smallest size in tenths of a point, from 50 to 495 in steps of 5, whose height at 96
// dpi reaches pixels - 0.1, e.g. 16 pixels gives 120. It returns 100 when none fits. Results are
// cached by the exact double value.
int PointSizeForPixelHeight(double pixels)
{
    static std::mutex lock;
    static std::map<double, int> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(pixels);
    if (found != cache.end())
        return found->second;
    int result = 100;
    for (int tenths = 50; tenths <= 495; tenths += 5) {
        if (tenths / 10.0 / 72.0 * 96.0 >= pixels - 0.1) {
            result = tenths;
            break;
        }
    }
    cache[pixels] = result;
    return result;
}

CurveScale ComputeCurveScale(double minimum, double maximum)
{
    static const double kSteps[] = {8, 15, 20, 30, 50, 75, 100, 120, 150, 200, 250, 300, 500, 1000, 1500, 2000};
    CurveScale scale;
    // Works in hundredths, with a span of at least 8. The first step with 7 * step greater than
    // the span is taken, e.g. 0.1 to 0.6 gives span 50 and step 8. A span of 14000 or more leaves
    // the step at 0 and returns the scale as it is.
    const double range = std::max(8.0, (maximum - minimum) * 100);
    for (double step : kSteps) {
        if (8 * step > range + step) {
            scale.step = step;
            break;
        }
    }
    if (scale.step == 0)
        return scale;
    const double low = minimum * 100;
    if (low > 0) {
        scale.base = 0;
    } else {
        // The largest multiple of -step strictly below the minimum.
        double base = -scale.step;
        while (base >= low)
            base -= scale.step;
        scale.base = base;
    }
    return scale;
}

namespace {

std::int64_t DayStart(std::int64_t time)
{
    const CTime t(time);
    return CTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0).GetTime();
}

std::int64_t DaysLabels(std::int64_t start, std::int64_t end, std::vector<CString>& labels, std::int64_t& lastTime)
{
    // n is the smallest number of days per label for which nine steps reach end, e.g. a 100-day
    // span gives n 12. The first label carries the year and date, later ones the month and day,
    // and a year-only label marks a new year. It stops after the first label past end.
    const std::int64_t first = DayStart(start);
    int n = 1;
    while (first + static_cast<std::int64_t>(9) * n * 86400 < end)
        ++n;
    int previousYear = 0;
    for (int v = 0; v <= 9; ++v) {
        const CTime day = CTime(first) + CTimeSpan(v * n, 0, 0, 0);
        CString text;
        if (v == 0)
            text.Format("%d年 %d-%d", day.GetYear(), day.GetMonth(), day.GetDay());
        else if (day.GetYear() == previousYear)
            text.Format("%d-%d", day.GetMonth(), day.GetDay());
        else
            text.Format("%d年", day.GetYear());
        previousYear = day.GetYear();
        labels.push_back(text);
        lastTime = day.GetTime();
        if (lastTime > end)
            break;
    }
    return first;
}

std::int64_t MonthLabels(std::int64_t start, std::int64_t end, std::vector<CString>& labels, std::int64_t& lastTime)
{
    const CTime s(start);
    static const int kMonthSteps[] = {1, 2, 3, 4, 6};
    for (int g : kMonthSteps) {
        // Takes the first month step g from 1, 2, 3, 4, 6 whose 270 * g days from the aligned
        // month pass end, e.g. a 500-day span gives g 2. The first month is aligned down to a
        // multiple of g, e.g. month 8 with g 3 starts at month 7. It returns 0 when no step fits.
        const int firstMonth = g * ((s.GetMonth() - 1) / g) + 1;
        const std::int64_t first = CTime(s.GetYear(), firstMonth, 1, 0, 0, 0).GetTime();
        if (first + static_cast<std::int64_t>(g) * 270 * 86400 <= end)
            continue;
        int year = s.GetYear(), month = firstMonth;
        for (int v = 0; v < 10; ++v) {
            CString text;
            if (month == 1)
                text.Format("%d年", year);
            else if (v == 0)
                text.Format("%d年%d月", year, month);
            else
                text.Format("%d月", month);
            labels.push_back(text);
            lastTime = CTime(year, month, 1, 0, 0, 0).GetTime();
            if (lastTime > end)
                break;
            month += g;
            if (month > 12) {
                month -= 12;
                ++year;
            }
        }
        return first;
    }
    return 0;
}

std::int64_t YearLabels(std::int64_t start, std::int64_t end, std::vector<CString>& labels, std::int64_t& lastTime)
{
    // Up to ten yearly labels from 1 January of the start year, stopping after the first one past
    // end.
    const int firstYear = CTime(start).GetYear();
    const std::int64_t first = CTime(firstYear, 1, 1, 0, 0, 0).GetTime();
    for (int v = 0; v < 10; ++v) {
        CString text;
        text.Format("%d年", firstYear + v);
        labels.push_back(text);
        lastTime = CTime(firstYear + v, 1, 1, 0, 0, 0).GetTime();
        if (lastTime > end)
            break;
    }
    return first;
}

} // namespace

std::int64_t BuildCurveTimeLabels(std::int64_t start, std::int64_t end, std::vector<CString>& labels,
                                  std::int64_t& lastTime)
{
    labels.clear();
    lastTime = start;
    const std::int64_t days = (end - start) / 86400;
    // Spans of up to 269 days get day labels, up to 1619 days month labels, and longer spans year
    // labels; the limits match the 270-day reach per month step used in MonthLabels.
    if (days <= 269)
        return DaysLabels(start, end, labels, lastTime);
    if (days <= 1619)
        return MonthLabels(start, end, labels, lastTime);
    return YearLabels(start, end, labels, lastTime);
}
