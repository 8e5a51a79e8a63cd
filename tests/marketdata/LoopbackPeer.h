// A scripted quote server for the connection tests: listens on a free
// loopback port, accepts one client, reads and writes raw bytes with bounded
// waits. Test code only, so it talks to the sockets directly.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/common/WaitUntil.h"

class LoopbackPeer {
public:
    LoopbackPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(m_listen, 4);
        socklen_t size = sizeof(address);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackPeer()
    {
        CloseClient();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int Port() const { return m_port; }

    bool Accept(int timeoutMs = 3000)
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        m_client = ::accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }

    // Shrinks the client's receive buffer so that a large send cannot complete.
    void ShrinkReceiveBuffer()
    {
        int size = 4096;
        setsockopt(m_client, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }

    bool Write(const std::string& bytes)
    {
        return ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Everything that arrives within timeoutMs, or until want bytes are in.
    std::string Read(int timeoutMs, std::size_t want = static_cast<std::size_t>(-1))
    {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < want) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{m_client, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char chunk[4096];
            ssize_t n = ::recv(m_client, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

    void CloseClient()
    {
        if (m_client >= 0) {
            ::close(m_client);
            m_client = -1;
        }
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

// The wire form of a packet, built by hand so that the tests do not lean on
// the code under test.
inline std::string Frame(const std::string& command, const std::string& type, const std::string& payload)
{
    std::string bytes = command;
    bytes.resize(8, '\0');
    std::string t = type;
    t.resize(4, '\0');
    return bytes + t + payload + "\x40\x25\x26\x29";
}
