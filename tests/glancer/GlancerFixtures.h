// Realistic records for the panel tests: a rebar contract of the Shanghai
// exchange with a live-looking quote and a run of ticks, and a host window
// that records the panel's messages.
#pragma once

#include "include/DC_Records.h"
#include "include/IGlancer.h"
#include "tests/common/FixedText.h"
#include "platform/ui/Wnd.h"

#include <cstring>
#include <vector>

namespace glancertest {

// Built once by a lambda into a function-local static, so every breed points at the same exchange
// object for the rest of the program.
inline const DC_Exchange& Shfe()
{
    static DC_Exchange e = [] {
        DC_Exchange x;
        std::strcpy(x.Code, "SHFE");
        std::strcpy(x.Name, "上海期货交易所");
        return x;
    }();
    return e;
}

// Rebar has unit 10, tick 1 and no decimals; Gold below has tick 0.02 and two decimals for cases
// that need fractional prices.
inline const DC_Breed& Rebar()
{
    static DC_Breed b = [] {
        DC_Breed x;
        x.Exchange = &Shfe();
        std::strcpy(x.Code, "rb");
        std::strcpy(x.Name, "螺纹钢");
        x.Unit = 10;
        x.Tick = 1;
        x.Decimals = 0;
        return x;
    }();
    return b;
}

inline const DC_Breed& Gold()
{
    static DC_Breed b = [] {
        DC_Breed x;
        x.Exchange = &Shfe();
        std::strcpy(x.Code, "au");
        std::strcpy(x.Name, "黄金");
        x.Unit = 1000;
        x.Tick = 0.02;
        x.Decimals = 2;
        return x;
    }();
    return b;
}

// For Rebar and "2505" this gives Name "螺纹钢2505", Code "rb2505" and Key "SHFE rb 2505". The
// contract keeps the breed by pointer, so the breed must outlive it, as the statics above do.
inline DC_Contract MakeContract(const DC_Breed& breed, const char* month)
{
    DC_Contract c;
    c.Breed = &breed;
    FormatInto(c.Month, "%s", month);
    c.Listed = 'Y';
    FormatInto(c.Name, "%s%s", breed.Name, month);
    FormatInto(c.Code, "%s%s", breed.Code, month);
    FormatInto(c.Key, "%s %s %s", breed.Exchange->Code, breed.Code, month);
    return c;
}

inline DC_Contract Rebar2505()
{
    return MakeContract(Rebar(), "2505");
}

// A mid-session rebar quote: last 3521 against a settlement of 3498.
inline DC_ContractQuote RebarQuote()
{
    DC_ContractQuote cq;
    cq.Contract = Rebar2505();
    DC_Quote& q = cq.Quote;
    q.TradingDay = 20250310;
    q.UpdateTime = 1741588245;  // 2025-03-10 14:30:45 in Shanghai
    q.PreClose = 3502;
    q.PreSettlement = 3498;
    q.PreOpenInterest = 1850240;
    q.Open = 3495;
    // Change below is last minus settlement: 3521 - 3498 = 23.
    q.LastPrice = 3521;
    q.High = 3530;
    q.Low = 3488;
    q.UpperLimit = 3777;
    q.LowerLimit = 3218;
    q.Volume = 1268450;
    q.OpenInterest = 1862315;
    q.AveragePrice = 3512;
    q.CurrentVolume = 36;
    const float bids[5] = {3520, 3519, 3518, 3517, 3516};
    const int bidVolumes[5] = {412, 865, 530, 1204, 377};
    const float asks[5] = {3521, 3522, 3523, 3524, 3525};
    const int askVolumes[5] = {158, 690, 942, 311, 1580};
    for (int i = 0; i < 5; ++i) {
        q.BidPrice[i] = bids[i];
        q.BidVolume[i] = bidVolumes[i];
        q.AskPrice[i] = asks[i];
        q.AskVolume[i] = askVolumes[i];
    }
    q.Turnover = 4.4548e10f;
    q.TickVolume = 36;
    q.Change = 23;
    // ChangeRatio is a fraction of settlement: 23 / 3498 ≈ 0.00658, which the field tests show as
    // "0.66%".
    q.ChangeRatio = 23.0f / 3498.0f;
    // Inner plus outer equals Volume: 601220 + 667230 = 1268450.
    q.InnerVolume = 601220;
    q.OuterVolume = 667230;
    return cq;
}

// A tick one second after the previous one.
inline DC_TraceData Tick(int time, double last, double bid, double ask, int volume, long long interest,
                         long long cumulative)
{
    DC_TraceData t;
    t.Time = time;
    t.TickVolume = volume;
    t.LastPrice = last;
    t.BidPrice = bid;
    t.AskPrice = ask;
    // Every tick gets the same depth volumes, 400 and 150.
    t.BidVolume = 400;
    t.AskVolume = 150;
    t.OpenInterest = interest;
    t.Volume = cumulative;
    t.TradingDay = 20250310;
    return t;
}

// count ticks ending at the quote's time, wandering around 3520.
inline std::vector<DC_TraceData> RebarTicks(int count)
{
    std::vector<DC_TraceData> ticks;
    long long interest = 1862315 - count * 3;
    long long cumulative = 1268450 - count * 40;
    // Time gains 4 + 1 + 1 + 1 + 1 = 8 seconds every five ticks, so when count is a multiple of 5
    // the last tick lands exactly on the quote's UpdateTime; 20 ticks start 40 seconds earlier.
    int time = 1741588245 - count * 2;
    for (int i = 0; i < count; ++i) {
        // Worked values: i 0 gives 3518 + 0 - 2 + 1 = 3517, i 1 gives 3518, i 2 gives 3520; the
        // ask is always one above the bid and the last trades at the ask on even i.
        const double bid = 3518 + (i * 7 % 5) - 2 + (i % 3 == 0 ? 1 : 0);
        const double last = (i % 2 == 0) ? bid + 1 : bid;
        // Tick volumes run from 8 to 57 and are added to the running total.
        const int volume = 8 + (i * 13 % 50);
        interest += (i % 4 == 0) ? -6 : (i % 4 == 1 ? 9 : (i % 4 == 2 ? 0 : 4));
        cumulative += volume;
        time += (i % 5 == 0) ? 4 : 1;
        ticks.push_back(Tick(time, last, bid, bid + 1, volume, interest, cumulative));
    }
    return ticks;
}

// A top-level host that records every panel message it gets.
class CHostWnd : public CWnd {
public:
    struct Message {
        UINT id;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;

    // Number of recorded messages with this id.
    int Count(UINT id) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.id == id;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the panel message ids forming one contiguous range; those messages are
        // recorded and answered with 0, and everything else gets default handling.
        if (message >= UM_GLANCER_RBUTTONUP && message <= UM_GLANCER_FAVOURITE) {
            messages.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace glancertest
