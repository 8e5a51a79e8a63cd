// A day's tick file as wqsim wrote it (and the program caches it), read with
// nothing of the program's code, and the bars its trades fold into: the
// oracle of every bar a replayed chart holds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "include/DC_Records.h"
#include "tests/common/TestProgramDir.h"

namespace tickfold {

// One recorded quote of a tick file.
struct Tick {
    std::int64_t time = 0;
    float last = 0;
    int volume = 0;
    int openInterest = 0;
};

inline std::string Gunzipped(const std::string& packed)
{
    z_stream zs{};
    inflateInit2(&zs, 31);
    std::string out;
    char chunk[1 << 16];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, sizeof(chunk) - zs.avail_out);
    }
    inflateEnd(&zs);
    return out;
}

// One line of a tick file: field 4 the time, 10 the last price, 15 the
// cumulative volume, 16 the open interest, 20 the bid and 30 the offer (the
// book only where the line reaches that far).
struct TickLine {
    std::int64_t time = 0;
    double last = 0;
    int volume = 0;
    int openInterest = 0;
    bool book = false;
    double bid = 0;
    double ask = 0;
};

// The lines of a packed (gzip) tick file as wqsim writes it, its comma-separated fields read.
inline std::vector<TickLine> ReadTickLines(const std::string& packed)
{
    std::vector<TickLine> out;
    std::istringstream lines(Gunzipped(packed));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, ',');)
            f.push_back(part);
        if (f.size() < 17)
            continue;
        TickLine t;
        t.time = std::stoll(f[4]);
        t.last = std::stod(f[10]);
        t.volume = std::stoi(f[15]);
        t.openInterest = std::stoi(f[16]);
        t.book = f.size() >= 31;
        if (t.book) {
            t.bid = std::stod(f[20]);
            t.ask = std::stod(f[30]);
        }
        out.push_back(t);
    }
    return out;
}

// The day's ticks of a packed tick file.
inline std::vector<Tick> ReadTicks(const std::string& packed)
{
    std::vector<Tick> ticks;
    for (const TickLine& line : ReadTickLines(packed))
        ticks.push_back({line.time, static_cast<float>(line.last), line.volume, line.openInterest});
    return ticks;
}

// The day's ticks of a tick file as the program caches it.
inline std::vector<Tick> ReadTickFile(const std::filesystem::path& file)
{
    return ReadTicks(TestProgramDir::ReadFile(file));
}

struct FoldBar {
    float open = 0, high = 0, low = 0, close = 0;
    int volume = 0, openInterest = 0;
};

// Bars of span seconds (0: the whole day), keyed by their start, from every
// trade up to the cumulative volume upTo.
inline std::map<std::int64_t, FoldBar> Fold(const std::vector<Tick>& ticks, int upTo, std::int64_t span)
{
    std::map<std::int64_t, FoldBar> bars;
    int previous = 0;
    for (const Tick& t : ticks) {
        if (t.volume <= previous || t.volume > upTo)
            continue;
        const std::int64_t key = span ? t.time / span * span : 0;
        auto [it, fresh] = bars.try_emplace(key);
        FoldBar& b = it->second;
        if (fresh)
            b.open = b.high = b.low = t.last;
        b.high = std::max(b.high, t.last);
        b.low = std::min(b.low, t.last);
        b.close = t.last;
        b.volume += t.volume - previous;
        b.openInterest = t.openInterest;
        previous = t.volume;
    }
    return bars;
}

// The cumulative volume of the last trade before the time.
inline int VolumeBefore(const std::vector<Tick>& ticks, std::int64_t time)
{
    int volume = 0;
    for (const Tick& t : ticks)
        if (t.time < time)
            volume = std::max(volume, t.volume);
    return volume;
}

// A time of the market (the tests run with TZ=Asia/Shanghai) as strftime's format gives it.
inline std::string CstText(std::int64_t t, const char* format)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&tt, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

inline std::string Describe(const FoldBar& b)
{
    std::ostringstream out;
    out << "o " << b.open << " h " << b.high << " l " << b.low << " c " << b.close << " v " << b.volume << " oi "
        << b.openInterest;
    return out.str();
}

// The bars of one trading day against the fold of its trades, keyed alike;
// empty when they agree bar for bar.
inline std::string DifferencesFromFold(const std::map<std::int64_t, FoldBar>& fold, const std::vector<DC_KData>& bars,
                                       int tradingDay)
{
    std::map<std::int64_t, DC_KData> held;
    for (const DC_KData& bar : bars)
        if (bar.TradingDay == tradingDay)
            held[bar.Time] = bar;
    std::ostringstream out;
    for (const auto& [time, bar] : fold) {
        auto it = held.find(time);
        if (it == held.end()) {
            out << "no bar at " << time << ", the ticks give " << Describe(bar) << "\n";
            continue;
        }
        const DC_KData& h = it->second;
        if (h.Open != bar.open || h.High != bar.high || h.Low != bar.low || h.Close != bar.close ||
            h.Volume != bar.volume || h.OpenInterest != bar.openInterest)
            out << "at " << time << " held o " << h.Open << " h " << h.High << " l " << h.Low << " c " << h.Close
                << " v " << h.Volume << " oi " << h.OpenInterest << ", the ticks give " << Describe(bar) << "\n";
    }
    if (held.size() != fold.size())
        out << held.size() << " bars of the day held, " << fold.size() << " in the ticks\n";
    return out.str();
}

}  // namespace tickfold
