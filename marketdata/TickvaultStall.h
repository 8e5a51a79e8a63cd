// Whether a quote link that stays open has stopped bringing quotes. While a
// subscribed contract is in session, the quote server pushes every quote of
// it; a link that brought no quote for kStallMs then may have stalled, or
// the market may only be quiet (a deep month can stand still for minutes,
// or not have traded yet that day; on a weekday holiday nothing trades). Before the link is given up the contract's day is
// asked for on its own ("DRMX"): an answer whose newest quote is newer than
// what the link delivered, or no answer, is a stall; an answer that ends at
// the quote held is a quiet market, and the link is kept.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "platform/base/Clock.h"

// A contract as the watch looks at it.
struct StallCandidate {
    std::string Key;
    DC_Contract Contract{};
    bool Subscribed = false;
    // How long the server subscription has been taken up.
    DWORD SubscribedMs = 0;
    // What the link delivered last.
    DC_Quote Quote{};
};

class CQuoteStallWatch {
public:
    // A minute without any quote while a contract is in session.
    static constexpr DWORD kStallMs = 60000;
    // The contract's day is asked for this long before the minute is full,
    // so that a stall is still told after a minute.
    static constexpr DWORD kAskLeadMs = 15000;
    // How long the answer is awaited when it was asked for late.
    static constexpr DWORD kAnswerWaitMs = 15000;

    enum class Verdict {
        None,    // nothing to do
        Ask,     // ask for the day of AskFor()
        GiveUp,  // the link stalled: give it up
    };

    // One pass: quiet is how long the link brought no quote, now the server
    // time, tick the tick count.
    Verdict Check(DWORD quiet, std::int64_t now, DWORD tick, const std::vector<StallCandidate>& candidates);
    // The contract whose day Check asked for, and why the link is given up.
    DC_Contract AskFor() const;
    std::string Reason() const;
    // The newest quote of a day's answer that came on the link.
    void OnDayAnswer(const std::string& key, const DC_Quote& newest);
    // How often a silence was found to be a quiet market (for tests).
    int QuietMarkets() const;

private:
    // Under m_lock.
    void Forget();

    mutable std::mutex m_lock;
    bool m_asked = false;
    bool m_answered = false;
    std::string m_key;
    DC_Contract m_contract{};
    DWORD m_askedTick = 0;
    DC_Quote m_delivered{};
    DC_Quote m_answer{};
    // The quiet span from which on the next ask is due: one minute after the
    // last answer that found the market quiet.
    DWORD m_nextAskQuiet = kStallMs - kAskLeadMs;
    std::string m_reason;
    int m_quietMarkets = 0;
};
