// One client connection of the quote server: answers the contract list (HYLB),
// takes subscriptions (HQDY, HQTD), answers the day's quotes (DRMX) and the
// token login (YHDL), and pushes compressed batches of quote lines for the
// subscribed contracts every half second of market time while they trade.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "QuoteLine.h"
#include "QuotePacket.h"
#include "SimWorld.h"

namespace wqsim {

class QuoteSession {
public:
    QuoteSession(int fd, SimWorld& world);
    ~QuoteSession();
    QuoteSession(const QuoteSession&) = delete;
    QuoteSession& operator=(const QuoteSession&) = delete;

    void Run();
    void Stop();
    size_t Subscriptions() const { return subscriptionCount_.load(); }

private:
    struct Subscription {
        const BreedInfo* breed = nullptr;
        LineTag tag;
        int day = 0;    // trading day the slot below belongs to
        int slot = -1;  // last slot sent
    };

    void Handle(const QuotePacket& packet);
    bool ParseLine(const std::string& text, Subscription* out) const;
    std::shared_ptr<const DayPath> PathFor(const Subscription& s, int day);
    std::string LastQuotedLine(const DayPath& path, int slot, const LineTag& tag) const;
    void Subscribe(const std::string& line);
    void SendDayQuotes(const std::string& line);
    void SendContractList();
    void SendLogin(const std::string& token);
    // Pushes the quotes of the subscribed contracts that came up to `now`.
    void PushDue(int64_t now);
    // Stops between two push rounds while the quote.pause fault is set.
    void PauseWhileAsked();
    void SendQuotes(const std::string& command, std::string lines, bool push);
    bool Send(const std::string& command, const std::string& type, const std::string& payload);
    bool Write(const std::string& bytes);
    void Close();

    int fd_;
    SimWorld& world_;
    std::atomic<bool> closed_{false};
    std::map<std::string, Subscription> subs_;
    std::atomic<size_t> subscriptionCount_{0};
    int sent_ = 0;
    int pushes_ = 0;
    // The clock's set count at the last push round.
    uint64_t clockResets_ = 0;
    // Pushes were held back (quote.hold) since the last round.
    bool heldBack_ = false;
};

}  // namespace wqsim
