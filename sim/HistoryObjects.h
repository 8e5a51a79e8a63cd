// The history objects of bucket "nuvora", made on demand from the market model
// so that history ends exactly where today's live quotes begin:
//   dig/EXCH/SERIES/yyyymm/EXCH_SERIES_MM.1m   one-minute bars of a calendar month
//   dig/EXCH/SERIES/EXCH_SERIES_MM.day         day bars
//   dig/EXCH/SERIES/MM/yyyymmdd.tick           the quotes of one trading day
//   dig/Contract/yyyy/yyyymmdd.main            main contracts of a date
//   dig/MI.config                              the current main contracts
// Every object is gzip-compressed text. History covers the trading days that
// have ended; today's quotes come from the quote server.
#pragma once

#include <string>

#include "FaultConfig.h"
#include "MarketClock.h"
#include "MarketModel.h"
#include "QuoteLine.h"

namespace wqsim {

class HistoryObjects {
public:
    // The faults may be null: no history fault applies.
    HistoryObjects(MarketModel& model, const MarketClock& clock, const FaultConfig* faults = nullptr);

    // Trading days at the end of a day file that "history.flat" makes one price.
    static constexpr int kFlatDays = 30;

    // False when no such object exists (404). The body is compressed.
    bool Get(const std::string& name, std::string* body);
    // The same, uncompressed; for tests and for the compressed form above.
    bool GetText(const std::string& name, std::string* text);

    std::string MainContractsJson(int ymd);

private:
    struct Series {
        const BreedInfo* breed = nullptr;
        LineTag tag;
    };
    bool FindSeries(const std::string& exchange, const std::string& series, const std::string& mm, Series* out) const;
    bool MinuteText(const Series& s, int yyyymm, std::string* text);
    bool DayText(const Series& s, bool flatEnd, std::string* text);
    bool TickText(const Series& s, int ymd, std::string* text);
    int LastCompletedDay(const BreedInfo& breed) const;

    MarketModel& model_;
    const MarketClock& clock_;
    const FaultConfig* faults_;
};

}  // namespace wqsim
