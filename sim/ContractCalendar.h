// Which contract months a breed lists on a date, which of them is the main
// contract, how months are written, and which contract a history series
// (series code + two-digit month, or "MI") stands for on a date.
#pragma once

#include <string>
#include <vector>

#include "BreedCatalog.h"

namespace wqsim {

class ContractCalendar {
public:
    // Delivery months as yyyymm, ascending.
    static std::vector<int> ListedMonths(const BreedInfo& breed, int ymd);
    static bool IsListed(const BreedInfo& breed, int yyyymm, int ymd);
    static int MainMonth(const BreedInfo& breed, int ymd);
    static int LastTradingDay(const BreedInfo& breed, int yyyymm);

    // "1809", or "809" where the exchange writes three digits.
    static std::string MonthText(const BreedInfo& breed, int yyyymm);
    // Breed code, plus a year-class letter for the breeds whose history is split by year.
    static std::string SeriesCode(const BreedInfo& breed, const std::string& monthText);
    static std::string SeriesCodeOf(const BreedInfo& breed, int yyyymm);
    static std::string TwoDigitMonth(int yyyymm);

    // The delivery month that series and month name on that date; 0 when none is listed.
    static int Resolve(const BreedInfo& breed, const std::string& series, const std::string& mm, int ymd);

    // Trading activity of a month relative to the main contract (1.0).
    static double Activity(const BreedInfo& breed, int yyyymm, int ymd);
};

}  // namespace wqsim
