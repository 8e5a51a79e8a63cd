/*
 * Issues random temporary credentials and keeps each one by key id for later lookup. Allows
 * decides, per grant, which bucket and verbs a credential may use.
 */
#include "CredentialIssuer.h"

#include "CstTime.h"
#include "TextCodec.h"

namespace wqsim {

CredentialIssuer::CredentialIssuer(const MarketClock& clock, const FaultConfig& faults, int lifetimeSeconds)
    : clock_(clock), faults_(faults), lifetimeSeconds_(lifetimeSeconds) {}

Credential CredentialIssuer::Issue(Grant grant) {
    const bool expired = faults_.Flag("creds.expired");
    // The creds.expired fault issues credentials that lapsed a minute ago, in both the text and
    // the steady-clock form.
    const int lifetime = expired ? -60 : lifetimeSeconds_;
    Credential c;
    c.keyId = "STS." + TextCodec::RandomHex(12);
    c.secret = TextCodec::Base64Encode(TextCodec::RandomHex(15)).substr(0, 30);
    c.token = "CAIS" + TextCodec::Base64Encode(TextCodec::RandomHex(48));
    c.expiration = FormatUtcIso(clock_.Now() + lifetime);
    c.grant = grant;
    // Expiry is tracked on the steady clock, so moving the market clock changes only the
    // expiration text, never Expired.
    c.expiresAt = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    std::lock_guard<std::mutex> lock(mutex_);
    issued_[c.keyId] = c;
    return c;
}

std::optional<Credential> CredentialIssuer::Find(const std::string& keyId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = issued_.find(keyId);
    if (it == issued_.end()) return std::nullopt;
    return it->second;
}

bool CredentialIssuer::Expired(const Credential& c) { return std::chrono::steady_clock::now() >= c.expiresAt; }

void CredentialIssuer::ExpireAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting expiresAt to now expires each credential at once, because Expired compares with >=.
    for (auto& [id, c] : issued_) c.expiresAt = std::chrono::steady_clock::now();
}

bool CredentialIssuer::Allows(const Credential& c, const std::string& verb, const std::string& bucket) {
    // PUT is the only write verb allowed; any other non-read verb is refused for every grant.
    const bool read = verb == "GET" || verb == "HEAD";
    switch (c.grant) {
        case Grant::HistoryRead: return read && bucket == "nuvora";
        case Grant::UserRead: return read && bucket == "duvadiva";
        case Grant::UserWrite: return bucket == "duvadiva" && (read || verb == "PUT");
    }
    return false;
}

}  // namespace wqsim
