/*
 * Derives contract months from a breed's listing rule and a date. FirstListed drops the current
 * month once its last trading day has passed, and ListedMonths builds the ascending list from
 * there. MainMonth, IsListed, Resolve and Activity all read that list. MonthText and SeriesCode
 * name a month the same way Resolve reads it back.
 */
#include "ContractCalendar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CstTime.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

int MonthOf(int ymd) { return ymd / 100; }

bool IsQuarter(int yyyymm) { return yyyymm % 100 % 3 == 0; }

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The n-th Friday (1-based) of a month.
int NthFriday(int yyyymm, int n) {
    int ymd = yyyymm * 100 + 1;
    while (WeekdayOfYmd(ymd) != 5) ymd = YmdAddDays(ymd, 1);
    return YmdAddDays(ymd, 7 * (n - 1));
}

// A month stays first through its own last trading day. For an index breed on 20240522, which is
// past the third Friday 20240517, the first listed month is 202406.
int FirstListed(const BreedInfo& breed, int ymd) {
    const int month = MonthOf(ymd);
    return ymd <= ContractCalendar::LastTradingDay(breed, month) ? month : YmdAddMonths(month, 1);
}

}  // namespace

int ContractCalendar::LastTradingDay(const BreedInfo& breed, int yyyymm) {
    switch (breed.listing) {
        case Listing::IndexMonths: return NthFriday(yyyymm, 3);
        case Listing::BondQuarters: return NthFriday(yyyymm, 2);
        default: return TradingCalendar::OnOrBefore(yyyymm * 100 + 15);
    }
}

std::vector<int> ContractCalendar::ListedMonths(const BreedInfo& breed, int ymd) {
    const int first = FirstListed(breed, ymd);
    std::vector<int> out;
    switch (breed.listing) {
        case Listing::Consecutive:
            for (int i = 0; i < 12; ++i) out.push_back(YmdAddMonths(first, i));
            break;
        case Listing::MonthSet:
            for (int i = 0; i < 12; ++i) {
                const int m = YmdAddMonths(first, i);
                if (Contains(breed.months, m % 100)) out.push_back(m);
            }
            break;
        case Listing::Gold:
            for (int i = 0; i < 12; ++i) {
                const int m = YmdAddMonths(first, i);
                // The first three months are listed, then even months only. From 202405 this gives
                // 202405 to 202408, then 202410, 202412, 202502 and 202504.
                if (i < 3 || m % 2 == 0) out.push_back(m);
            }
            break;
        case Listing::IndexMonths: {
            out.push_back(first);
            out.push_back(YmdAddMonths(first, 1));
            // Two near months, then quarter months until there are four. From 202405 this gives
            // 202405, 202406, 202409 and 202412.
            for (int m = YmdAddMonths(first, 2); out.size() < 4; m = YmdAddMonths(m, 1)) {
                if (IsQuarter(m)) out.push_back(m);
            }
            break;
        }
        case Listing::BondQuarters:
            // Three quarter months, counting the first month if it is one. From 202405 this gives
            // 202406, 202409 and 202412.
            for (int m = first; out.size() < 3; m = YmdAddMonths(m, 1)) {
                if (IsQuarter(m)) out.push_back(m);
            }
            break;
    }
    return out;
}

bool ContractCalendar::IsListed(const BreedInfo& breed, int yyyymm, int ymd) {
    return Contains(ListedMonths(breed, ymd), yyyymm);
}

int ContractCalendar::MainMonth(const BreedInfo& breed, int ymd) {
    const std::vector<int> listed = ListedMonths(breed, ymd);
    const int month = MonthOf(ymd);
    if (breed.listing == Listing::IndexMonths) return listed.front();
    // Without main months, and always for bond quarters, the main contract is the first listed
    // month from next calendar month on.
    if (breed.mainMonths.empty() || breed.listing == Listing::BondQuarters) {
        for (int m : listed) {
            if (m >= YmdAddMonths(month, 1)) return m;
        }
        return listed.front();
    }
    // Otherwise it is the first listed main month at least two months ahead. On 20240510 with main
    // months 1, 5 and 9, that is 202409. With no match, the nearest listed month is used.
    for (int m : listed) {
        if (m >= YmdAddMonths(month, 2) && Contains(breed.mainMonths, m % 100)) return m;
    }
    return listed.front();
}

std::string ContractCalendar::MonthText(const BreedInfo& breed, int yyyymm) {
    char buf[16];
    const int year = yyyymm / 100;
    if (breed.threeDigitMonths) {
        std::snprintf(buf, sizeof buf, "%d%02d", year % 10, yyyymm % 100);
    } else {
        std::snprintf(buf, sizeof buf, "%02d%02d", year % 100, yyyymm % 100);
    }
    return buf;
}

std::string ContractCalendar::SeriesCode(const BreedInfo& breed, const std::string& monthText) {
    if (breed.yearClass == 0 || monthText == "MI" || monthText.size() < 3) return breed.code;
    // The year is the text before the two month digits: 18 from "1809", 8 from "809".
    const int yearNumber = std::atoi(monthText.substr(0, monthText.size() - 2).c_str());
    if (breed.yearClass == 2) return breed.code + (yearNumber % 2 == 0 ? "X" : "Y");
    static const char kLetters[] = {'X', 'Y', 'Z'};
    // The year mod 3 picks the letter: "1809" gives X and "1909" gives Y.
    return breed.code + kLetters[yearNumber % 3];
}

std::string ContractCalendar::SeriesCodeOf(const BreedInfo& breed, int yyyymm) {
    return SeriesCode(breed, MonthText(breed, yyyymm));
}

std::string ContractCalendar::TwoDigitMonth(int yyyymm) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", yyyymm % 100);
    return buf;
}

int ContractCalendar::Resolve(const BreedInfo& breed, const std::string& series, const std::string& mm,
                              int ymd) {
    if (mm == "MI") return series == breed.code ? MainMonth(breed, ymd) : 0;
    // Only "00" to "19" pass this check. Values outside 1 to 12 match no listed month and give 0.
    if (mm.size() != 2 || mm[0] < '0' || mm[0] > '1' || mm[1] < '0' || mm[1] > '9') return 0;
    const int wanted = std::atoi(mm.c_str());
    // Listed months span at most twelve months, so a two-digit month matches at most one of them.
    // The series check drops that month if its year class differs.
    for (int m : ListedMonths(breed, ymd)) {
        if (m % 100 == wanted && SeriesCodeOf(breed, m) == series) return m;
    }
    return 0;
}

double ContractCalendar::Activity(const BreedInfo& breed, int yyyymm, int ymd) {
    if (yyyymm == MainMonth(breed, ymd)) return 1.0;
    if (Contains(breed.mainMonths, yyyymm % 100)) return 0.2;
    return 0.05;
}

}  // namespace wqsim
