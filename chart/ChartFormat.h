// Number and date texts of the chart: prices, compacted large numbers, axis
// labels, thousands grouping, weekday names, and the per-user chart settings.
#pragma once

#include "platform/base/CString.h"

#include <cstdint>

// Prices quoted in fractions (denominator above 1) read "w+f/d".
CString FormatPrice(double value, int decimals, int denominator, bool abbreviate);
// A whole-number text becomes "x.xx亿" or "x.x万"; mode 1 also compacts from 100000.
CString AbbreviateNumber(const CString& text, int mode);
// Label of a plain value-axis value.
CString FormatAxisValue(double value);
// "-1,234,567.89"
CString FormatThousands(double value);
// Day of week 1..7, Sunday first.
CString GetWeekdayName(int dayOfWeek);
// Local 08:00 of a yyyymmdd date (0: 2000-01-01 00:00); -1 for a date that
// does not exist.
std::int64_t DateToTime(int yyyymmdd);
// The program folder, without a trailing separator.
CString GetExecutableFolder();
// [TimeSet] Offset of "\user\environment.ini": 5 when missing or outside 0..100.
int ReadLocateOffset();
// Removes trailing characters c from text.
void TrimTrailing(CString& text, char c);
