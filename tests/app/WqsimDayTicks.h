// Asks wqsim's quote server for the day's quotes of one line, on a
// connection of its own, read with nothing of the client's code.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/common/TickFileFold.h"
#include "tests/sim/QuoteWireClient.h"

// wqsim's day ticks of one line (DRMX), oldest first, read to the end of
// wqsim's reply packet. wqsim always answers; the bound only guards against a
// hung peer, and `answered` tells running into it (or a lost connection) from
// an answer without ticks.
struct WqsimDayTicks {
    bool answered = false;
    std::vector<std::vector<std::string>> ticks;  // wqsim's quote lines, field by field

    // The trading day of the last line; 0 without lines.
    int TradingDay() const { return ticks.empty() ? 0 : std::atoi(ticks.back()[0].c_str()); }
    // The lines as ticks to fold (fields 4 the time, 10 the last price, 15
    // the cumulative volume, 16 the open interest).
    std::vector<tickfold::Tick> Ticks() const
    {
        std::vector<tickfold::Tick> out;
        for (const std::vector<std::string>& f : ticks)
            out.push_back({std::atoll(f[4].c_str()), static_cast<float>(std::atof(f[10].c_str())),
                           std::atoi(f[15].c_str()), std::atoi(f[16].c_str())});
        return out;
    }
};

inline WqsimDayTicks ReadWqsimDayTicks(int port, const std::string& line, int hangBoundMs = 120000)
{
    WqsimDayTicks out;
    simtest::QuoteClient client(port);
    simtest::Packet packet;
    if (!client.Connected() || !client.Send("DRMX", line + "\n") || !client.Next(&packet, hangBoundMs, "DRMX"))
        return out;
    out.answered = true;
    for (const std::string& text : simtest::Split(simtest::Gunzip(packet.payload), '\n')) {
        std::vector<std::string> f = simtest::Split(text, '|');
        if (f.size() == 40)
            out.ticks.push_back(f);
    }
    return out;
}

