// A quote link silent for a minute in session: given up only when the
// server, asked for the contract's day, holds quotes the link never delivered
// (more trades, or only a later time and book, or a day the link never
// reached) or does not answer; kept while the market stands still (also
// before the day's first quote, and on a weekday holiday, at one answer a
// minute), and never questioned while no subscribed contract has been in
// session for the whole minute (a break, the night, a fresh subscription).
#include "marketdata/TickvaultStall.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/marketdata/SessionFixtures.h"

void PrintTo(CQuoteStallWatch::Verdict v, std::ostream* out)
{
    static const char* const names[] = {"None", "Ask", "GiveUp"};
    *out << names[static_cast<int>(v)];
}

namespace {

using Verdict = CQuoteStallWatch::Verdict;

enum class Answer {
    None,
    Newer,     // more trades since the quote held
    BookOnly,  // no trade since, but a later time and another book
    NextDay,   // the first quotes of a day the link never brought
    Same,      // the quote held
};

struct Step {
    int quietSeconds;
    Answer answer;  // the day's answer that comes before this pass
    Verdict expected;
};

// 2026-12-14 is a Monday.
const std::int64_t kMonday10 = At(2026, 12, 14, 10, 0, 0);

struct Case {
    const char* name;
    std::int64_t silentFrom;   // server time the last quote came
    int quoteDay;              // trading day of the last quote delivered
    int subscribedSeconds;     // before the silence began
    std::vector<Step> steps;
    const DC_Breed* breed = nullptr;  // copper when none
};

TEST(QuoteStallWatchTest, ASilentLinkIsGivenUpOnlyWhenTheServerHoldsMoreOrDoesNotAnswer)
{
    const DC_Breed copper = NightAcrossMidnight();
    const DC_Breed index = DayOnly();
    // From Friday's close to Monday's 09:30 open of a breed without a night.
    const int weekend = static_cast<int>(At(2026, 12, 14, 9, 30, 0) - At(2026, 12, 11, 15, 0, 0));
    const Case cases[] = {
        {"trading: the server holds newer quotes", kMonday10, 20261214, 300,
         {{10, Answer::None, Verdict::None},
          {45, Answer::None, Verdict::Ask},
          {50, Answer::Newer, Verdict::None},
          {60, Answer::None, Verdict::GiveUp}}},
        {"trading: the server does not answer", kMonday10, 20261214, 300,
         {{46, Answer::None, Verdict::Ask}, {55, Answer::None, Verdict::None}, {61, Answer::None, Verdict::GiveUp}}},
        {"the pass comes late: the answer is awaited after the ask", kMonday10, 20261214, 300,
         {{100, Answer::None, Verdict::Ask}, {110, Answer::None, Verdict::None}, {115, Answer::None, Verdict::GiveUp}}},
        {"a quiet market: the server's newest is the quote held, minute after minute", kMonday10, 20261214, 300,
         {{45, Answer::None, Verdict::Ask},
          {47, Answer::Same, Verdict::None},
          {61, Answer::None, Verdict::None},
          {91, Answer::None, Verdict::None},
          {92, Answer::None, Verdict::Ask},
          {94, Answer::Same, Verdict::None},
          {125, Answer::None, Verdict::None},
          {138, Answer::None, Verdict::None},
          {140, Answer::None, Verdict::Ask},
          {141, Answer::Newer, Verdict::GiveUp}}},
        {"the server's newest differs only in its time and book: the link missed it", kMonday10, 20261214, 300,
         {{45, Answer::None, Verdict::Ask}, {50, Answer::BookOnly, Verdict::None}, {60, Answer::None, Verdict::GiveUp}}},
        {"a weekday holiday: the last quote is of the trading day before, and so is the server's, once a minute",
         kMonday10, 20261211, 300,
         {{45, Answer::None, Verdict::Ask},
          {47, Answer::Same, Verdict::None},
          {61, Answer::None, Verdict::None},
          {91, Answer::None, Verdict::None},
          {92, Answer::None, Verdict::Ask},
          {95, Answer::Same, Verdict::None},
          {139, Answer::None, Verdict::None},
          {140, Answer::None, Verdict::Ask},
          {142, Answer::Same, Verdict::None}}},
        {"the link died before the day's first quote: the server holds the new day", kMonday10, 20261211, 300,
         {{45, Answer::None, Verdict::Ask}, {50, Answer::NextDay, Verdict::None}, {60, Answer::None, Verdict::GiveUp}}},
        {"silent since Friday's close: questioned only a whole minute after the Monday open",
         At(2026, 12, 11, 15, 0, 0), 20261211, 300,
         {{weekend + 1, Answer::None, Verdict::None},
          {weekend + 45, Answer::None, Verdict::None},
          {weekend + 60, Answer::None, Verdict::Ask},
          {weekend + 61, Answer::NextDay, Verdict::GiveUp}},
         &index},
        {"the 10:15 break", At(2026, 12, 14, 10, 14, 30), 20261214, 300,
         {{45, Answer::None, Verdict::None}, {70, Answer::None, Verdict::None}}},
        {"silent from within the 10:15 break: no stall until a whole minute after 10:30",
         At(2026, 12, 14, 10, 20, 0), 20261214, 300,
         {{601, Answer::None, Verdict::None},
          {645, Answer::None, Verdict::None},
          {660, Answer::None, Verdict::Ask},
          {661, Answer::Newer, Verdict::GiveUp}}},
        {"a subscription younger than the silence", kMonday10, 20261214, -30,
         {{45, Answer::None, Verdict::None}, {61, Answer::None, Verdict::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuoteStallWatch watch;
        StallCandidate candidate;
        candidate.Key = "SHFE cu 2701";
        candidate.Contract.Breed = c.breed ? c.breed : &copper;
        candidate.Subscribed = true;
        candidate.Quote.TradingDay = c.quoteDay;
        candidate.Quote.UpdateTime = c.silentFrom - 1;
        candidate.Quote.Volume = 1000;
        const DWORD tick0 = 5000000;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.quietSeconds);
            if (step.answer != Answer::None) {
                DC_Quote answer = candidate.Quote;
                const std::int64_t later = c.silentFrom + step.quietSeconds - 2;
                if (step.answer == Answer::Newer) {
                    answer.UpdateTime = later;
                    answer.Volume += 3;
                } else if (step.answer == Answer::BookOnly) {
                    answer.UpdateTime = later;
                    answer.BidPrice[0] += 10;
                } else if (step.answer == Answer::NextDay) {
                    answer.TradingDay = 20261214;
                    answer.UpdateTime = later;
                    answer.Volume = 12;  // fewer than the day before's
                }
                watch.OnDayAnswer(candidate.Key, answer);
            }
            const DWORD quiet = static_cast<DWORD>(step.quietSeconds) * 1000;
            candidate.SubscribedMs = static_cast<DWORD>((c.subscribedSeconds + step.quietSeconds) * 1000);
            EXPECT_EQ(watch.Check(quiet, c.silentFrom + step.quietSeconds, tick0 + quiet, {candidate}), step.expected);
        }
    }
}

// A quote that comes ends the silence: a later one is questioned afresh, and
// an answer meant for another contract or not asked for decides nothing.
TEST(QuoteStallWatchTest, AQuoteEndsTheSilenceAndOnlyTheAskedContractsAnswerCounts)
{
    const DC_Breed copper = NightAcrossMidnight();
    StallCandidate candidate;
    candidate.Key = "SHFE cu 2701";
    candidate.Contract.Breed = &copper;
    candidate.Subscribed = true;
    candidate.SubscribedMs = 600000;
    candidate.Quote.TradingDay = 20261214;
    candidate.Quote.UpdateTime = kMonday10;
    CQuoteStallWatch watch;
    watch.OnDayAnswer(candidate.Key, candidate.Quote);
    EXPECT_EQ(watch.Check(46000, kMonday10 + 46, 46000, {candidate}), Verdict::Ask) << "an answer before the ask";
    EXPECT_EQ(watch.Check(2000, kMonday10 + 48, 48000, {candidate}), Verdict::None);
    EXPECT_EQ(watch.Check(46000, kMonday10 + 92, 92000, {candidate}), Verdict::Ask) << "a new silence";
    watch.OnDayAnswer("SHFE al 2701", candidate.Quote);
    EXPECT_EQ(watch.Check(61000, kMonday10 + 107, 107000, {candidate}), Verdict::GiveUp)
        << "another contract's answer is none";
    EXPECT_EQ(watch.QuietMarkets(), 0);
}

}  // namespace
