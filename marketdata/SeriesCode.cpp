/*
 * Turns a breed code, cut to ten characters, and month text into a series code: a year-class
 * letter is added only for five breeds, and never for the month "MI".
 */
#include "marketdata/SeriesCode.h"

#include <cstdlib>
#include <cstring>
#include <string>

CString MakeSeriesCode(const char* breedCode, const char* month)
{
    std::string code = breedCode ? breedCode : "";
    std::string text = month ? month : "";
    if (code.size() > 10)
        code.resize(10);
    if (text == "MI")
        return CString(code);
    int year = text.size() > 2 ? std::atoi(text.substr(0, text.size() - 2).c_str()) : 0;
    if (code == "A" || code == "SR" || code == "BU" || code == "WS")
        return CString(code + (year % 2 == 0 ? "X" : "Y"));
    if (code == "SC")
        return CString(code + (year % 3 == 0 ? "X" : year % 3 == 1 ? "Y" : "Z"));
    return CString(code);
}
