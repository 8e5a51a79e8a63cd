// The live quote path against wqsim: the session logs in and loads the
// contract list, a quote client subscribes through real contract stores and
// the router, quotes and tick rows flow during the trading session, an idle
// contract is released after the grace period, a dropped connection is
// reported once, and a reconnection subscribes again.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/QuoteDataClient.h"
#include "marketdata/ContractStoreMap.h"
#include "marketdata/RAQutoData.h"
#include "marketdata/RLTRoter.h"
#include "platform/base/Clock.h"
#include "tests/marketdata/LoopbackPeer.h"
#include "tests/marketdata/StoreCentre.h"
#include "tests/marketdata/StoreFakes.h"
#include "tests/sim/WqsimFixture.h"

namespace {

ITickvault* g_centre = nullptr;

class SessionHost : public IQuoteSessionHost {
public:
    void ReportLoginResult(int code, CString text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_logins.push_back(std::to_string(code) + " " + text.GetString());
    }
    void NotifyConnectionLost(const char* reason) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_losses.push_back(reason);
    }
    void ApplyLiveLine(const char*, char**) override { ++liveLines; }
    void ApplyDayLines(const QuoteLineRec*, int, const std::string&) override {}
    std::vector<std::string> Logins()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_logins;
    }
    std::vector<std::string> Losses()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_losses;
    }
    std::atomic<int> liveLines{0};

private:
    std::mutex m_lock;
    std::vector<std::string> m_logins;
    std::vector<std::string> m_losses;
};

class QuoteWindow : public CQuoteDataClient {
public:
    ~QuoteWindow() override { UnsubscribeAll(); }
    int OnQuote(int, const DC_ContractQuote* quote) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_last = *quote;
        ++m_count;
        return 0;
    }
    int Count()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }
    DC_ContractQuote Last()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_last;
    }

private:
    std::mutex m_lock;
    DC_ContractQuote m_last;
    int m_count = 0;
};

// One plain HTTP GET of wqsim's control endpoints; the body, or "".
std::string ControlGet(int port, const std::string& path)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[4096];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 5000) > 0) {
            ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            reply.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

// The subscription counts of wqsim's quote connections, as "[1]" or "[0,2]".
std::string ServerSubscriptions(int webPort)
{
    std::string state = ControlGet(webPort, "/_wqsim/state");
    std::size_t at = state.find("\"subscriptions\"");
    if (at == std::string::npos)
        return "?";
    std::size_t open = state.find('[', at);
    std::size_t close = state.find(']', open);
    std::string list;
    for (std::size_t i = open; i <= close && i < state.size(); ++i) {
        if (state[i] != ' ' && state[i] != '\n' && state[i] != '\r' && state[i] != '\t')
            list += state[i];
    }
    return list;
}

// The first month the contract list gives for a breed code, or "".
std::string FirstMonthOf(const std::string& list, const std::string& breed)
{
    std::size_t at = list.find("\"" + breed + "\"");
    if (at == std::string::npos)
        return std::string();
    std::size_t array = list.find("\"contract\"", at);
    std::size_t first = list.find('"', list.find('[', array) + 1);
    std::size_t end = list.find('"', first + 1);
    return list.substr(first + 1, end - first - 1);
}

}  // namespace

extern "C" ITickvault* GetTickvault()
{
    static StubTickvault refusing;
    return g_centre ? g_centre : &refusing;
}

TEST(QuoteSessionIntegration, LiveQuotesReleaseDropAndReconnect)
{
    WqsimProcess sim;
    ASSERT_TRUE(sim.Start({"--seed", "7", "--clock", "2018-09-03 10:00:00"}));
    const int quotePort = sim.Ports().quote;
    const int webPort = sim.Ports().web;

    CRLTRoter router;
    CRAQutoData session;
    SessionHost host;
    FakeMapHost mapHost;
    CContractStoreMap map(&router, &mapHost, false);
    StoreCentre centre(map);
    CentreSink sink(centre);
    g_centre = &centre;
    router.SetLiveSession(&session);
    router.SetQuoteSink(&sink);
    session.SetRouter(&router);
    session.SetHost(&host);

    // Login is answered by the connection itself; the contract list comes from wqsim.
    ASSERT_EQ(session.Connect("127.0.0.1", quotePort), 0);
    session.Login("token");
    ASSERT_TRUE(WaitUntil([&] { return !host.Logins().empty(); }));
    EXPECT_EQ(host.Logins(), std::vector<std::string>{"0 登录成功"});
    std::string list = session.RequestContractList().ToStdString();
    ASSERT_NE(list.find("SHFE"), std::string::npos);
    std::string month = FirstMonthOf(list, "CU");
    ASSERT_EQ(month.size(), 4u) << list.substr(0, 200);

    DC_Exchange shfe;
    std::snprintf(shfe.Code, sizeof(shfe.Code), "SHFE");
    DC_Breed copper;
    std::snprintf(copper.Code, sizeof(copper.Code), "CU");
    copper.Exchange = &shfe;
    DC_Contract contract;
    contract.Breed = &copper;
    std::snprintf(contract.Month, sizeof(contract.Month), "%s", month.c_str());

    // A quote window subscribes: the snapshot and then pushed quotes arrive,
    // and the store builds tick rows from them.
    auto window = std::make_unique<QuoteWindow>();
    EXPECT_EQ(window->Subscribe(&contract), 1);
    ASSERT_TRUE(WaitUntil([&] { return window->Count() >= 3; }, 10000));
    DC_ContractQuote last = window->Last();
    EXPECT_STREQ(last.Contract.Month, month.c_str());
    EXPECT_GT(last.Quote.UpdateTime, 1535900000);
    EXPECT_GT(last.Quote.LastPrice, 0);
    CContractStore* store = map.Find("SHFE CU " + month);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return store->RowsCopy().size() >= 2; }, 10000));
    EXPECT_EQ(ServerSubscriptions(webPort), "[1]");

    // The last listener leaves: the server keeps the subscription through the
    // grace period and hears "HQTD" after it.
    std::atomic<DWORD> now{GetTickCount()};
    SetTickCountSource([&] { return now.load(); });
    window->Unsubscribe(&contract);
    now = now + 60000;
    map.ReleaseIdle();
    Sleep(300);
    EXPECT_EQ(ServerSubscriptions(webPort), "[1]");
    now = now + 2000;
    map.ReleaseIdle();
    EXPECT_TRUE(WaitUntil([&] { return ServerSubscriptions(webPort) == "[0]"; }));
    ResetTickCountSource();

    // Subscribed again, then wqsim drops the connection: one broken notice.
    EXPECT_EQ(window->Subscribe(&contract), 1);
    EXPECT_TRUE(WaitUntil([&] { return ServerSubscriptions(webPort) == "[1]"; }));
    ControlGet(webPort, "/_wqsim/fault?quote.close-after=1");
    ASSERT_TRUE(WaitUntil([&] { return !host.Losses().empty(); }, 10000));
    Sleep(500);
    EXPECT_EQ(host.Losses(), std::vector<std::string>{"服务器主动断开"});

    // The reconnection subscribes every contract again and quotes flow on.
    ControlGet(webPort, "/_wqsim/fault?clear=1");
    int before = window->Count();
    ASSERT_EQ(session.Connect("127.0.0.1", quotePort), 0);
    session.Login("token");
    EXPECT_TRUE(WaitUntil([&] { return window->Count() >= before + 2; }, 10000));
    std::string counts = ServerSubscriptions(webPort);
    EXPECT_EQ(counts.substr(counts.size() - 2), "1]") << counts << ": the new connection holds the contract";
    EXPECT_EQ(host.Losses().size(), 1u);

    window.reset();
    session.Connection().Close();
    g_centre = nullptr;
}
