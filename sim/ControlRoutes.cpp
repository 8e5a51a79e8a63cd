/*
 * Registers the test control routes on the web server. Every handler reads or changes the shared
 * SimWorld and replies with JsonText-wrapped JSON. The lambdas hold the world by reference, so it
 * must outlive the server, while quoteState is copied into the state handler.
 */
#include "ControlRoutes.h"

#include "CstTime.h"
#include "HttpRoutes.h"
#include "JsonText.h"

namespace wqsim {

void ControlRoutes::Register(httplib::Server& server, SimWorld& world, std::function<Json::Value()> quoteState) {
    server.Get("/_wqsim/state", [&world, quoteState](const httplib::Request&, httplib::Response& res) {
        Json::Value s;
        s["clock"] = FormatCst(world.clock.Now());
        s["seed"] = static_cast<Json::UInt64>(world.options.seed);
        s["faults"] = world.faults.ToJson();
        // An empty quoteState callback is reported as null.
        s["quote"] = quoteState ? quoteState() : Json::Value();
        // Each counter is an atomic read once, so the values may come from slightly different
        // moments.
        s["timeRequests"] = world.timeRequests.load();
        s["storeRefusals"] = world.storeRefusals.load();
        s["historyCredentialRequests"] = world.historyCredentialRequests.load();
        s["webHeld"] = world.heldWebReplies.load();
        s["notes"] = world.accounts.AllNotes();
        s["sms"] = Json::Value(Json::arrayValue);
        for (const SmsRequest& r : world.users.SmsLog()) {
            Json::Value e;
            e["mobile"] = r.mobile;
            e["signatureValid"] = r.signatureValid;
            s["sms"].append(e);
        }
        HttpRoutes::Json(res, JsonText::Ok(s));
    });
    server.Get("/_wqsim/fault", [&world](const httplib::Request& req, httplib::Response& res) {
        std::string rejected;
        // Clear runs before the other parameters, so "clear=1&NAME=1" leaves only NAME switched
        // on.
        if (req.has_param("clear")) world.faults.Clear();
        for (const auto& [name, value] : req.params) {
            // Names the fault set refuses are collected. Names it accepted stay applied even when
            // the reply is a failure.
            if (name != "clear" && !world.faults.Set(name, value)) {
                rejected += (rejected.empty() ? "" : ",") + name;
            }
        }
        HttpRoutes::Json(res, rejected.empty() ? JsonText::Ok(world.faults.ToJson()) : JsonText::Fail("unknown fault: " + rejected));
    });
    server.Get("/_wqsim/clock", [&world](const httplib::Request& req, httplib::Response& res) {
        int64_t t = 0;
        const bool setting = req.has_param("set");
        const bool holding = req.has_param("hold");
        // The request fails on an unparsable set value, and also when it has neither parameter.
        if ((setting && !ParseCst(HttpRoutes::Param(req, "set"), &t)) || (!setting && !holding)) {
            HttpRoutes::Json(res, JsonText::Fail("set=YYYY-MM-DD HH:MM:SS and/or hold=1|0"));
            return;
        }
        // Reset runs before Hold, so one request can move the clock and freeze it there. Any hold
        // value except "0" holds the clock.
        if (setting) world.clock.Reset(t);
        if (holding) world.clock.Hold(HttpRoutes::Param(req, "hold") != "0");
        HttpRoutes::Json(res, JsonText::Ok(FormatCst(world.clock.Now())));
    });
    server.Get("/_wqsim/expire-credentials", [&world](const httplib::Request&, httplib::Response& res) {
        world.credentials.ExpireAll();
        HttpRoutes::Json(res, JsonText::Ok(Json::Value()));
    });
    server.Get("/_wqsim/forget-sessions", [&world](const httplib::Request&, httplib::Response& res) {
        world.users.ForgetSessions();
        HttpRoutes::Json(res, JsonText::Ok(Json::Value()));
    });
}

}  // namespace wqsim
