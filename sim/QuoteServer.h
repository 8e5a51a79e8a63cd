// The quote server's TCP listener: one QuoteSession thread per connection.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "QuoteSession.h"
#include "SimWorld.h"

namespace wqsim {

class QuoteServer {
public:
    explicit QuoteServer(SimWorld& world);
    ~QuoteServer();

    // Listens on 127.0.0.1; port 0 lets the system choose. The bound port, or -1.
    int Bind(int port);
    void Start();
    void Stop();
    Json::Value State() const;

private:
    void AcceptLoop();
    // The "quote.unreachable" fault: the sessions end and the listener takes
    // no connection, with its queue kept full so that new connection
    // attempts hang until their time-out as with an unreachable host.
    void BecomeUnreachable();
    void BecomeReachable();

    SimWorld& world_;
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<QuoteSession>> sessions_;
    std::vector<int> plugs_;  // our own connections that fill the queue
};

}  // namespace wqsim
