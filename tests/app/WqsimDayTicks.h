// Asks wqsim's quote server for the day's quotes of one line, on a
// connection of its own, read with nothing of the client's code.
#pragma once

#include <string>
#include <vector>

#include "tests/sim/QuoteWireClient.h"

// wqsim's day ticks of one line (DRMX), oldest first, read to the end of
// wqsim's reply packet. wqsim always answers; the bound only guards against a
// hung peer, and `answered` tells running into it (or a lost connection) from
// an answer without ticks.
struct WqsimDayTicks {
    bool answered = false;
    std::vector<std::vector<std::string>> ticks;  // wqsim's quote lines, field by field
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

