// The exchanges and their commodities (breeds) with the trading rules the
// operator's service publishes: multipliers, price steps, fees, margins,
// sessions, listed months and the months that usually carry the main contract.
#pragma once

#include <string>
#include <vector>

namespace wqsim {

enum class NightSession { None, Until2300, Until0100, Until0230 };
enum class DaySession { Commodity, Index, Bond };
enum class Listing { Consecutive, MonthSet, Gold, IndexMonths, BondQuarters };

struct Session {
    int from;   // HHMMSS
    int to;     // HHMMSS; below from when the session passes midnight
    bool night;
};

struct ExchangeInfo {
    std::string code;
    std::string name;  // UTF-8
};

struct BreedInfo {
    std::string exchange;
    std::string code;
    std::string name;       // UTF-8
    std::string type;       // "1" commodity, "2" financial
    int unit;               // contract multiplier
    double tick;            // price step
    int decimals;
    int feeType;            // 1 rate of turnover, 2 fixed per lot
    double fee;
    double margin;
    double limitRate;       // daily price limit as a fraction of the previous settlement
    double basePrice;       // level the long-run price walk returns to
    int liquidity;          // typical lots per trade of the main month
    NightSession night;
    DaySession day;
    Listing listing;
    std::vector<int> months;      // calendar months listed (Listing::MonthSet)
    std::vector<int> mainMonths;  // months that become main; empty: the nearest month but one
    int yearClass;                // 0, or 2 / 3: history series split by year parity / year mod 3
    bool threeDigitMonths;        // the exchange writes 901 for 2019-01
};

class BreedCatalog {
public:
    static const std::vector<ExchangeInfo>& Exchanges();
    static const std::vector<BreedInfo>& Breeds();
    static const BreedInfo* Find(const std::string& exchange, const std::string& code);
    static std::vector<Session> SessionsOf(const BreedInfo& breed);
    static std::string FeeRemark(const BreedInfo& breed);  // UTF-8
};

}  // namespace wqsim
