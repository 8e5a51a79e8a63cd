// The operator's web service: HTTP GET with UTF-8 JSON replies carrying "status"
// and "data" (or "msg"). This class runs the server, applies the web faults and
// serves the login, user, market, SMS and credential requests; the account
// requests, the pages and the control endpoint register their own routes.
#pragma once

#include <httplib.h>

#include <functional>
#include <thread>

#include "SimWorld.h"

namespace wqsim {

class WebService {
public:
    WebService(SimWorld& world, std::function<Json::Value()> quoteState);
    ~WebService();

    int Bind(int port);  // 0: a free port; the bound port or -1
    void Start();
    void Stop();

private:
    void InstallFaults();
    void LoginRoutes();
    void MarketRoutes();
    void CredentialRoutes();
    void Login(const httplib::Request& req, httplib::Response& res);
    void UserInfo(const httplib::Request& req, httplib::Response& res);
    void Hello(const httplib::Request& req, httplib::Response& res);
    void SendSms(const httplib::Request& req, httplib::Response& res);

    SimWorld& world_;
    httplib::Server server_;
    std::thread thread_;
};

}  // namespace wqsim
