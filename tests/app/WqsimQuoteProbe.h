// Asks wqsim's quote server for the quote it holds now of some contracts, on
// a connection of its own, read with nothing of the client's code (the sim's
// plain test client: sockets, zlib and the packet layout).
#pragma once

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

// The snapshot wqsim answers a subscription of each line with; waits up to
// timeoutMs for all of them.
inline WqsimQuotes ReadWqsimQuotes(int port, const std::vector<std::string>& lines, int timeoutMs = 10000)
{
    WqsimQuotes quotes;
    simtest::QuoteClient client(port);
    if (!client.Connected())
        return quotes;
    for (const std::string& line : lines)
        client.Send("HQDY", line);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    simtest::Packet packet;
    while (quotes.size() < lines.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !client.Next(&packet, static_cast<int>(left.count()), "HQDY"))
            break;
        if (packet.type != "GZIP")
            continue;
        for (const std::string& text : simtest::Split(simtest::Gunzip(packet.payload), '\n')) {
            std::vector<std::string> f = simtest::Split(text, '|');
            if (f.size() == 40)
                quotes[f[1] + "|" + f[2] + "|" + f[3]] = f;
        }
    }
    return quotes;
}
