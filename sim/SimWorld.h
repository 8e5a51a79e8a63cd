// Everything the four services share: options, market clock, fault switches,
// the market model and its history, users, credentials and accounts.
#pragma once

#include <atomic>
#include <string>

#include "AccountBook.h"
#include "BillMarket.h"
#include "CredentialIssuer.h"
#include "FaultConfig.h"
#include "HistoryObjects.h"
#include "MarketClock.h"
#include "MarketModel.h"
#include "SimOptions.h"
#include "UserDirectory.h"

namespace wqsim {

class SimWorld {
public:
    explicit SimWorld(const SimOptions& options);

    std::string WebAddress() const;  // "127.0.0.1:port", as the service-address request answers
    void Log(const std::string& line) const;

    const SimOptions options;
    MarketClock clock;
    FaultConfig faults;
    MarketModel model;
    HistoryObjects history;
    UserDirectory users;
    CredentialIssuer credentials;
    AccountBook accounts;
    BillMarket bills;

    std::atomic<int> webPort{0};
    std::atomic<int> quotePort{0};
    std::atomic<int> storePort{0};
    std::atomic<int> timePort{0};
    std::atomic<int> quoteConnections{0};
    std::atomic<int> pausedQuoteSessions{0};  // stopped by the quote.pause fault
    std::atomic<int> heldWebReplies{0};       // kept back by the web.hold fault
    std::atomic<int> timeRequests{0};
    std::atomic<int> storeRefusals{0};              // object-store requests answered 403
    std::atomic<int> historyCredentialRequests{0};  // requests for history-read credentials
};

}  // namespace wqsim
