/*
 * Rewrites a contract's Name and Code as the breed's name or code followed by a month text. When
 * the server and local dates fall in the same month, the stored month text is used as it is.
 * Otherwise the months following the server date are listed for the breed, and the one with the
 * contract's series code and the same last two characters supplies the month text. If no listed
 * month matches, the names are left unchanged.
 */
#include "quotes/ContractDisplayName.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct ListedMonth {
    std::string Month;
    std::string SeriesCode;
};

std::tm LocalDate(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local = {};
    localtime_r(&t, &local);
    return local;
}

void SetNames(DC_Contract& contract, const std::string& month)
{
    std::snprintf(contract.Name, sizeof contract.Name, "%s%s", contract.Breed->Name, month.c_str());
    std::snprintf(contract.Code, sizeof contract.Code, "%s%s", contract.Breed->Code, month.c_str());
}

// The months that follow the server date, as the breed's series name them.
std::vector<ListedMonth> ListMonths(const std::string& breed, int year, int month)
{
    // Odd-year-class breeds list 24 months but keep only the odd ones, write one year digit, and
    // take series X or Y by year parity. Two-year-class breeds list 24 months with two year
    // digits, and SC lists 36 months with X, Y or Z by year modulo 3. For example, SR starting in
    // June of an even year skips June, and then July becomes "x07" with x the year's last digit
    // and series "SRX".
    const bool oddYearClass = breed == "SR" || breed == "WS";
    const bool twoYearClass = breed == "A" || breed == "BU";
    const bool threeYearClass = breed == "SC";
    const int count = oddYearClass || twoYearClass ? 24 : threeYearClass ? 36 : 12;
    std::vector<ListedMonth> months;
    for (int k = 0; k < count; ++k) {
        // The first entry is the server month itself; each later entry steps one month, wrapping
        // into the next year.
        if (k > 0 && ++month > 12) {
            month = 1;
            ++year;
        }
        if (oddYearClass && month % 2 == 0)
            continue;
        char text[16] = {};
        std::snprintf(text, sizeof text, "%d%02d", oddYearClass ? year % 10 : year % 100, month);
        std::string series = breed;
        if (oddYearClass || twoYearClass)
            series += year % 2 == 0 ? "X" : "Y";
        else if (threeYearClass)
            series += "XYZ"[year % 3];
        months.push_back({text, series});
    }
    return months;
}

}  // namespace

void RefreshContractNames(DC_Contract& contract, std::int64_t serverTime, std::int64_t localTime)
{
    const std::string monthText(contract.Month, strnlen(contract.Month, sizeof contract.Month));
    if (!contract.Breed || monthText.size() <= 2)
        return;
    const std::tm server = LocalDate(serverTime);
    const std::tm local = LocalDate(localTime);
    if (server.tm_year == local.tm_year && server.tm_mon == local.tm_mon) {
        SetNames(contract, monthText);
        return;
    }
    const std::string series(contract.SeriesCode, strnlen(contract.SeriesCode, sizeof contract.SeriesCode));
    const std::string lastTwo = monthText.substr(monthText.size() - 2);
    const bool zce = contract.Breed->Exchange && std::strcmp(contract.Breed->Exchange->Code, "ZCE") == 0;
    for (const ListedMonth& listed : ListMonths(contract.Breed->Code, server.tm_year + 1900, server.tm_mon + 1)) {
        if (listed.SeriesCode != series || listed.Month.substr(listed.Month.size() - 2) != lastTwo)
            continue;
        std::string month = listed.Month;
        // For ZCE, a four-character month loses its first character, so only one year digit is
        // shown.
        if (zce && month.size() == 4)
            month.erase(0, 1);
        SetNames(contract, month);
        return;
    }
}
