// Text and number helpers of the account page: cutting the packed trade list
// in place, contract texts, the table's number and time texts, and the
// scales of the cumulative-return curve.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

// Cuts text (length bytes, writable) at every separator, which becomes NUL;
// out gets the start of each piece. An empty last piece is not added.
void SplitInPlace(std::vector<char*>& out, char* text, std::size_t length, char separator);

// "IF1809" gives IF and 1809, "rb1810" RB and 1810; false (and nothing
// changed) without a digit at position 1, 2 or 3.
bool SplitContractText(const char* text, CString& breedCode, CString& month);

// "%.3f" without trailing zeros and then without a trailing point.
CString FormatTableNumber(double value);
// 18-09-05 14:03:22 in local time.
CString FormatTradeTime(std::int64_t time);
// yyyymmdd of a local time.
int LocalDate(std::int64_t time);

// A service date with a time of day, or a date alone (its 00:00); 0 for
// anything else.
std::int64_t ParseServiceDate(const CString& text);

// The point size (tenths) whose pixel height at 96 dots per inch first
// reaches the given height; cached.
int PointSizeForPixelHeight(double pixels);

// The vertical scale of the curve in percent: eight steps from base.
struct CurveScale {
    double step = 0;   // 0 when no step fits the spread
    double base = 0;
};
CurveScale ComputeCurveScale(double minimum, double maximum);

// The x-axis labels between two times: the first label's time, the last
// label's time through lastTime; no labels for a span without labelling.
std::int64_t BuildCurveTimeLabels(std::int64_t start, std::int64_t end, std::vector<CString>& labels,
                                  std::int64_t& lastTime);
