/*
 * Runs the time service on an httplib server with four worker threads. The constructor registers
 * one handler for every GET path. Bind picks the port and must come before Start, which listens on
 * its own thread; Stop ends the server and joins that thread.
 */
#include "TimeService.h"

#include "CstTime.h"

namespace wqsim {

TimeService::TimeService(SimWorld& world) : world_(world) {
    server_.new_task_queue = [] { return new httplib::ThreadPool(4); };
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        ++world_.timeRequests;
        // time.down answers 503 with no body, and the request is still counted.
        if (world_.faults.Flag("time.down")) {
            res.status = 503;
            return;
        }
        res.set_content(FormatCst(world_.clock.Now()), "text/plain");
    });
}

TimeService::~TimeService() { Stop(); }

int TimeService::Bind(int port) {
    // Port 0 returns the port the system chose; a failed bind to a fixed port returns -1.
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
}

void TimeService::Start() { thread_ = std::thread([this] { server_.listen_after_bind(); }); }

void TimeService::Stop() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace wqsim
