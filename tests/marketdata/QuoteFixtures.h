// Contracts, quote lines and gzip batches for the quote-path tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "tests/common/GzipText.h"
#include "tests/marketdata/SessionFixtures.h"

// One exchange with one breed; contracts point into it, so it must outlive them.
struct QuoteMarket {
    explicit QuoteMarket(const char* exchange = "SHFE", const char* breed = "cu")
    {
        std::strncpy(Exchange.Code, exchange, sizeof(Exchange.Code) - 1);
        Breed = NightAcrossMidnight();
        std::strncpy(Breed.Code, breed, sizeof(Breed.Code) - 1);
        Breed.Exchange = &Exchange;
    }
    DC_Contract Contract(const char* month) const
    {
        DC_Contract c;
        c.Breed = &Breed;
        std::strncpy(c.Month, month, sizeof(c.Month) - 1);
        std::snprintf(c.Code, sizeof(c.Code), "%s%s", Breed.Code, month);
        c.Listed = 'Y';
        return c;
    }
    DC_Exchange Exchange;
    DC_Breed Breed;
};

// The values of one quote line; the rest of the 40 fields stay empty.
struct LineValues {
    int tradingDay = 20181203;
    std::string exchange = "SHFE";
    std::string series = "cu";
    std::string month = "01";
    std::int64_t time = 0;
    double last = 0;
    int volume = 0;
    int tickVolume = 0;
    double average = 0;
    double bid = 0;
    double ask = 0;
    double preSettlement = 0;
};

inline std::string QuoteText(const LineValues& v, char separator = '|')
{
    std::vector<std::string> f(40);
    f[0] = std::to_string(v.tradingDay);
    f[1] = v.exchange;
    f[2] = v.series;
    f[3] = v.month;
    f[4] = std::to_string(v.time);
    f[7] = v.preSettlement ? std::to_string(v.preSettlement) : "";
    f[10] = std::to_string(v.last);
    f[15] = std::to_string(v.volume);
    f[16] = "100";
    f[18] = std::to_string(v.average);
    f[19] = std::to_string(v.tickVolume);
    f[20] = std::to_string(v.bid);
    f[25] = "5";
    f[30] = std::to_string(v.ask);
    f[35] = "6";
    std::string line;
    for (int i = 0; i < 40; ++i) {
        if (i)
            line += separator;
        line += f[i];
    }
    return line;
}

// Holds the texts of one line and the 40 field pointers into them.
struct FieldSet {
    explicit FieldSet(const std::string& line)
    {
        std::size_t start = 0;
        for (int i = 0; i < 40; ++i) {
            std::size_t end = line.find('|', start);
            texts[i] = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? line.size() : end + 1;
        }
        for (int i = 0; i < 40; ++i)
            fields[i] = texts[i].data();
    }
    std::string texts[40];
    char* fields[40];
};

