// Asks wqsim's quote server for the quote it holds now of some contracts, on
// a connection of its own, read with nothing of the client's code (the sim's
// plain test client: sockets, zlib and the packet layout).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/sim/QuoteWireClient.h"

// Fields of wqsim's quote line by subscription line ("SHFE|CU|01"): trading
// day, exchange, series, month, time, ms, pre-close, pre-settlement,
// pre-open interest, open, last, high, low, upper, lower, volume, open
// interest, turnover, average, tick volume, bids, bid volumes, asks, ask volumes.
using WqsimQuotes = std::map<std::string, std::vector<std::string>>;

// wqsim answers the packets of a connection in the order they come and sends
// nothing for a line it holds no quote of; a login asked for after the
// subscriptions is always answered, so its answer ends wqsim's answer to
// them. The bound only guards against a hung wqsim.
inline constexpr std::chrono::seconds kWqsimQuoteHangBound{120};

// The snapshot wqsim answers a subscription of each line with: every line it
// holds a quote of, none of the others. No end of the answer within the hang
// bound fails the test as "no answer" (and returns what came).
inline WqsimQuotes ReadWqsimQuotes(int port, const std::vector<std::string>& lines)
{
    WqsimQuotes quotes;
    simtest::QuoteClient client(port);
    if (!client.Connected()) {
        ADD_FAILURE() << "no connection to wqsim's quote server on port " << port;
        return quotes;
    }
    for (const std::string& line : lines)
        client.Send("HQDY", line);
    client.Send("YHDL", "");
    const auto end = std::chrono::steady_clock::now() + kWqsimQuoteHangBound;
    simtest::Packet packet;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !client.Next(&packet, static_cast<int>(left.count()))) {
            std::string asked;
            for (const std::string& line : lines)
                asked += " " + line;
            if (client.PeerClosed())
                ADD_FAILURE() << "no answer from wqsim to the quotes of" << asked << ": it closed the connection";
            else
                ADD_FAILURE() << "no answer from wqsim to the quotes of" << asked << " in "
                              << kWqsimQuoteHangBound.count() << " s";
            return quotes;
        }
        if (packet.command == "YHDL")
            return quotes;
        if (packet.command != "HQDY" || packet.type != "GZIP")
            continue;
        for (const std::string& text : simtest::Split(simtest::Gunzip(packet.payload), '\n')) {
            std::vector<std::string> f = simtest::Split(text, '|');
            if (f.size() == 40)
                quotes[f[1] + "|" + f[2] + "|" + f[3]] = f;
        }
    }
}
