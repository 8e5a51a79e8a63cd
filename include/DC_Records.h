// Plain records that the market-data centre hands to every deliverable and
// takes back from them. Fixed-size texts are zero-terminated GBK; their lengths
// are part of the shared definition and must not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Marks a bar close (and an indicator value) that carries no value.
constexpr float DC_EMPTY_VALUE = 1.17549435e-38f;

// A quote whose update time is below this carries no data.
constexpr std::int64_t DC_MIN_QUOTE_TIME = 10000;

struct DC_Exchange {
    char Code[10] = {};
    char Name[30] = {};
};

// One trading session of a breed; bounds are HHMMSS, To 0 stands for midnight.
struct DC_TimeSegment {
    int From = 0;
    int To = 0;
    char Flag1 = 0;  // 'P': the night session, then the first segment
    char Flag2 = 0;  // 'N' on the last segment: the list ends after midnight
};

// One commodity, owned by the centre and read through DC_Contract::Breed.
struct DC_Breed {
    const DC_Exchange* Exchange = nullptr;
    char Code[10] = {};
    char Name[20] = {};
    char Type = 0;
    double Unit = 0;
    double Tick = 0;
    int Decimals = 0;
    double Denominator = 0;
    int FeeType = 0;  // 1: rate of price x multiplier, otherwise an amount per hand
    double Fee = 0;
    double MarginRate = 0;
    std::string FeeRemark;
    std::vector<DC_TimeSegment> Sessions;

};

// One contract month, built only by the centre. A null breed marks an invalid record.
struct DC_Contract {
    const DC_Breed* Breed = nullptr;
    char Month[10] = {};
    char Listed = 0;  // 'Y' listed month, 'N' the continuous contract
    char FullName[20] = {};
    char Name[20] = {};
    char Code[21] = {};
    int KeyTag = 0;
    char Key[20] = {};  // "exchange breed month", empty until GetContractKey builds it
    char SeriesCode[12] = {};
};

// A contract's quote snapshot, also one tick of a day's tick history.
struct DC_Quote {
    int TradingDay = 0;
    std::int64_t UpdateTime = 0;
    int Milliseconds = 0;
    float PreClose = 0;
    float PreSettlement = 0;
    int PreOpenInterest = 0;
    float Open = 0;
    float LastPrice = 0;
    float High = 0;
    float Low = 0;
    float UpperLimit = 0;
    float LowerLimit = 0;
    int Volume = 0;
    int OpenInterest = 0;
    float LineField17 = 0;
    float AveragePrice = 0;
    int CurrentVolume = 0;
    float BidPrice[5] = {};
    int BidVolume[5] = {};
    float AskPrice[5] = {};
    int AskVolume[5] = {};
    float Turnover = 0;
    int TickVolume = 0;
    double DayOpenTurnover = 0;
    float Change = 0;
    float ChangeRatio = 0;
    int InnerVolume = 0;
    int OuterVolume = 0;
};

struct DC_ContractQuote {
    DC_Contract Contract;
    DC_Quote Quote;
};

// One bar.
struct DC_KData {
    std::int64_t Time = 0;
    float Open = 0;
    float High = 0;
    float Low = 0;
    float Close = 0;
    int Volume = 0;
    int Turnover = 0;
    int OpenInterest = 0;
    int TradingDay = 0;
};

// One row of a contract's tick list.
struct DC_TraceData {
    int Time = 0;  // low 32 bits of the quote's update time
    int TickVolume = 0;
    double LastPrice = 0;
    double BidPrice = 0;
    int BidVolume = 0;
    double AskPrice = 0;
    int AskVolume = 0;
    std::int64_t OpenInterest = 0;
    std::int64_t Volume = 0;
    int TradingDay = 0;
};

// The user record given to ITickvault::Login and returned by ITickvault::GetUserInfo.
struct DC_LoginInfo {
    std::string UserId;
    std::string LoginType;  // "1" account and password, "3" mobile number and SMS code
    std::string Account;
    std::string Password;
    std::string Phone;
    std::string Random;  // SMS code
    std::string Code;
    std::string Token;
    std::string HeaderPicPath;
    std::string ServerAddress;
    std::string ServerAccount;
    int ServerPort = 0;
};

// In-out record of the bar requests; the caller owns Bars.
struct DC_BarRequest {
    DC_Contract Contract;
    signed char PeriodType = 5;
    int PeriodCount = 1;
    int Count = 0;
    std::vector<DC_KData> Bars;
};

// Announces new bars of a series; Bars points into the series and is valid
// only during the notification.
struct DC_BarsNotice {
    DC_Contract Contract;
    signed char PeriodType = 0;
    int PeriodCount = 0;
    int KeyTag = 0;
    const DC_KData* Bars = nullptr;
    int Count = 0;
};

// Output of Gunzip: Data is allocated with new[] and freed by the receiver with
// delete[]; on success it holds Length bytes and a NUL, on failure it is null.
struct GunzipBuffer {
    int Length = 0;
    char* Data = nullptr;
};

// The record layout is shared by every deliverable; pin the pointer-free parts.
static_assert(sizeof(DC_Exchange) == 40);
static_assert(sizeof(DC_TimeSegment) == 12);
static_assert(sizeof(DC_Quote) == 192);
static_assert(sizeof(DC_KData) == 40);
static_assert(sizeof(DC_TraceData) == 72);
static_assert(offsetof(DC_Contract, KeyTag) - offsetof(DC_Contract, Month) == 72);
static_assert(offsetof(DC_Contract, SeriesCode) - offsetof(DC_Contract, Month) == 96);
static_assert(sizeof(DC_Contract::SeriesCode) == 12);
static_assert(offsetof(DC_Quote, DayOpenTurnover) == 168);
