#include "marketdata/HisDataCenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ContractKey.h"
#include "common/Log.h"
#include "marketdata/HisDataTask.h"
#include "marketdata/HistoryFiles.h"
#include "marketdata/TickFileParser.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"
#include "platform/base/Thread.h"

namespace {

constexpr std::size_t kReplayMinuteBars = 20000;
constexpr int kEmptyMonthsToStop = 11;
constexpr DWORD kTickLoadWaitMs = 30000;

void CutToMinutes(std::vector<DC_KData>& bars)
{
    for (DC_KData& bar : bars)
        bar.Time -= ((bar.Time % 60) + 60) % 60;
}

}  // namespace

int TenthOfPreviousMonth(int date)
{
    int year = date / 10000;
    int month = date / 100 % 100 - 1;
    if (month < 1) {
        month = 12;
        --year;
    }
    return year * 10000 + month * 100 + 10;
}

CHisDataCenter* CHisDataCenter::Instance()
{
    static CHisDataCenter* center = new CHisDataCenter;  // threads may use it until the process ends
    return center;
}

CHisDataCenter::~CHisDataCenter()
{
    Stop();
}

void CHisDataCenter::Attach(IHisDataHost* host, std::unique_ptr<CObjectStoreClient> store)
{
    if (m_downloader && m_downloader->IsStarted())
        return;
    m_host = host;
    m_stopping = false;  // a centre made after an earlier one shut down starts afresh
    m_downloader = std::make_unique<CHisDownloader>(host, std::move(store), [host]() -> std::int64_t {
        return host ? host->ServerTime() : static_cast<std::int64_t>(GetLocalTime64());
    });
}

CHisDownloader::StartResult CHisDataCenter::StartDownloader()
{
    if (!m_downloader)
        return CHisDownloader::StartResult::AuthorizeFailed;
    return m_downloader->Start();
}

void CHisDataCenter::Stop()
{
    m_stopping = true;
    if (m_downloader)
        m_downloader->Stop();
    CScopeLock lock(m_lock);
    m_days.clear();
    m_keepsDays.store(false);
}

void CHisDataCenter::ServeDay(std::map<std::string, DayEntry>::iterator it, DC_DayTicks& quotes, DC_DayTicks* out)
{
    if (it->second.Kept && !Replaying()) {
        *out = quotes;
        return;
    }
    *out = std::move(quotes);
    m_days.erase(it);
    m_keepsDays.store(!m_days.empty());
}

int CHisDataCenter::GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day, std::int64_t answeredSince,
                                 std::int64_t* askedAt)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    if (key.empty() || !out)
        return -1;
    bool keep = false;
    {
        CScopeLock lock(m_lock);
        auto it = m_days.find(key);
        // A day answered before answeredSince is asked for anew (below).
        if (it != m_days.end() && it->second.Loaded && it->second.AskedAt < answeredSince &&
            it->second.TradingDay == day) {
            keep = it->second.Kept;
        } else if (it != m_days.end()) {
            DayEntry& entry = it->second;
            if (entry.Loaded) {
                if (entry.TradingDay != day)
                    return -1;
                if (askedAt)
                    *askedAt = entry.AskedAt;
                ServeDay(it, entry.Quotes, out);
                return 0;
            }
            const DayEntry::HeldDay& held = entry.Held;
            if (held.Present && !m_linkOpen && held.AskedAt >= answeredSince) {
                // No link is open: nothing newer can come, and the day up to
                // the loss is all there is.
                if (held.TradingDay != day)
                    return -1;
                if (askedAt)
                    *askedAt = held.AskedAt;
                ServeDay(it, entry.Held.Quotes, out);
                return 0;
            }
            // Asked on a link that is gone: that answer never comes.
            const bool askedOnAGoneLink = m_linkOpen && entry.Link != m_link.load();
            const DWORD waited = GetTickCount() - entry.RequestTick;
            if (!askedOnAGoneLink) {
                if (!entry.TimedOut && waited < kDayQuotesWaitMs)
                    return 1;
                if (!entry.TimedOut) {
                    // No answer in time: the waits fail for a while, then a new ask goes out.
                    entry.TimedOut = true;
                    entry.RequestTick = GetTickCount();
                    WriteLog(CString("DRMX time-out: ") + key.c_str());
                    return kDayQuotesLate;
                }
                if (waited < kDayQuotesWaitMs)
                    return kDayQuotesLate;
            }
        }
    }
    // Today's quotes are no answer for a past day (a replay's chart asks
    // for its day): not asked for, nor held, for it.
    if (contract.Breed && day < TradingDayOf(*contract.Breed, Now()))
        return -1;
    AskDayQuotes(copy, keep);
    return 1;
}

void CHisDataCenter::RequestDayQuotes(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    if (!key.empty()) {
        CScopeLock lock(m_lock);
        auto it = m_days.find(key);
        if (it != m_days.end()) {
            DayEntry& entry = it->second;
            const DWORD waited = GetTickCount() - entry.RequestTick;
            const bool awaited = entry.TimedOut ? waited < kDayQuotesWaitMs : waited < 2 * kDayQuotesWaitMs;
            if (!entry.Loaded && !entry.EarlyOverflow && entry.Link == m_link.load() && awaited) {
                entry.Kept = true;
                return;
            }
        }
    }
    AskDayQuotes(contract, true);
}

void CHisDataCenter::AskDayQuotes(const DC_Contract& contract, bool keep)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    if (key.empty())
        return;
    {
        CScopeLock lock(m_lock);
        DayEntry& entry = m_days[key];
        // A chart's ask keeps what the replay's loader asked for before.
        keep = keep || entry.Kept;
        // The answer to an earlier ask may still come, and either answer is
        // patched with the live lines since the first ask: those kept so far
        // stay (unless they overflowed, when only a new answer is whole).
        std::vector<std::string> early;
        if (!entry.Loaded && !entry.EarlyOverflow)
            early.swap(entry.Early);
        // The day held from an ended link stays until an answer replaces it.
        DayEntry::HeldDay held = std::move(entry.Held);
        entry = DayEntry();
        entry.Early.swap(early);
        entry.Held = std::move(held);
        entry.Kept = keep;
        entry.Contract = copy;
        entry.RequestTick = GetTickCount();
        entry.AskedAt = Now();
        entry.Link = m_link.load();
        m_keepsDays.store(true);
    }
    // The session queues packets under its own lock; ours is not held meanwhile.
    if (m_host) {
        m_host->RequestDayQuotes(copy);
        m_host->SubscribeDayQuotes(copy);
    }
}

void CHisDataCenter::QuoteLinkRenewed()
{
    CScopeLock lock(m_lock);
    m_link.fetch_add(1);
    m_linkOpen = true;
}

void CHisDataCenter::QuoteLinkEnded()
{
    CScopeLock lock(m_lock);
    const unsigned old = m_link.fetch_add(1);
    m_linkOpen = false;
    for (auto& [key, entry] : m_days) {
        // A day not answered since an earlier link ended keeps what it holds.
        if (!entry.Loaded)
            continue;
        DayEntry held;
        held.Kept = entry.Kept;
        held.Contract = entry.Contract;
        held.RequestTick = GetTickCount();
        held.Link = old;
        held.Held.Present = true;
        held.Held.TradingDay = entry.TradingDay;
        held.Held.AskedAt = entry.AskedAt;
        held.Held.Quotes = std::move(entry.Quotes);
        entry = std::move(held);
    }
}

bool CHisDataCenter::KeepsDayQuotes(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    CScopeLock lock(m_lock);
    auto it = key.empty() ? m_days.end() : m_days.find(key);
    return it != m_days.end() && it->second.Kept;
}

void CHisDataCenter::EnsureDayQuotes(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    const std::string key = GetContractKey(copy);
    {
        CScopeLock lock(m_lock);
        if (key.empty() || Replaying())
            return;
        auto it = m_days.find(key);
        if (it != m_days.end()) {
            it->second.Kept = true;
            return;
        }
    }
    RequestDayQuotes(copy);
}

bool CHisDataCenter::Replaying()
{
    return !CHisDataTask::Instance()->IsLive();
}

std::size_t CHisDataCenter::DayQuotesBytes()
{
    CScopeLock lock(m_lock);
    std::size_t bytes = 0;
    for (const auto& [key, entry] : m_days) {
        bytes += (entry.Quotes.capacity() + entry.Held.Quotes.capacity()) * sizeof(DC_Quote);
        for (const std::string& line : entry.Early)
            bytes += sizeof(std::string) + line.capacity();
    }
    return bytes;
}

void CHisDataCenter::ForgetDayQuotes()
{
    CScopeLock lock(m_lock);
    std::map<std::string, DayEntry>().swap(m_days);
    m_keepsDays.store(false);
}

void CHisDataCenter::ApplyLine(DayEntry& entry, char* const* fields)
{
    DC_Quote quote;
    const int day = fields[0] && *fields[0] ? std::atoi(fields[0]) : entry.TradingDay;
    if (day != entry.TradingDay) {
        entry.TradingDay = day;
        entry.Quotes.clear();
    } else if (!entry.Quotes.empty()) {
        quote = entry.Quotes.back();
    }
    ReadQuoteFields(fields, quote);
    if (quote.PreSettlement > 0 || quote.PreClose > 0) {
        entry.Quotes.push_back(quote);
        OrderSubSecond(entry.Quotes);
    }
}

void CHisDataCenter::ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey)
{
    if (!lines || count <= 0)
        return;
    DC_Contract askAgain{};
    bool keep = false;
    {
        CScopeLock lock(m_lock);
        auto it = m_days.find(contractKey);
        if (it == m_days.end())
            return;
        DayEntry& entry = it->second;
        if (entry.EarlyOverflow) {
            // Patched with the lines kept, the day would miss those that were
            // not: it is asked for anew instead (below, outside the lock).
            WriteLog(CString("DRMX answer of ") + contractKey.c_str() +
                     " came after more live lines than are kept: the day is asked for again");
            askAgain = entry.Contract;
            keep = entry.Kept;
        } else {
            int first = 0;
            // A leading line without the previous settlement is the server's header.
            if (count >= 2 && lines[0].Count == kQuoteFieldCount && (!lines[0].Fields[7] || !*lines[0].Fields[7]))
                first = 1;
            // The answer to a repeated ask after the first answer was taken
            // adds only what the day does not hold yet.
            const bool loaded = entry.Loaded;
            const DC_Quote last = entry.Quotes.empty() ? DC_Quote{} : entry.Quotes.back();
            for (int i = first; i < count; ++i) {
                if (lines[i].Count == kQuoteFieldCount && (!loaded || IsNewer(entry, last, lines[i].Fields)))
                    ApplyLine(entry, lines[i].Fields);
            }
            ApplyEarlyLines(entry);
            entry.Loaded = true;
            entry.Held = DayEntry::HeldDay();
            return;
        }
    }
    AskDayQuotes(askAgain, keep);
}

bool CHisDataCenter::IsNewer(const DayEntry& entry, const DC_Quote& last, char* const* fields)
{
    DC_Quote quote = entry.Quotes.empty() ? DC_Quote{} : entry.Quotes.back();
    ReadQuoteFields(fields, quote);
    const int day = fields[0] && *fields[0] ? std::atoi(fields[0]) : entry.TradingDay;
    return day > last.TradingDay ||
           (day == last.TradingDay &&
            (quote.Volume > last.Volume || (quote.Volume == last.Volume && quote.UpdateTime > last.UpdateTime)));
}

void CHisDataCenter::ApplyEarlyLines(DayEntry& entry)
{
    const DC_Quote last = entry.Quotes.empty() ? DC_Quote{} : entry.Quotes.back();
    for (std::string& line : entry.Early) {
        char* fields[kQuoteFieldCount];
        char* field = line.data();
        for (int i = 0; i < kQuoteFieldCount; ++i) {
            fields[i] = field;
            field += std::strlen(field) + 1;
        }
        // What the answer holds already is not taken twice.
        if (IsNewer(entry, last, fields))
            ApplyLine(entry, fields);
    }
    decltype(entry.Early)().swap(entry.Early);
}

void CHisDataCenter::KeepEarlyLine(DayEntry& entry, const std::string& key, char* const* fields)
{
    if (entry.EarlyOverflow)
        return;
    if (entry.Early.size() >= kMaxEarlyLines) {
        entry.EarlyOverflow = true;
        decltype(entry.Early)().swap(entry.Early);
        WriteLog(CString("DRMX answer of ") + key.c_str() + " is late: more than " +
                 std::to_string(kMaxEarlyLines).c_str() + " live lines came before it; it will be asked for again");
        return;
    }
    std::size_t length = 0;
    for (int i = 0; i < kQuoteFieldCount; ++i)
        length += (fields[i] ? std::strlen(fields[i]) : 0) + 1;
    std::string& line = entry.Early.emplace_back();
    line.reserve(length);
    for (int i = 0; i < kQuoteFieldCount; ++i) {
        if (fields[i])
            line += fields[i];
        line += '\0';
    }
}

void CHisDataCenter::ApplyLiveLine(const char* lineKey, char** fields)
{
    if (!lineKey || !fields || !m_host || !m_keepsDays.load(std::memory_order_relaxed))
        return;
    const std::string key = m_host->ContractKeyOfLine(lineKey, fields);
    CScopeLock lock(m_lock);
    auto it = m_days.find(key);
    if (it == m_days.end())
        return;
    DayEntry& entry = it->second;
    if (!entry.Loaded) {
        KeepEarlyLine(entry, key, fields);
        return;
    }
    // A day holds each trade once: a line the day holds already (the
    // snapshot a subscription answers with, a quote repeated) is not
    // taken again.
    if (entry.Quotes.empty() || IsNewer(entry, entry.Quotes.back(), fields))
        ApplyLine(entry, fields);
}

int CHisDataCenter::LoadBarsWaiting(int barKind, const DC_Contract& contract, int date, std::vector<DC_KData>* out)
{
    if (!m_downloader)
        return -1;
    const DWORD start = GetTickCount();
    for (;;) {
        // A renewal of the credentials waits for the web service: not under
        // the lock that the quote session's thread needs.
        m_downloader->Authorize();
        int answer;
        {
            CScopeLock lock(m_lock);
            answer = m_downloader->LoadBars(barKind, &contract, date, out);
        }
        if (answer != 1)
            return answer;
        if (m_stopping || GetTickCount() - start >= kLoadWaitMs)
            return -1;
        Sleep(kLoadPollMs);
    }
}

bool CHisDataCenter::LoadMinuteHistory(const DC_Contract& contract, int date, std::vector<DC_KData>* out)
{
    if (LoadBarsWaiting(CHisDownloader::kMinuteBars, contract, date, out) != 0)
        out->clear();
    CutToMinutes(*out);
    int emptyMonths = 0;
    for (int month = date; out->size() < kReplayMinuteBars && emptyMonths < kEmptyMonthsToStop && !m_stopping;) {
        month = TenthOfPreviousMonth(month);
        std::vector<DC_KData> earlier;
        if (LoadBarsWaiting(CHisDownloader::kMinuteBars, contract, month, &earlier) != 0 || earlier.empty()) {
            ++emptyMonths;
            continue;
        }
        CutToMinutes(earlier);
        out->insert(out->begin(), earlier.begin(), earlier.end());
    }
    const DC_Breed& breed = *contract.Breed;
    out->erase(std::remove_if(out->begin(), out->end(),
                              [&breed](const DC_KData& bar) {
                                  std::int64_t t = bar.Time;
                                  return !IsInSession(breed, &t, false);
                              }),
               out->end());
    return true;
}

bool CHisDataCenter::LoadHistoryBars(const DC_Contract& contract, int date, int type, std::vector<DC_KData>* out)
{
    if (!contract.Breed || !out)
        return false;
    if (type == 5)
        return LoadBarsWaiting(CHisDownloader::kDayBars, contract, date, out) == 0;
    return LoadMinuteHistory(contract, date, out);
}

std::int64_t CHisDataCenter::Now() const
{
    return m_host ? m_host->ServerTime() : static_cast<std::int64_t>(GetLocalTime64());
}

bool CHisDataCenter::LoadDayTicks(const DC_Contract& contract, int date, DC_DayTicks* out)
{
    if (!contract.Breed || !out || !m_downloader)
        return false;
    const std::int64_t now = Now();
    const bool today = date == TradingDayOf(*contract.Breed, now);
    // Today is read from the server's answer of the day until it closes: by
    // then that answer holds only its last quote, the tick file the whole day.
    bool closed = today && IsClosedToday(*contract.Breed, date, now);
    bool fromFile = !today || closed;
    bool fileTried = false;
    const DWORD start = GetTickCount();
    while (!m_stopping) {
        if (fromFile) {
            const int answer = m_downloader->LoadDayTicks(&contract, date, out);
            if (answer == 0 && !(closed && out->empty()))
                return true;
            if (answer != 1) {
                if (!closed)
                    return false;
                DC_Contract copy = contract;
                const std::string text = "the tick file of the closed day " + std::to_string(date) + " of " +
                                         GetContractKey(copy) +
                                         " is missing or damaged; the server's answer of the day is taken";
                WriteLog(CString(text.c_str()));
                out->clear();
                closed = false;
                fromFile = false;
                fileTried = true;
                continue;
            }
        } else {
            const int answer = GetDayQuotes(contract, out, date);
            if (answer == 0)
                return true;
            if (answer == -1) {
                // Not the day the server answers for: only a file can hold it.
                if (fileTried)
                    return false;
                fromFile = true;
                continue;
            }
            // Still coming, or late: a late answer is still taken, and the
            // ask goes out anew once the wait for it ran out.
        }
        if (GetTickCount() - start >= kTickLoadWaitMs)
            return false;
        Sleep(kLoadPollMs);
    }
    return false;
}

CString CHisDataCenter::LoadMainContracts(int date)
{
    return m_downloader ? m_downloader->DownloadText(MainContractsObjectName(date)) : CString();
}

CString CHisDataCenter::LoadIndexConfig()
{
    return m_downloader ? m_downloader->DownloadText(kIndexConfigObject) : CString();
}
