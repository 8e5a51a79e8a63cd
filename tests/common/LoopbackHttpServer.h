// A small HTTP/1.1 server on 127.0.0.1 for tests of the HTTP client and the
// web requests: each connection is served on its own thread by a handler that
// sees the request line and headers and answers with a status, headers and a
// body, after an optional delay, or not at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the handler sees of a request, parsed from the request line and headers only; a request
// body is never read.
struct LoopbackRequest {
    std::string target;                         // path and query as sent
    std::string path;                           // without the query
    // Split on & and = only; a key without = maps to an empty string, and a repeated key keeps its
    // last value.
    std::map<std::string, std::string> params;  // query parameters, still encoded
    std::map<std::string, std::string> headers; // names in lower case
};

struct LoopbackResponse {
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra header lines
    int delayMs = 0;
    // The connection is held open until the server is destroyed.
    bool silent = false;  // accept, read the request and never answer
};

class LoopbackHttpServer {
public:
    using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

    // The address is bound with a zeroed port, so the system picks a free one, which getsockname
    // reads back; parallel tests therefore get distinct ports.
    explicit LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        listen(m_listen, 64);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    // Order matters here. Setting m_stopping and notifying first frees workers waiting on silent
    // or delayed replies. Shutting and closing the listening socket makes accept fail, so the
    // acceptor returns. Only after that join are the workers swapped out and joined, since nothing
    // can add to them any more.
    ~LoopbackHttpServer()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            workers.swap(m_workers);
        }
        for (auto& w : workers)
            w.join();
    }

    int port() const { return m_port; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

    // Returns a copy of every request parsed so far, in the order they were parsed.
    std::vector<LoopbackRequest> requests() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }

private:
    // Each accepted connection gets its own worker thread, kept so the destructor can join it; the
    // m_stopping check under the lock closes a connection accepted during shutdown without serving
    // it.
    void AcceptLoop()
    {
        while (true) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping) {
                close(fd);
                return;
            }
            m_workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads one byte at a time so nothing past the blank line is consumed; returns false if the
    // peer closes or errors first.
    static bool ReadHead(int fd, std::string& head)
    {
        char c;
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (recv(fd, &c, 1, 0) != 1)
                return false;
            head += c;
        }
        return true;
    }

    static LoopbackRequest Parse(const std::string& head)
    {
        LoopbackRequest req;
        std::size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        // The target is what lies between the first and last space, so "GET /a?x=1 HTTP/1.1" gives
        // "/a?x=1".
        std::size_t a = line.find(' '), b = line.rfind(' ');
        req.target = line.substr(a + 1, b - a - 1);
        std::size_t q = req.target.find('?');
        req.path = req.target.substr(0, q);
        if (q != std::string::npos) {
            std::string query = req.target.substr(q + 1);
            std::size_t start = 0;
            // Empty pairs, as in "a=1&&b=2" or from a trailing &, are skipped.
            while (start <= query.size()) {
                std::size_t amp = query.find('&', start);
                std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
                std::size_t eq = pair.find('=');
                if (!pair.empty())
                    req.params[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
                if (amp == std::string::npos)
                    break;
                start = amp + 1;
            }
        }
        std::size_t at = lineEnd + 2;
        // Header lines are read up to the empty line that ends the head; a line without a colon is
        // passed over.
        while (at < head.size()) {
            std::size_t end = head.find("\r\n", at);
            if (end == std::string::npos || end == at)
                break;
            std::string h = head.substr(at, end - at);
            std::size_t colon = h.find(':');
            if (colon != std::string::npos) {
                std::string name = h.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
                // Leading spaces after the colon are dropped, so "Host:  x" gives "x".
                std::size_t v = h.find_first_not_of(' ', colon + 1);
                req.headers[name] = v == std::string::npos ? "" : h.substr(v);
            }
            at = end + 2;
        }
        return req;
    }

    void Serve(int fd)
    {
        std::string head;
        if (ReadHead(fd, head)) {
            LoopbackRequest req = Parse(head);
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_requests.push_back(req);
            }
            // The handler runs outside the lock, so other connections are served meanwhile.
            LoopbackResponse res = m_handler(req);
            // Waits on m_wake so the destructor can end a silent or delayed wait at once.
            std::unique_lock<std::mutex> lock(m_lock);
            if (res.silent)
                m_wake.wait(lock, [this] { return m_stopping; });
            else if (res.delayMs > 0)
                m_wake.wait_for(lock, std::chrono::milliseconds(res.delayMs), [this] { return m_stopping; });
            bool stopping = m_stopping;
            lock.unlock();
            // Nothing is sent once the server is stopping, even after a delay; the reason phrase
            // is always X, and Connection: close tells the client the socket ends after this
            // reply.
            if (!res.silent && !stopping) {
                std::string out = "HTTP/1.1 " + std::to_string(res.status) + " X\r\nContent-Length: " +
                                  std::to_string(res.body.size()) + "\r\nConnection: close\r\n";
                for (const auto& h : res.headers)
                    out += h + "\r\n";
                out += "\r\n" + res.body;
                // MSG_NOSIGNAL keeps a write to a peer that has already closed from raising
                // SIGPIPE.
                send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        close(fd);
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    // Mutable so the const requests() can lock it.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
    std::vector<LoopbackRequest> m_requests;
};
