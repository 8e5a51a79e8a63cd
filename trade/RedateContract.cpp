/*
 * Renames a contract for market replay when the server clock and local clock fall in different
 * months. Candidates lists the month codes the breed would carry over the coming months from the
 * server's date. RedateContract takes the first candidate whose series matches the contract's and
 * whose text ends in the contract month's last two digits. It then writes breed name plus that
 * code through StoreText; the helpers share no state.
 */
#include "trade/RedateContract.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "include/ITickvault.h"
#include "platform/base/Clock.h"

namespace {

// One possible month code, paired with the series code it belongs to.
struct MonthCandidate {
    std::string month;
    std::string series;
};

std::tm LocalParts(std::int64_t time)
{
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    // localtime_r reads the seconds in the local time zone.
    localtime_r(&t, &parts);
    return parts;
}

std::string MonthText(int year, int month)
{
    char text[16];
    // Only the month is zero-padded: year 24, month 3 gives "2403"; year 4, month 3 gives "403".
    std::snprintf(text, sizeof(text), "%d%02d", year, month);
    return text;
}

// The month codes a series takes over the coming months from (year, month).
std::vector<MonthCandidate> Candidates(const std::string& code, int year, int month)
{
    bool tenYearCodes = code == "SR" || code == "WS";
    bool twoYearSeries = code == "A" || code == "BU";
    bool threeYearSeries = code == "SC";
    // SR, WS, A and BU scan 24 months, SC scans 36 and the rest scan 12.
    int steps = tenYearCodes || twoYearSeries ? 24 : threeYearSeries ? 36 : 12;
    std::vector<MonthCandidate> out;
    for (int i = 0; i < steps; ++i) {
        if (tenYearCodes) {
            // These codes only list odd months, so 24 steps yield 12 candidates.
            if (month % 2 == 1)
                out.push_back({MonthText(year % 10, month), code + (year % 2 == 0 ? "X" : "Y")});
        } else if (twoYearSeries) {
            out.push_back({MonthText(year % 100, month), code + (year % 2 == 0 ? "X" : "Y")});
        } else if (threeYearSeries) {
            static const char* const kLetters[] = {"X", "Y", "Z"};
            // The letter cycles with the two-digit year: 2025 gives 25 % 3 = 1, so "Y".
            out.push_back({MonthText(year % 100, month), code + kLetters[(year % 100) % 3]});
        } else {
            out.push_back({MonthText(year % 100, month), code});
        }
        // December rolls over to January of the next year.
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
    return out;
}

// Writes the text into a fixed field of the record's 20 bytes; a double-byte
// character that would be cut in half is left out whole.
void StoreText(char* field, const std::string& text)
{
    constexpr size_t kField = 20;
    size_t length = 0;
    while (length < text.size()) {
        // A byte of 0x81 or above is taken as the lead byte of a two-byte character.
        size_t width = static_cast<unsigned char>(text[length]) >= 0x81 ? 2 : 1;
        // The text stops at 19 bytes, leaving room for the terminator. With 18 bytes stored, a
        // two-byte character would need 20, so it is dropped. A lead byte at the very end of the
        // text is dropped too.
        if (length + width > kField - 1 || length + width > text.size())
            break;
        length += width;
    }
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void RedateContract(DC_Contract& contract)
{
    std::string month(contract.Month, strnlen(contract.Month, sizeof(contract.Month)));
    // The month needs at least three characters because its last two are matched below.
    if (!contract.Breed || month.size() < 3)
        return;
    std::tm server = LocalParts(GetTickvault()->GetServerTime(false));
    std::tm local = LocalParts(GetLocalTime64());
    if (server.tm_year == local.tm_year && server.tm_mon == local.tm_mon)
        return;

    const DC_Breed& breed = *contract.Breed;
    std::string code(breed.Code, strnlen(breed.Code, sizeof(breed.Code)));
    std::string series(contract.SeriesCode, strnlen(contract.SeriesCode, sizeof(contract.SeriesCode)));
    std::string mm = month.substr(month.size() - 2);
    // tm_year and tm_mon are converted to a calendar year and a 1-based month.
    for (const MonthCandidate& candidate : Candidates(code, server.tm_year + 1900, server.tm_mon + 1)) {
        if (candidate.series != series || !EndsWith(candidate.month, mm))
            continue;
        std::string shown = candidate.month;
        bool zce = breed.Exchange && std::strcmp(breed.Exchange->Code, "ZCE") == 0;
        // A four-character ZCE code loses its first digit, so "2403" becomes "403".
        if (zce && shown.size() == 4)
            shown.erase(0, 1);
        std::string name(breed.Name, strnlen(breed.Name, sizeof(breed.Name)));
        const std::string own(contract.Code, strnlen(contract.Code, sizeof(contract.Code)));
        const bool blank = own.compare(0, code.size() + 1, code + " ") == 0;
        StoreText(contract.Name, name + shown);
        StoreText(contract.Code, code + (blank ? " " : "") + shown);
        // The first match wins; with no match the contract keeps its name and code.
        return;
    }
}
