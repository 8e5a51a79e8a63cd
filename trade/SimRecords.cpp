/*
 * Books fills into positions and marks them to market. Opens fold into a volume-weighted price and
 * add per-unit margin. Closes release margin to the order's account, and the realised profit is
 * added to it under the account's money lock.
 */
#include "trade/SimRecords.h"

#include <algorithm>

#include "platform/base/Guid.h"
#include "trade/SimAccount.h"

// An order owns its fills, so they are freed with it.
SimOrder::~SimOrder()
{
    for (SimFill* fill : Fills)
        delete fill;
}

std::string NewGuidText()
{
    GUID guid;
    // On failure the text is empty.
    if (CoCreateGuid(&guid) != S_OK)
        return std::string();
    return std::string(GuidToString(guid).GetString());
}

double SimPosition::Multiplier() const
{
    // With no Breed the multiplier is 0, so every profit comes out 0.
    return Contract.Breed ? Contract.Breed->Unit : 0.0;
}

void SimPosition::OpenLong(int volume, double price, double marginPerUnit)
{
    // Weighted average, e.g. 2 held at 100 plus 1 at 103 gives (200+103)/3 = 101.
    LongPrice = (LongVolume * LongPrice + volume * price) / (LongVolume + volume);
    LongVolume += volume;
    LongMargin += volume * marginPerUnit;
}

void SimPosition::OpenShort(int volume, double price, double marginPerUnit)
{
    ShortPrice = (ShortVolume * ShortPrice + volume * price) / (ShortVolume + volume);
    ShortVolume += volume;
    ShortMargin += volume * marginPerUnit;
}

// Releases the margin of the closed long units and answers their realised profit.
double SimPosition::CloseLong(int volume, double price, CSimAccount* account)
{
    // The per-unit margin is taken before the volume drops. E.g. 300 over 3 units, closing 1,
    // releases 100 and leaves 200; closing all releases the whole remainder.
    double perUnit = LongVolume > 0 ? LongMargin / LongVolume : 0.0;
    LongVolume = std::max(LongVolume - volume, 0);
    double released = LongVolume == 0 ? LongMargin : perUnit * volume;
    account->Available += released;
    account->Margin -= released;
    LongMargin = LongVolume == 0 ? 0.0 : LongMargin - released;
    // A closed side has no floating profit left; keeping the old figure would
    // count the realised profit twice in the equity.
    if (LongVolume == 0)
        LongProfit = 0;
    return (price - LongPrice) * volume * Multiplier();
}

double SimPosition::CloseShort(int volume, double price, CSimAccount* account)
{
    double perUnit = ShortVolume > 0 ? ShortMargin / ShortVolume : 0.0;
    ShortVolume = std::max(ShortVolume - volume, 0);
    double released = ShortVolume == 0 ? ShortMargin : perUnit * volume;
    account->Available += released;
    account->Margin -= released;
    ShortMargin = ShortVolume == 0 ? 0.0 : ShortMargin - released;
    if (ShortVolume == 0)
        ShortProfit = 0;
    return (ShortPrice - price) * volume * Multiplier();
}

void SimPosition::ApplyFill(const SimOrder* order, const SimFill* fill)
{
    int v = fill->Volume;
    double p = fill->Price;
    // A mark below 1.0 means no quote yet, so the first fill's price stands in.
    if (LastPrice < 1.0)
        LastPrice = p;
    if (order->Offset == SIM_OPEN) {
        if (order->Direction == SIM_BUY)
            OpenLong(v, p, order->Margin);
        else
            OpenShort(v, p, order->Margin);
        return;
    }
    CSimAccount* account = order->Account;
    CScopeLock lock(account->MoneyLock());
    // A buy close reduces the short side and a sell close the long side; opens leave the account's
    // money alone here.
    double realised = order->Direction == SIM_BUY ? CloseShort(v, p, account) : CloseLong(v, p, account);
    account->Available += realised;
    account->CloseProfit += realised;
}

void SimPosition::MarkToMarket(double last)
{
    // Prices below 1.0 carry no quote and leave the marks unchanged.
    if (last < 1.0)
        return;
    LastPrice = last;
    if (LongVolume > 0)
        LongProfit = (LastPrice - LongPrice) * LongVolume * Multiplier();
    if (ShortVolume > 0)
        ShortProfit = (ShortPrice - LastPrice) * ShortVolume * Multiplier();
}

double SimPosition::OpenProfit() const
{
    // Works from LastPrice directly, not from the stored LongProfit and ShortProfit.
    return ((LastPrice - LongPrice) * LongVolume + (ShortPrice - LastPrice) * ShortVolume) * Multiplier();
}
