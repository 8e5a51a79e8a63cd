// The public time service: any GET answers the market clock's current China
// Standard Time as "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <httplib.h>

#include <thread>

#include "SimWorld.h"

namespace wqsim {

class TimeService {
public:
    explicit TimeService(SimWorld& world);
    ~TimeService();

    int Bind(int port);
    void Start();
    void Stop();

private:
    SimWorld& world_;
    httplib::Server server_;
    std::thread thread_;
};

}  // namespace wqsim
