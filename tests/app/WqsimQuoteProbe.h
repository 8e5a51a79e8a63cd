// Asks wqsim's quote server for the quote it holds now of some contracts, on
// a connection of its own, read with nothing of the client's code: plain
// sockets, zlib and the packet layout (8-byte command, 4-byte type, payload,
// "@%&)").
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Fields of wqsim's quote line by subscription line ("SHFE|CU|01"): trading
// day, exchange, series, month, time, ms, pre-close, pre-settlement,
// pre-open interest, open, last, high, low, upper, lower, volume, open
// interest, turnover, average, tick volume, bids, bid volumes, asks, ask volumes.
using WqsimQuotes = std::map<std::string, std::vector<std::string>>;

inline std::string WqsimGunzip(const std::string& data)
{
    z_stream zs{};
    if (inflateInit2(&zs, 31) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

inline std::vector<std::string> WqsimSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The snapshot wqsim answers a subscription of each line with; waits up to
// timeoutMs for all of them.
inline WqsimQuotes ReadWqsimQuotes(int port, const std::vector<std::string>& lines, int timeoutMs = 10000)
{
    WqsimQuotes quotes;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return quotes;
    }
    const std::string terminator("\x40\x25\x26\x29", 4);
    for (const std::string& line : lines) {
        std::string bytes = "HQDY";
        bytes.resize(8, '\0');
        bytes += std::string("TXT\0", 4) + line + terminator;
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::string buffer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (quotes.size() < lines.size() && std::chrono::steady_clock::now() < end) {
        std::size_t at;
        while ((at = buffer.find(terminator)) != std::string::npos) {
            if (at >= 12 && buffer.compare(0, 4, "HQDY") == 0 && buffer.compare(8, 4, "GZIP") == 0) {
                for (const std::string& text : WqsimSplit(WqsimGunzip(buffer.substr(12, at - 12)), '\n')) {
                    std::vector<std::string> f = WqsimSplit(text, '|');
                    if (f.size() == 40)
                        quotes[f[1] + "|" + f[2] + "|" + f[3]] = f;
                }
            }
            buffer.erase(0, at + terminator.size());
        }
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 200) <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return quotes;
}
