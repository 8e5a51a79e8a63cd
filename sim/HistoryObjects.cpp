/*
 * Builds the history objects from the market model when they are asked for, so nothing is stored.
 * GetText splits the object name on '/', recognises each layout by its segment count and the shape
 * of its parts, resolves exchange and series with FindSeries, and hands over to MinuteText,
 * DayText or TickText, or writes the main-contract JSON. Get gzips that text. Each kind stops at
 * LastCompletedDay, the trading day before the breed's current one, and none goes back before
 * MarketModel::FirstHistoryDay.
 */
#include "HistoryObjects.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ContractCalendar.h"
#include "CstTime.h"
#include "Gzip.h"
#include "JsonText.h"
#include "TradingCalendar.h"

namespace wqsim {
namespace {

// Day files take bars from full intraday paths for this many newest trading days and cheaper level
// bars for older ones.
constexpr std::size_t kDayFileTradingDays = 400;  // days drawn from their intraday paths

// Keeps empty segments: "dig//x" gives "dig", "" and "x", and a name with no slash gives one part.
std::vector<std::string> SplitPath(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool AllDigits(const std::string& s, size_t n) {
    if (s.size() != n) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Appends ",price" with the breed's number of decimals, turning tick steps into a price through
// MarketModel::Price.
void AppendPrice(std::string* out, const BreedInfo& b, int64_t steps) {
    char buf[48];
    std::snprintf(buf, sizeof buf, ",%.*f", b.decimals, MarketModel::Price(b, steps));
    *out += buf;
}

}  // namespace

HistoryObjects::HistoryObjects(MarketModel& model, const MarketClock& clock, const FaultConfig* faults)
    : model_(model), clock_(clock), faults_(faults) {}

bool HistoryObjects::Get(const std::string& name, std::string* body) {
    std::string text;
    if (!GetText(name, &text)) return false;
    *body = Gzip::Compress(text, name.size() > 5 && name.substr(name.size() - 5) == ".tick" ? 1 : 6);
    return true;
}

bool HistoryObjects::GetText(const std::string& name, std::string* text) {
    if (name == "dig/MI.config") {
        *text = MainContractsJson(YmdOf(clock_.Now()));
        return true;
    }
    const std::vector<std::string> p = SplitPath(name);
    if (p.empty() || p[0] != "dig") return false;
    // Main contracts of a past date, e.g. dig/Contract/2024/20240105.main: the year folder must
    // repeat the file's first four digits, and the date must be a trading day between the first
    // history day and today.
    if (p.size() == 4 && p[1] == "Contract" && AllDigits(p[2], 4) && p[3].size() == 13 &&
        p[3].substr(8) == ".main" && AllDigits(p[3].substr(0, 8), 8) && p[3].substr(0, 4) == p[2]) {
        const int ymd = std::atoi(p[3].c_str());
        if (!TradingCalendar::IsTradingDay(ymd) || ymd > YmdOf(clock_.Now()) || ymd < MarketModel::FirstHistoryDay())
            return false;
        *text = MainContractsJson(ymd);
        return true;
    }
    Series s;
    if (p.size() == 5 && AllDigits(p[3], 6)) {  // dig/EXCH/SERIES/yyyymm/EXCH_SERIES_MM.1m
        const std::string prefix = p[1] + "_" + p[2] + "_";
        const std::string& file = p[4];
        // The file must be the prefix, a two-character month code and ".1m", e.g. "EX_ab_" +
        // "05.1m", so prefix length + 5; the month code goes on to FindSeries.
        if (file.size() != prefix.size() + 5 || file.compare(0, prefix.size(), prefix) != 0 ||
            file.substr(file.size() - 3) != ".1m")
            return false;
        if (!FindSeries(p[1], p[2], file.substr(prefix.size(), 2), &s)) return false;
        return MinuteText(s, std::atoi(p[3].c_str()), text);
    }
    // dig/EXCH/SERIES/MM/yyyymmdd.tick: here the month code is its own folder and the file name is
    // a date.
    if (p.size() == 5 && p[4].size() == 13 && p[4].substr(8) == ".tick" && AllDigits(p[4].substr(0, 8), 8)) {
        if (!FindSeries(p[1], p[2], p[3], &s)) return false;
        return TickText(s, std::atoi(p[4].c_str()), text);
    }
    if (p.size() == 4) {  // dig/EXCH/SERIES/EXCH_SERIES_MM.day
        const std::string prefix = p[1] + "_" + p[2] + "_";
        const std::string& file = p[3];
        // Here the file is prefix, month code and ".day", so prefix length + 6.
        if (file.size() != prefix.size() + 6 || file.compare(0, prefix.size(), prefix) != 0 ||
            file.substr(file.size() - 4) != ".day")
            return false;
        if (!FindSeries(p[1], p[2], file.substr(prefix.size(), 2), &s)) return false;
        // The history.flat pattern is matched against the whole object name.
        return DayText(s, faults_ && faults_->Matches("history.flat", name), text);
    }
    return false;
}

// Takes the first catalog breed on the exchange whose code starts the series. A series equal to
// the code fits a breed with yearClass 0 for any month code, or one with yearClass above 0 only
// for "MI"; a series one character longer fits only a breed with yearClass above 0 and a month
// code other than "MI".
bool HistoryObjects::FindSeries(const std::string& exchange, const std::string& series, const std::string& mm,
                                Series* out) const {
    for (const BreedInfo& b : BreedCatalog::Breeds()) {
        if (b.exchange != exchange || series.compare(0, b.code.size(), b.code) != 0) continue;
        const bool plain = series == b.code;
        const bool lettered = b.yearClass > 0 && series.size() == b.code.size() + 1 && mm != "MI";
        if (!plain && !lettered) continue;
        if (plain && b.yearClass > 0 && mm != "MI") continue;
        out->breed = &b;
        out->tag = LineTag{exchange, series, mm};
        return true;
    }
    return false;
}

int HistoryObjects::LastCompletedDay(const BreedInfo& breed) const {
    // The trading day before the breed's current one at the clock's time, so a session still
    // running never enters history.
    return TradingCalendar::PrevTradingDay(TradingCalendar::CurrentTradingDay(breed, clock_.Now()));
}

bool HistoryObjects::MinuteText(const Series& s, int yyyymm, std::string* text) {
    const int last = LastCompletedDay(*s.breed);
    text->clear();
    // Walks the month's trading days, e.g. yyyymm 202401 starts at the first trading day on or
    // after 20240101, and stops on leaving the month or passing the last completed day.
    for (int d = TradingCalendar::OnOrAfter(yyyymm * 100 + 1); d / 100 == yyyymm && d <= last;
         d = TradingCalendar::NextTradingDay(d)) {
        if (d < MarketModel::FirstHistoryDay()) continue;
        const int month = ContractCalendar::Resolve(*s.breed, s.tag.series, s.tag.month, d);
        // Resolve gives 0 when the series has no contract on that day; the day is left out.
        if (month == 0) continue;
        for (const Bar& bar : MarketModel::MinuteBars(*model_.Path(*s.breed, month, d))) {
            char head[64];
            // Each line: trading day, minute start in epoch seconds, open, high, low, close,
            // volume, open interest.
            std::snprintf(head, sizeof head, "%d,%lld", bar.tradingDay, static_cast<long long>(bar.time));
            *text += head;
            AppendPrice(text, *s.breed, bar.open);
            AppendPrice(text, *s.breed, bar.high);
            AppendPrice(text, *s.breed, bar.low);
            AppendPrice(text, *s.breed, bar.close);
            std::snprintf(head, sizeof head, ",%d,%d\n", bar.volume, bar.openInterest);
            *text += head;
        }
    }
    // A month with no bars at all makes the object missing (404).
    return !text->empty();
}

bool HistoryObjects::DayText(const Series& s, bool flatEnd, std::string* text) {
    const int last = LastCompletedDay(*s.breed);
    // Every trading day since the first history day, as the minute files: the
    // newest from their intraday paths, the long past from the day's levels.
    std::vector<int> days;
    // Collected newest first so each day's distance from the end is known, then written oldest
    // first.
    for (int d = last; d >= MarketModel::FirstHistoryDay(); d = TradingCalendar::PrevTradingDay(d))
        days.push_back(d);
    text->clear();
    int64_t flatPrice = 0;
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        const int month = ContractCalendar::Resolve(*s.breed, s.tag.series, s.tag.month, *it);
        if (month == 0) continue;
        // 1 for the newest day and days.size() for the oldest; days skipped by Resolve still
        // count, so the 400 and the 30 are trading days, not lines.
        const std::size_t fromEnd = static_cast<std::size_t>(days.rend() - it);
        const bool recent = fromEnd <= kDayFileTradingDays;
        Bar bar = recent ? model_.DayBar(*s.breed, month, *it) : model_.LevelBar(*s.breed, month, *it);
        // A quiet, limit-locked stretch: every bar at the price of its first day.
        if (flatEnd && fromEnd <= static_cast<std::size_t>(kFlatDays)) {
            // Zero marks that no flat price is set yet: the first day written inside the last
            // kFlatDays gives its close to every later bar, while volume and open interest stay as
            // they are.
            if (flatPrice == 0) flatPrice = bar.close;
            bar.open = bar.high = bar.low = bar.close = flatPrice;
        }
        *text += std::to_string(*it);
        AppendPrice(text, *s.breed, bar.open);
        AppendPrice(text, *s.breed, bar.high);
        AppendPrice(text, *s.breed, bar.low);
        AppendPrice(text, *s.breed, bar.close);
        *text += "," + std::to_string(bar.volume) + "," + std::to_string(bar.openInterest) + "\n";
    }
    return !text->empty();
}

bool HistoryObjects::TickText(const Series& s, int ymd, std::string* text) {
    // The same date gates as the main-contract files, but against the breed's last completed day,
    // so today's ticks are never served here.
    if (!TradingCalendar::IsTradingDay(ymd) || ymd > LastCompletedDay(*s.breed) || ymd < MarketModel::FirstHistoryDay())
        return false;
    const int month = ContractCalendar::Resolve(*s.breed, s.tag.series, s.tag.month, ymd);
    if (month == 0) return false;
    const std::shared_ptr<const DayPath> path = model_.Path(*s.breed, month, ymd);
    text->clear();
    // Only slots with Quoted set become lines; a day with none still yields an empty object, not a
    // 404.
    for (int k = 0; k < path->Size(); ++k) {
        if (!path->Quoted(k)) continue;
        *text += QuoteLine::Format(*path, k, s.tag, ',');
        *text += '\n';
    }
    return true;
}

std::string HistoryObjects::MainContractsJson(int ymd) {
    Json::Value root(Json::objectValue);
    for (const BreedInfo& b : BreedCatalog::Breeds()) {
        const int main = ContractCalendar::MainMonth(b, ymd);
        Json::Value entry;
        entry["mi"] = ContractCalendar::TwoDigitMonth(main);
        entry["value"] = model_.Levels(b, main, TradingCalendar::OnOrAfter(ymd)).preOpenInterest;
        root[b.exchange + "_" + ContractCalendar::SeriesCodeOf(b, main)] = entry;
    }
    return JsonText::Write(root);
}

}  // namespace wqsim
