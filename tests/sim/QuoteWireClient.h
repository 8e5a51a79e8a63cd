// A plain client of wqsim's quote server for tests: packets over TCP (8-byte
// command, 4-byte type, payload, terminator "@%&)") and the gzip and field
// splitting of their text, written from the wire format alone with sockets and
// zlib, nothing of the program's own code.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

inline std::string Gunzip(const std::string& data) {
    z_stream zs{};
    if (inflateInit2(&zs, 31) != Z_OK) return {};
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

inline std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t next = text.find(sep, at);
        out.push_back(text.substr(at, next - at));
        if (next == std::string::npos) return out;
        at = next + 1;
    }
}

struct Packet {
    std::string command;
    std::string type;
    std::string payload;
};

// wqsim answers every request of a connection, in the order they come, and
// pushes a subscribed contract at least every three seconds of a trading
// session: a wait for either only guards against a hung wqsim (running into
// it fails the test as "no answer"), however busy the machine is.
inline constexpr int kQuoteHangMs = 120000;

// A quote-server connection speaking the packet format: 8-byte command, 4-byte
// type, payload, terminator "@%&)".
class QuoteClient {
public:
    explicit QuoteClient(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~QuoteClient() { close(fd_); }
    bool Connected() const { return connected_; }

    bool Send(const std::string& command, const std::string& payload) {
        std::string bytes = command;
        bytes.resize(8, '\0');
        bytes += std::string("TXT\0", 4) + payload + Terminator();
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // The next packet whose command is `command` (any when empty), waiting up to timeoutMs.
    bool Next(Packet* out, int timeoutMs, const std::string& command = "") {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            while (CutOne(out)) {
                if (command.empty() || out->command == command) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || closed_) return false;
            pollfd pfd{fd_, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                continue;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Asks for a login, which is always answered, and collects what comes
    // before its answer: wqsim has then read every request sent before it.
    // False when no answer came within the hang bound.
    bool Fence(std::vector<Packet>* before = nullptr) {
        if (!Send("YHDL", "")) return false;
        Packet p;
        while (Next(&p, kQuoteHangMs)) {
            if (p.command == "YHDL") return true;
            if (before) before->push_back(p);
        }
        return false;
    }
    bool PeerClosed() const { return closed_; }
    const std::string& Pending() const { return buffer_; }

    static std::string Terminator() { return std::string("\x40\x25\x26\x29", 4); }

private:
    bool CutOne(Packet* out) {
        const size_t at = buffer_.find(Terminator());
        if (at == std::string::npos || at < 12) return false;
        auto unpad = [](std::string s) { return s.substr(0, s.find('\0')); };
        out->command = unpad(buffer_.substr(0, 8));
        out->type = unpad(buffer_.substr(8, 4));
        out->payload = buffer_.substr(12, at - 12);
        buffer_.erase(0, at + 4);
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

}  // namespace simtest
