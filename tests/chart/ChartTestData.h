// Contracts, bars and a recording host window for the chart tests.
#pragma once

#include "include/DC_Records.h"
#include "include/IChartBrowser.h"
#include "platform/ui/Wnd.h"
#include "tests/common/LocalTime.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

namespace charttest {

// One chart message as HostWnd received it, with its two parameters as they came.
struct Message {
    UINT id;
    WPARAM w;
    LPARAM l;
};

// The chart control's stand-in: records every chart message it receives.
class HostWnd : public CWnd {
public:
    // Holds only the messages from UM_CHART_LBUTTONUP to UM_CHART_MAX_BUTTON, in the order they
    // arrived; all other messages go on to CWnd unrecorded.
    std::vector<Message> messages;
    // These four are copied from the ChartHitInfo of the latest UM_CHART_RBUTTONUP. A hitKind of
    // -1 means no such message has arrived yet.
    int hitKind = -1;
    int hitId = 0;
    int hitX = 0;
    int hitY = 0;

    int Count(UINT id) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.id == id;
        return n;
    }
    // Searches from the back, so it returns the newest match, or nullptr if there is none. The
    // pointer points into messages, so a later push_back can leave it dangling.
    const Message* Last(UINT id) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
};

// The contract points to the breed and the breed to the exchange, all members of this same object.
// A copy would still point into the original, so a Market is used where it was built.
struct Market {
    DC_Exchange exchange;
    DC_Breed breed;
    DC_Contract contract;
    DC_Contract other;
    Market()
    {
        std::strcpy(exchange.Code, "SHFE");
        breed.Exchange = &exchange;
        std::strcpy(breed.Code, "cu");
        std::strcpy(breed.Name, "沪铜");
        breed.Tick = 10;
        breed.Decimals = 0;
        breed.Denominator = 1;
        contract.Breed = &breed;
        std::strcpy(contract.Month, "1809");
        std::strcpy(contract.Name, "沪铜1809");
        // Copying the contract copies its Breed pointer too, so other is the same breed and
        // differs only in the month and name set next.
        other = contract;
        std::strcpy(other.Month, "1810");
        std::strcpy(other.Name, "沪铜1810");
    }
};

using ::LocalTime;

// Deterministic daily bars around 50000 starting 2018-01-02.
inline std::vector<DC_KData> DailyBars(int count, double start = 50000)
{
    std::vector<DC_KData> bars;
    double price = start;
    // The first bar is at 08:00 local time; each later bar is exactly 86400 seconds on, weekends
    // included.
    std::int64_t day = LocalTime(2018, 1, 2, 8, 0);
    for (int i = 0; i < count; ++i) {
        DC_KData b;
        double open = price;
        // The step depends only on i, so the same count and start give the same bars. For i = 0:
        // the step is 120, open 50000, close 50120, high 50120 + 80 = 50200, low 50000 - 80 - 40 =
        // 49880, volume 14000.
        price += 300 * std::sin(i * 0.37) + 120 * std::cos(i * 1.3);
        b.Open = static_cast<float>(open);
        b.Close = static_cast<float>(price);
        b.High = static_cast<float>(std::max(open, price) + 80 + 40 * std::sin(i));
        b.Low = static_cast<float>(std::min(open, price) - 80 - 40 * std::cos(i));
        b.Volume = 10000 + static_cast<int>(4000 * std::sin(i * 0.5) + 4000);
        b.OpenInterest = 200000 + i * 50;
        b.Time = day + static_cast<std::int64_t>(i) * 86400;
        std::time_t tt = static_cast<std::time_t>(b.Time);
        std::tm tm{};
        localtime_r(&tt, &tm);
        // The trading day is the bar's local calendar date as YYYYMMDD, so the first bar gives
        // 20180102.
        b.TradingDay = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        bars.push_back(b);
    }
    return bars;
}

// One-minute bars of a day session 09:00-10:15, 10:30-11:30, 13:30-15:00.
inline std::vector<DC_KData> DayMinutes(int filled, double reference)
{
    std::vector<DC_KData> minutes;
    // Adds one bar per minute over the half-open span [start, end). The three sessions give 75 +
    // 60 + 90 = 225 bars, and each starts with an empty close.
    auto session = [&](int h1, int m1, int h2, int m2) {
        for (std::int64_t t = LocalTime(2018, 8, 20, h1, m1); t < LocalTime(2018, 8, 20, h2, m2); t += 60) {
            DC_KData b;
            b.Time = t;
            b.TradingDay = 20180820;
            b.Close = DC_EMPTY_VALUE;
            minutes.push_back(b);
        }
    };
    session(9, 0, 10, 15);
    session(10, 30, 11, 30);
    session(13, 30, 15, 0);
    double price = reference;
    // filled is capped at the 225 minutes. Bars past it keep DC_EMPTY_VALUE as their close, and a
    // filled of zero or less leaves every bar empty.
    for (int i = 0; i < filled && i < static_cast<int>(minutes.size()); ++i) {
        DC_KData& b = minutes[static_cast<size_t>(i)];
        double open = price;
        price += 6 * std::sin(i * 0.21) + 3 * std::cos(i * 0.05);
        b.Open = static_cast<float>(open);
        b.Close = static_cast<float>(price);
        b.High = static_cast<float>(std::max(open, price) + 2);
        b.Low = static_cast<float>(std::min(open, price) - 2);
        // Volumes lie in 100..189; for example i = 3 gives 111 % 90 = 21, so 121.
        b.Volume = 100 + (i * 37) % 90;
        b.OpenInterest = 80000 + i * 3;
    }
    return minutes;
}

inline LRESULT HostWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message >= UM_CHART_LBUTTONUP && message <= UM_CHART_MAX_BUTTON) {
        messages.push_back({message, w, l});
        if (message == UM_CHART_RBUTTONUP) {
            // For this message w carries a ChartHitInfo pointer, and its fields are copied out
            // during the call.
            const auto* info = reinterpret_cast<const ChartHitInfo*>(w);
            hitKind = info->Kind;
            hitId = info->Id;
            hitX = info->X;
            hitY = info->Y;
        }
        // This message hands over a heap ChartTimeSpan, which is freed here. The w kept in
        // messages must not be read as a pointer afterwards.
        if (message == UM_CHART_REPLAY_RANGE)
            delete reinterpret_cast<ChartTimeSpan*>(w);
        return 0;
    }
    return CWnd::WindowProc(message, w, l);
}

} // namespace charttest
