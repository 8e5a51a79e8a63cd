/*
 * Accepts quote connections on loopback and runs each QuoteSession on a detached thread, holding
 * sessions by weak pointer so that ended ones can be pruned. On each round the accept loop reads
 * the "quote.unreachable" fault and switches between normal listening and a state where sessions
 * are stopped and the listen queue is filled with its own connections. Stop sets a flag, joins the
 * accept thread, closes the sockets, stops the sessions, and waits up to about half a second for
 * the connection counter to reach zero. State reports the counters and each live session's
 * subscription count.
 */
#include "QuoteServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace wqsim {

QuoteServer::QuoteServer(SimWorld& world) : world_(world) {}

QuoteServer::~QuoteServer() { Stop(); }

int QuoteServer::Bind(int port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return -1;
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // The port is read back from the socket, which is how port 0 yields the port the system chose.
    return ntohs(addr.sin_port);
}

void QuoteServer::Start() { acceptThread_ = std::thread([this] { AcceptLoop(); }); }

void QuoteServer::BecomeUnreachable() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& w : sessions_) {
            if (auto s = w.lock()) s->Stop();
        }
    }
    ::listen(listenFd_, 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    // The smallest queue holds one connection; the kernel drops the
    // handshakes of every further one.
    for (int i = 0; i < 3; ++i) {
        // The sockets are non-blocking so that connect returns at once instead of waiting on a
        // handshake the kernel may drop.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The plugs stay open, and a non-empty plugs_ is what marks the unreachable state.
        plugs_.push_back(fd);
    }
}

void QuoteServer::BecomeReachable() {
    // Closing the plugs frees the queue, and the backlog is raised back to 64.
    for (int fd : plugs_) ::close(fd);
    plugs_.clear();
    ::listen(listenFd_, 64);
}

void QuoteServer::AcceptLoop() {
    while (!stopping_) {
        const bool unreachable = world_.faults.Flag("quote.unreachable");
        // The switch happens only when the fault flag and the current state disagree. If no plug
        // socket could be opened, plugs_ stays empty and BecomeUnreachable runs again on the next
        // round.
        if (unreachable != !plugs_.empty()) {
            if (unreachable)
                BecomeUnreachable();
            else
                BecomeReachable();
        }
        if (unreachable) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        pollfd pfd{listenFd_, POLLIN, 0};
        // The 200 ms poll timeout lets the loop notice stopping_ and changes to the fault flag.
        if (::poll(&pfd, 1, 200) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto session = std::make_shared<QuoteSession>(fd, world_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Expired weak pointers are pruned on each accept, so the list grows only with live
            // sessions.
            std::erase_if(sessions_, [](const std::weak_ptr<QuoteSession>& w) { return w.expired(); });
            sessions_.push_back(session);
        }
        world_.quoteConnections++;
        // The thread holds the shared pointer, so the session lives until Run returns; only then
        // is the counter decremented.
        std::thread([session, this] {
            session->Run();
            world_.quoteConnections--;
        }).detach();
    }
}

void QuoteServer::Stop() {
    // The exchange makes Stop run only once, so the destructor's call after an explicit Stop
    // returns at once.
    if (stopping_.exchange(true)) return;
    // The accept thread is joined before listenFd_ is closed, so it never polls a closed
    // descriptor.
    if (acceptThread_.joinable()) acceptThread_.join();
    for (int fd : plugs_) ::close(fd);
    plugs_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& w : sessions_) {
            if (auto s = w.lock()) s->Stop();
        }
    }
    // Sessions end within one poll period once their sockets are shut down.
    for (int i = 0; i < 50 && world_.quoteConnections > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

Json::Value QuoteServer::State() const {
    Json::Value out;
    out["connections"] = world_.quoteConnections.load();
    out["paused"] = world_.pausedQuoteSessions.load();
    Json::Value subs(Json::arrayValue);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& w : sessions_) {
        if (auto s = w.lock()) subs.append(static_cast<Json::UInt64>(s->Subscriptions()));
    }
    out["subscriptions"] = subs;
    return out;
}

}  // namespace wqsim
