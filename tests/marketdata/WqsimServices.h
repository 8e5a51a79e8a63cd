// Points a test program folder's service settings at a running wqsim, and
// reaches wqsim's control endpoint.
#pragma once

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <json/json.h>

#include "include/DC_Records.h"
#include "include/ITickvault.h"
#include "marketdata/ServerClock.h"
#include "platform/net/HttpGet.h"
#include "tests/sim/WqsimFixture.h"

inline void WriteServices(const WqsimProcess& sim, const std::string& programDir, int requestTimeoutMs)
{
    const WqsimPorts& p = sim.Ports();
    WriteIniFile(programDir + "/config/services.ini",
                 {{"Services",
                   {{"AddressResolver", sim.WebAddress()},
                    {"WebAddress", sim.WebAddress()},
                    {"TimeService", sim.TimeUrl()},
                    {"QuoteServer", "127.0.0.1"},
                    {"QuotePort", std::to_string(p.quote)},
                    {"ObjectStore", "http://" + sim.StoreEndpoint()},
                    {"ConnectTimeoutMs", "2000"},
                    {"RequestTimeoutMs", std::to_string(requestTimeoutMs)}}}});
}

// The subscription line of a contract as wqsim's quote server knows it (EXCH|SERIES|MM).
inline std::string WqsimLineOf(const DC_Contract& contract)
{
    const std::string month(contract.Month);
    return std::string(contract.Breed->Exchange->Code) + "|" + contract.SeriesCode + "|" +
           month.substr(month.size() - 2);
}

// The demo user's login to the quote service on the port.
inline DC_LoginInfo DemoLogin(int quotePort)
{
    DC_LoginInfo user;
    user.LoginType = "1";
    user.Account = "demo";
    user.Password = "demo";
    user.ServerAddress = "127.0.0.1";
    user.ServerPort = quotePort;
    return user;
}

// The main contract of a breed as a chart asks for its bars (key tag 1).
inline DC_Contract ChartedMainContract(ITickvault& centre, const char* exchange, const char* breed)
{
    DC_Contract hot[128];
    const int n = centre.GetBlockContracts(hot, 128, "HOT");
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(hot[i].Breed->Exchange->Code, exchange) == 0 && std::strcmp(hot[i].Breed->Code, breed) == 0) {
            hot[i].KeyTag = 1;
            return hot[i];
        }
    }
    ADD_FAILURE() << "no main contract of " << exchange << " " << breed;
    return {};
}

// A request to wqsim's control endpoint ("/_wqsim/fault?clear=1", "/_wqsim/state").
inline std::string ControlWqsim(const WqsimProcess& sim, const std::string& pathAndQuery)
{
    HttpRequest request;
    request.Url = "http://" + sim.WebAddress() + pathAndQuery;
    return HttpGet(request).Body;
}

// What wqsim's control endpoint tells of its state ("clock", "quote", ...).
inline Json::Value WqsimStateOf(const WqsimProcess& sim)
{
    Json::Value state;
    std::istringstream text(ControlWqsim(sim, "/_wqsim/state"));
    text >> state;
    return state["data"];
}

// wqsim's market clock as its control endpoint tells it.
inline std::int64_t WqsimClockOf(const WqsimProcess& sim)
{
    std::tm tm{};
    std::sscanf(WqsimStateOf(sim)["clock"].asCString(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                &tm.tm_hour, &tm.tm_min, &tm.tm_sec);
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// A test suite that shares one wqsim for all its tests: the suite's
// SetUpTestSuite calls StartWqsim with its seed and market clock.
class WqsimSuite : public ::testing::Test {
protected:
    static void StartWqsim(int seed, const char* clock)
    {
        sim = new WqsimProcess;
        started = sim->Start({"--seed", std::to_string(seed), "--clock", clock});
    }
    static void TearDownTestSuite()
    {
        delete sim;
        sim = nullptr;
    }
    static std::string Control(const std::string& pathAndQuery) { return ControlWqsim(*sim, pathAndQuery); }
    // Sets wqsim's market clock ("2026-12-14 10:40:00"), held still or running,
    // and has this process read the server's time again.
    static void SetClock(const std::string& at, bool hold)
    {
        std::string query = at;
        for (char& c : query)
            if (c == ' ')
                c = '+';
        Control("/_wqsim/clock?set=" + query + "&hold=" + (hold ? "1" : "0"));
        RefreshServerClock();
    }

    static inline WqsimProcess* sim = nullptr;
    static inline bool started = false;
};
