// Temporary object-store credentials as the web service hands them out: an
// access key id, its secret and a security token that together sign requests
// until they expire.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "FaultConfig.h"
#include "MarketClock.h"

namespace wqsim {

enum class Grant { HistoryRead, UserRead, UserWrite };

struct Credential {
    std::string keyId;
    std::string secret;
    std::string token;
    std::string expiration;  // ISO 8601, UTC
    Grant grant = Grant::HistoryRead;
    std::chrono::steady_clock::time_point expiresAt;
};

class CredentialIssuer {
public:
    CredentialIssuer(const MarketClock& clock, const FaultConfig& faults, int lifetimeSeconds);

    Credential Issue(Grant grant);
    std::optional<Credential> Find(const std::string& keyId) const;
    static bool Expired(const Credential& c);
    void ExpireAll();
    // May this credential do `verb` in `bucket`?
    static bool Allows(const Credential& c, const std::string& verb, const std::string& bucket);

private:
    const MarketClock& clock_;
    const FaultConfig& faults_;
    int lifetimeSeconds_;
    mutable std::mutex mutex_;
    std::map<std::string, Credential> issued_;
};

}  // namespace wqsim
