// The order, fill and position records of the simulated exchange, and the
// identifier text every order and fill carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "include/DC_Records.h"

class CSimAccount;
class ITradeCoreListener;

// Order states.
enum SimOrderStatus {
    SIM_REJECTED = -1,
    SIM_QUEUED = 0,
    SIM_PARTLY_FILLED = 1,
    SIM_FILLED = 2,
    SIM_CANCELLED = 3,
    SIM_REMAINDER_CANCELLED = 4,
};

enum SimDirection { SIM_BUY = 1, SIM_SELL = 2 };
enum SimOffset { SIM_OPEN = 1, SIM_CLOSE = 2 };
enum SimOrderType { SIM_LIMIT = 0, SIM_IMMEDIATE = 1 };

struct SimFill {
    std::string Id;
    std::int64_t Time = 0;  // the centre's server time when booked
    int Volume = 0;
    double Price = 0;
    double Fee = 0;  // the order's per-unit fee x Volume
};

struct SimOrder {
    SimOrder() = default;
    SimOrder(const SimOrder&) = delete;
    SimOrder& operator=(const SimOrder&) = delete;
    ~SimOrder();

    double Margin = 0;  // per unit, frozen at entry (0 for a close)
    double Fee = 0;     // per unit, frozen at entry
    std::string Id;
    int TradingDay = 0;
    std::int64_t QuoteTime = 0;
    DC_Contract Contract;
    int Direction = 0;
    int Offset = 0;
    int Volume = 0;
    double Price = 0;
    int Filled = 0;
    double AvgFillPrice = 0;
    std::vector<SimFill*> Fills;  // owned
    int Status = SIM_QUEUED;
    CSimAccount* Account = nullptr;
    ITradeCoreListener* Owner = nullptr;
    int Type = SIM_LIMIT;
    // Volume traded at the order price since entry that reached its line
    // (what the account's orders the last price went through left).
    int TradedAtPrice = 0;
    // Volume ahead at the order price when it entered the line: what trades
    // there had to move before they reached it (the market's lots and the
    // account's earlier orders there).
    int QueueAhead = 0;
    // Price in whole price steps, set when the core accepts the order.
    long long PriceTicks = 0;
    // Place in the order of entry to the book, from 1; 0 until the order
    // has met a book.
    long long EntrySequence = 0;

    int Remaining() const { return Volume - Filled; }
    bool IsWorking() const { return Status == SIM_QUEUED || Status == SIM_PARTLY_FILLED; }
};

struct SimPosition {
    DC_Contract Contract;
    int LongVolume = 0;
    double LongPrice = 0;
    double LongMargin = 0;
    double LongProfit = 0;
    int ShortVolume = 0;
    double ShortPrice = 0;
    double ShortMargin = 0;
    double ShortProfit = 0;
    double LastPrice = 0;  // mark price

    // Books one fill of the order into the position and the order's account.
    void ApplyFill(const SimOrder* order, const SimFill* fill);
    // Marks the held units to the price; prices below 1.0 carry no quote.
    void MarkToMarket(double last);
    // Profit of the held units if they were closed at LastPrice now.
    double OpenProfit() const;

private:
    double Multiplier() const;
    void OpenLong(int volume, double price, double marginPerUnit);
    void OpenShort(int volume, double price, double marginPerUnit);
    double CloseLong(int volume, double price, CSimAccount* account);
    double CloseShort(int volume, double price, CSimAccount* account);
};

// A new GUID as 36 upper-case characters in five groups joined by "-";
// empty when the system could not make one.
std::string NewGuidText();
