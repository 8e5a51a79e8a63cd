/*
 * Holds the fixed catalogue of futures exchanges and breeds: one row per breed with its unit,
 * tick, fee, margin, limit, base price, liquidity, trading sessions and listing rules. Both tables
 * are built once on first use and handed out by reference, so pointers into them stay valid for
 * the rest of the program. Find looks a breed up by exchange and code, SessionsOf turns a breed's
 * night and day session kinds into time windows, and FeeRemark formats its fee as display text
 * according to its fee type.
 */
#include "BreedCatalog.h"

#include <cstdio>

namespace wqsim {
namespace {

using N = NightSession;
using D = DaySession;
using L = Listing;

// Month lists shared by several rows, used either as the listed months of a MonthSet breed or as a
// breed's main months.
const std::vector<int> kOdd = {1, 3, 5, 7, 9, 11};
const std::vector<int> k159 = {1, 5, 9};
const std::vector<int> k1510 = {1, 5, 10};
const std::vector<int> k612 = {6, 12};

// Rows are positional aggregates, so each must follow the field order in the comment below;
// swapping two numeric fields still compiles. feeType 1 means fee is a fraction of the traded
// value and 2 means a fixed amount per lot, as FeeRemark reads it. Months are given only for
// MonthSet rows, and an empty main-month list leaves that breed without one.
std::vector<BreedInfo> MakeBreeds() {
    // exchange, code, name, type, unit, tick, decimals, feeType, fee, margin, limit, base, liquidity,
    // night, day, listing, months, mainMonths, yearClass, threeDigitMonths
    return {
        {"SHFE", "CU", "沪铜", "1", 5, 10, 0, 1, 0.00005, 0.10, 0.07, 68000, 6, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "AL", "沪铝", "1", 5, 5, 0, 2, 3.0, 0.10, 0.07, 19000, 8, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "ZN", "沪锌", "1", 5, 5, 0, 2, 3.0, 0.10, 0.07, 22000, 8, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "PB", "沪铅", "1", 5, 5, 0, 1, 0.00004, 0.10, 0.07, 16000, 4, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "NI", "沪镍", "1", 1, 10, 0, 2, 3.0, 0.12, 0.08, 130000, 10, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "SN", "沪锡", "1", 1, 10, 0, 2, 3.0, 0.12, 0.08, 210000, 3, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "SS", "不锈钢", "1", 5, 5, 0, 2, 2.0, 0.10, 0.07, 14000, 6, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"SHFE", "AU", "沪金", "1", 1000, 0.02, 2, 2, 2.0, 0.08, 0.06, 450, 5, N::Until0230, D::Commodity, L::Gold, {}, k612, 0, false},
        {"SHFE", "AG", "沪银", "1", 15, 1, 0, 1, 0.00005, 0.10, 0.07, 5800, 20, N::Until0230, D::Commodity, L::Consecutive, {}, k612, 0, false},
        {"SHFE", "RB", "螺纹钢", "1", 10, 1, 0, 1, 0.0001, 0.09, 0.06, 3700, 40, N::Until2300, D::Commodity, L::Consecutive, {}, k1510, 0, false},
        {"SHFE", "HC", "热轧卷板", "1", 10, 1, 0, 1, 0.0001, 0.09, 0.06, 3800, 20, N::Until2300, D::Commodity, L::Consecutive, {}, k1510, 0, false},
        {"SHFE", "BU", "石油沥青", "1", 10, 2, 0, 1, 0.0001, 0.10, 0.07, 3500, 15, N::Until2300, D::Commodity, L::Consecutive, {}, k612, 2, false},
        {"SHFE", "RU", "天然橡胶", "1", 10, 5, 0, 2, 3.0, 0.10, 0.07, 14000, 8, N::Until2300, D::Commodity, L::MonthSet, {1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, k159, 0, false},
        {"SHFE", "FU", "燃料油", "1", 10, 1, 0, 1, 0.00005, 0.10, 0.08, 3000, 25, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"SHFE", "SP", "纸浆", "1", 10, 2, 0, 1, 0.00005, 0.09, 0.06, 5800, 10, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"SHFE", "WR", "线材", "1", 10, 1, 0, 1, 0.00004, 0.09, 0.07, 4000, 1, N::None, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"INE", "SC", "原油", "1", 1000, 0.1, 1, 2, 20.0, 0.10, 0.08, 550, 6, N::Until0230, D::Commodity, L::Consecutive, {}, {}, 3, false},
        {"INE", "LU", "低硫燃料油", "1", 10, 1, 0, 1, 0.00001, 0.10, 0.08, 4000, 10, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"INE", "NR", "20号胶", "1", 10, 5, 0, 1, 0.00002, 0.10, 0.07, 12000, 5, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"INE", "BC", "国际铜", "1", 5, 10, 0, 1, 0.00001, 0.10, 0.07, 62000, 3, N::Until0100, D::Commodity, L::Consecutive, {}, {}, 0, false},
        {"DCE", "A", "豆一", "1", 10, 1, 0, 2, 2.0, 0.08, 0.06, 4800, 8, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 2, false},
        {"DCE", "B", "豆二", "1", 10, 1, 0, 2, 1.0, 0.08, 0.06, 4000, 6, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "M", "豆粕", "1", 10, 1, 0, 2, 1.5, 0.08, 0.06, 3300, 40, N::Until2300, D::Commodity, L::MonthSet, {1, 3, 5, 7, 8, 9, 11, 12}, k159, 0, false},
        {"DCE", "Y", "豆油", "1", 10, 2, 0, 2, 2.5, 0.08, 0.06, 8000, 15, N::Until2300, D::Commodity, L::MonthSet, {1, 3, 5, 7, 8, 9, 11, 12}, k159, 0, false},
        {"DCE", "P", "棕榈油", "1", 10, 2, 0, 2, 2.5, 0.09, 0.06, 7500, 20, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "C", "玉米", "1", 10, 1, 0, 2, 1.2, 0.08, 0.05, 2400, 20, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 0, false},
        {"DCE", "CS", "玉米淀粉", "1", 10, 1, 0, 2, 1.5, 0.08, 0.05, 2800, 8, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 0, false},
        {"DCE", "JD", "鸡蛋", "1", 10, 1, 0, 1, 0.00015, 0.09, 0.06, 4200, 6, N::None, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "I", "铁矿石", "1", 100, 0.5, 1, 1, 0.0001, 0.12, 0.08, 800, 20, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "J", "焦炭", "1", 100, 0.5, 1, 1, 0.0001, 0.12, 0.08, 2300, 5, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "JM", "焦煤", "1", 60, 0.5, 1, 1, 0.0001, 0.12, 0.08, 1600, 8, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "L", "聚乙烯", "1", 5, 1, 0, 2, 1.0, 0.08, 0.05, 8200, 10, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "V", "聚氯乙烯", "1", 5, 1, 0, 2, 1.0, 0.08, 0.05, 6200, 10, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "PP", "聚丙烯", "1", 5, 1, 0, 2, 1.0, 0.08, 0.05, 7600, 12, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "EG", "乙二醇", "1", 10, 1, 0, 2, 3.0, 0.09, 0.06, 4500, 10, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "FB", "纤维板", "1", 10, 0.5, 1, 1, 0.0001, 0.10, 0.05, 1300, 1, N::None, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"DCE", "BB", "胶合板", "1", 500, 0.05, 2, 1, 0.0001, 0.20, 0.05, 150, 1, N::None, D::Commodity, L::Consecutive, {}, k159, 0, false},
        {"ZCE", "SR", "白糖", "1", 10, 1, 0, 2, 3.0, 0.08, 0.05, 6200, 20, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 2, true},
        {"ZCE", "CF", "棉花", "1", 5, 5, 0, 2, 4.3, 0.08, 0.05, 15500, 10, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 0, true},
        {"ZCE", "TA", "精对苯二甲酸", "1", 5, 2, 0, 2, 3.0, 0.08, 0.06, 5800, 30, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, true},
        {"ZCE", "MA", "甲醇", "1", 10, 1, 0, 2, 2.0, 0.08, 0.06, 2600, 30, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, true},
        {"ZCE", "FG", "玻璃", "1", 20, 1, 0, 2, 6.0, 0.09, 0.06, 1500, 20, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, true},
        {"ZCE", "RM", "菜籽粕", "1", 10, 1, 0, 2, 1.5, 0.08, 0.06, 2800, 20, N::Until2300, D::Commodity, L::MonthSet, {1, 3, 5, 7, 8, 9, 11}, k159, 0, true},
        {"ZCE", "OI", "菜籽油", "1", 10, 1, 0, 2, 2.0, 0.08, 0.06, 9000, 8, N::Until2300, D::Commodity, L::MonthSet, kOdd, k159, 0, true},
        {"ZCE", "ZC", "动力煤", "1", 100, 0.2, 1, 2, 4.0, 0.10, 0.06, 800, 6, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, true},
        {"ZCE", "SA", "纯碱", "1", 20, 1, 0, 2, 3.5, 0.09, 0.06, 2000, 20, N::Until2300, D::Commodity, L::Consecutive, {}, k159, 0, true},
        {"ZCE", "AP", "苹果", "1", 10, 1, 0, 2, 5.0, 0.10, 0.06, 8000, 6, N::None, D::Commodity, L::MonthSet, {1, 3, 4, 5, 10, 11, 12}, k1510, 0, true},
        {"ZCE", "WH", "强麦", "1", 20, 1, 0, 2, 2.5, 0.08, 0.04, 2800, 1, N::None, D::Commodity, L::MonthSet, kOdd, k159, 0, true},
        {"CFFEX", "IF", "沪深300", "2", 300, 0.2, 1, 1, 0.000023, 0.12, 0.10, 3800, 4, N::None, D::Index, L::IndexMonths, {}, {}, 0, false},
        {"CFFEX", "IH", "上证50", "2", 300, 0.2, 1, 1, 0.000023, 0.12, 0.10, 2600, 3, N::None, D::Index, L::IndexMonths, {}, {}, 0, false},
        {"CFFEX", "IC", "中证500", "2", 200, 0.2, 1, 1, 0.000023, 0.14, 0.10, 5800, 3, N::None, D::Index, L::IndexMonths, {}, {}, 0, false},
        {"CFFEX", "IM", "中证1000", "2", 200, 0.2, 1, 1, 0.000023, 0.14, 0.10, 6200, 3, N::None, D::Index, L::IndexMonths, {}, {}, 0, false},
        {"CFFEX", "T", "十年期国债", "2", 10000, 0.005, 3, 2, 3.0, 0.02, 0.02, 100, 10, N::None, D::Bond, L::BondQuarters, {}, {}, 0, false},
        {"CFFEX", "TF", "五年期国债", "2", 10000, 0.005, 3, 2, 3.0, 0.012, 0.012, 101, 6, N::None, D::Bond, L::BondQuarters, {}, {}, 0, false},
        {"CFFEX", "TS", "二年期国债", "2", 20000, 0.002, 3, 2, 3.0, 0.005, 0.005, 100.5, 4, N::None, D::Bond, L::BondQuarters, {}, {}, 0, false},
    };
}

}  // namespace

// Function-local statics are initialised once, and C++ makes that first initialisation
// thread-safe.
const std::vector<ExchangeInfo>& BreedCatalog::Exchanges() {
    static const std::vector<ExchangeInfo> exchanges = {
        {"SHFE", "上海期货交易所"},
        {"DCE", "大连商品交易所"},
        {"ZCE", "郑州商品交易所"},
        {"CFFEX", "中国金融期货交易所"},
        {"INE", "上海国际能源交易中心"},
    };
    return exchanges;
}

const std::vector<BreedInfo>& BreedCatalog::Breeds() {
    // MakeBreeds runs only on the first call; later calls return the same vector.
    static const std::vector<BreedInfo> breeds = MakeBreeds();
    return breeds;
}

// A linear, case-sensitive scan over both exchange and code; for example Find("SHFE", "IF")
// returns null because IF is listed under CFFEX.
const BreedInfo* BreedCatalog::Find(const std::string& exchange, const std::string& code) {
    for (const BreedInfo& b : Breeds()) {
        // The pointer refers into the static table, so callers may keep it without copying.
        if (b.exchange == exchange && b.code == code) return &b;
    }
    // Callers must check for null before using the result.
    return nullptr;
}

// Times are HHMMSS integers; the third field marks a night session, and the night window, when
// there is one, comes first.
std::vector<Session> BreedCatalog::SessionsOf(const BreedInfo& breed) {
    std::vector<Session> sessions;
    switch (breed.night) {
        case NightSession::Until2300: sessions.push_back({210000, 230000, true}); break;
        // An end below the start, 01:00:00 after 21:00:00, means the session runs past midnight,
        // and users of the list must handle that wrap.
        case NightSession::Until0100: sessions.push_back({210000, 10000, true}); break;
        // 23000 is 02:30:00, not 23:00; it also crosses midnight.
        case NightSession::Until0230: sessions.push_back({210000, 23000, true}); break;
        // Breeds with no night session get only day windows.
        case NightSession::None: break;
    }
    switch (breed.day) {
        // Commodity days pause from 10:15 to 10:30 and from 11:30 to 13:30.
        case DaySession::Commodity:
            sessions.push_back({90000, 101500, false});
            sessions.push_back({103000, 113000, false});
            sessions.push_back({133000, 150000, false});
            break;
        case DaySession::Index:
            sessions.push_back({93000, 113000, false});
            sessions.push_back({130000, 150000, false});
            break;
        // Bond futures trade like index futures but close at 15:15 instead of 15:00.
        case DaySession::Bond:
            sessions.push_back({93000, 113000, false});
            sessions.push_back({130000, 151500, false});
            break;
    }
    return sessions;
}

// The 64-byte buffer holds the multibyte text plus the number; snprintf truncates rather than
// overflowing if it ever grows.
std::string BreedCatalog::FeeRemark(const BreedInfo& breed) {
    char buf[64];
    // Rate fees are shown in ten-thousandths: CU's 0.00005 prints as 0.5, and IF's 0.000023 as
    // 0.23 since %g keeps six significant digits.
    if (breed.feeType == 1) {
        std::snprintf(buf, sizeof buf, "成交金额的万分之%g", breed.fee * 10000);
    } else {
        // Any other feeType is shown as an amount per lot, e.g. 3.0 for AL prints as 3 and 4.3 for
        // CF as 4.3.
        std::snprintf(buf, sizeof buf, "%g元/手", breed.fee);
    }
    return buf;
}

}  // namespace wqsim
