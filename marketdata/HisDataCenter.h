// The history-data centre: the history downloads, the cache of today's quotes
// per contract (filled by the quote server's "DRMX" answer and kept current by
// its live lines), and the loads that market replay makes synchronously.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/CloudCredentials.h"
#include "marketdata/HisDownloader.h"
#include "marketdata/QuoteLine.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"

// What the history-data centre needs from the rest of the centre.
class IHisDataHost : public ICloudCredentialSource {
public:
    // Asks the quote server for the contract's quotes of the day ("DRMX").
    virtual void RequestDayQuotes(const DC_Contract& contract) = 0;
    // Subscribes the contract at the quote session with the requester id
    // kRequesterId (1002), so that live lines keep today's quotes current.
    virtual void SubscribeDayQuotes(const DC_Contract& contract) = 0;
    // The contract key of a pushed line of the quote session.
    virtual std::string ContractKeyOfLine(const char* lineKey, char* const* fields) = 0;
    // Local time minus the server-clock offset.
    virtual std::int64_t ServerTime() = 0;

protected:
    ~IHisDataHost() = default;
};

class CHisDataCenter {
public:
    static constexpr int kRequesterId = 1002;
    // The quote server's answer with the day's quotes is awaited this long;
    // then the waits fail for as long again, and the next ask after that
    // sends the request anew. A late answer is still taken.
    static constexpr DWORD kDayQuotesWaitMs = 10000;
    // GetDayQuotes: the server did not answer in time (unlike -1, another
    // trading day, this says nothing about the day's quotes).
    static constexpr int kDayQuotesLate = -2;
    // Synchronous loads for replay wait this long for a queued file.
    static constexpr DWORD kLoadWaitMs = 15000;
    static constexpr DWORD kLoadPollMs = 100;

    // The process-wide centre, created on first use.
    __attribute__((visibility("default"))) static CHisDataCenter* Instance();

    CHisDataCenter() = default;
    CHisDataCenter(IHisDataHost* host, std::unique_ptr<CObjectStoreClient> store) { Attach(host, std::move(store)); }
    ~CHisDataCenter();
    CHisDataCenter(const CHisDataCenter&) = delete;
    CHisDataCenter& operator=(const CHisDataCenter&) = delete;

    // Wires the centre in (once, before the downloader starts).
    void Attach(IHisDataHost* host, std::unique_ptr<CObjectStoreClient> store);

    CHisDownloader::StartResult StartDownloader();
    // Stops the downloader and empties today's quote cache.
    void Stop();
    CHisDownloader* Downloader() { return m_downloader.get(); }
    // Guards today's quote cache; held around the history task's loads.
    CRITICAL_SECTION& Lock() { return m_lock; }

    // 0 copied, 1 still loading (asked for when unknown), -1 another trading
    // day (a past day is not asked for), kDayQuotesLate no answer in time.
    // While no quote link is open, a day kept up to the end of the last one
    // is served as it stood then. Quotes that no chart asked to keep (asked for
    // here, by the replay's loader), and any while a replay plays, are handed
    // over, not copied: the centre holds them no longer, and a later ask asks
    // the server anew. A replay reads today's quotes once, as it reaches the
    // present, and the charts' loads then read them once each. A day whose
    // ask went out before answeredSince (server time; 0 takes any) is asked
    // for anew, as it may lack what came since; askedAt, when given, is set
    // to when the ask of the quotes copied went out.
    int GetDayQuotes(const DC_Contract& contract, DC_DayTicks* out, int day, std::int64_t answeredSince = 0,
                     std::int64_t* askedAt = nullptr);
    // Asks for the contract's quotes of the day and keeps them current for
    // the charts' history loads, until ForgetDayQuotes. An ask sent on the
    // current quote link whose answer is still awaited (within the waits of
    // GetDayQuotes) is not sent again: its answer, made when the server took
    // it up and patched with every line pushed since, serves the new ask too,
    // and every repeated ask costs the server a whole day's answer.
    void RequestDayQuotes(const DC_Contract& contract);
    // The quote link the days were kept on has ended, before a new one
    // opens (called before every try to open one, failing ones too): each
    // day kept so far is held as it stood, the day up to the loss, and
    // takes no more lines. Until a new link is open it is served at once to
    // every reader; the new link's lines never join it, they wait for the
    // answer of a new ask as any early line does, and that answer replaces it.
    void QuoteLinkEnded();
    // A new quote link is open: asks sent before it (on the link that ended,
    // or while none was open) are not answered; the first reader of such a
    // day asks for it again at once, and waits for that answer, which holds
    // what the outage hid.
    void QuoteLinkRenewed();
    // Whether the contract's quotes of the day are kept (or asked for) for the charts.
    bool KeepsDayQuotes(const DC_Contract& contract);
    // RequestDayQuotes unless the contract's quotes are collected already;
    // quotes asked for by the replay's loader are kept from now on. Nothing
    // while a replay plays: its days are mostly past ones, and whoever reads
    // today's quotes asks for them then.
    void EnsureDayQuotes(const DC_Contract& contract);
    // Bytes the centre holds for today's quotes of every contract.
    __attribute__((visibility("default"))) std::size_t DayQuotesBytes();
    // Empties today's quote cache: what a closed replay asked for is not kept
    // current for the rest of the day; whoever asks again is answered anew.
    void ForgetDayQuotes();
    void ApplyDayLines(const QuoteLineRec* lines, int count, const std::string& contractKey);
    void ApplyLiveLine(const char* lineKey, char** fields);
    // Whether any contract's quotes of the day are kept: while none is,
    // ApplyLiveLine does nothing.
    bool KeepsAnyDay() const { return m_keepsDays.load(std::memory_order_relaxed); }

    // The replay loads (the centre checks the contract's store first). Day
    // bars (type 5) are true when copied; one-minute bars add earlier months
    // up to 20000 bars and keep the session minutes. Both wait for a queued file.
    bool LoadHistoryBars(const DC_Contract& contract, int date, int type, std::vector<DC_KData>* out);
    // Today's ticks from the quote cache until the day closes, then, as
    // other days', from the tick file; a closed day whose file is missing or
    // empty is logged and taken from the quote cache. A late answer of the
    // day is waited for, up to half a minute in all.
    bool LoadDayTicks(const DC_Contract& contract, int date, DC_DayTicks* out);

    // The main-contract list of a date and the index configuration; empty
    // when missing, empty or broken.
    CString LoadMainContracts(int date);
    CString LoadIndexConfig();

private:
    struct DayEntry {
        bool Loaded = false;
        bool TimedOut = false;  // no answer came in time; RequestTick is when that was found
        // Kept current for the charts; otherwise asked for by the replay's
        // loader only and handed over to it once loaded.
        bool Kept = false;
        int TradingDay = 0;
        DWORD RequestTick = 0;
        // When the ask went out, by the server's clock: the answer holds the
        // day up to then at least.
        std::int64_t AskedAt = 0;
        // The quote link the ask went out on (QuoteLinkEnded and
        // QuoteLinkRenewed count them).
        unsigned Link = 0;
        // Today's quotes: filled by the quote connection's thread, copied out
        // and dropped (a replay's start) on others.
        DC_DayTicks Quotes;
        // Live lines that came while the answer was on the way: the server
        // made its answer when asked, so those newer than it follow it. Each
        // is kept as its fields, every one ended by a zero byte.
        std::vector<std::string> Early;
        // More lines came than are kept: the answer cannot be brought up to
        // date, and the day is asked for again once it has come.
        bool EarlyOverflow = false;
        DC_Contract Contract{};
        // The day as it stood when the link it was kept on ended (Quotes
        // then held nothing more): served while no link is open, replaced by
        // the answer to an ask on a new link.
        struct HeldDay {
            bool Present = false;
            int TradingDay = 0;
            std::int64_t AskedAt = 0;
            DC_DayTicks Quotes;
        } Held;
    };

public:
    // Live lines kept per contract while its day's answer is on the way (at
    // the quote server's pace, more than two hours of them).
    static constexpr std::size_t kMaxEarlyLines = 20000;

private:
    static void ApplyLine(DayEntry& entry, char* const* fields);
    static void ApplyEarlyLines(DayEntry& entry);
    // Whether a line is later than last, the newest quote the day held before.
    static bool IsNewer(const DayEntry& entry, const DC_Quote& last, char* const* fields);
    static void KeepEarlyLine(DayEntry& entry, const std::string& key, char* const* fields);
    // Hands the entry's day out: copied when kept for the charts (and no
    // replay plays), else moved out and the entry dropped. Under m_lock.
    void ServeDay(std::map<std::string, DayEntry>::iterator it, DC_DayTicks& quotes, DC_DayTicks* out);
    void AskDayQuotes(const DC_Contract& contract, bool keep);
    // Local time minus the server-clock offset.
    std::int64_t Now() const;
    // Whether the charts' history loads follow a replay's clock.
    static bool Replaying();
    // LoadBars, waiting while the file is only queued; 0 or -1.
    int LoadBarsWaiting(int barKind, const DC_Contract& contract, int date, std::vector<DC_KData>* out);
    bool LoadMinuteHistory(const DC_Contract& contract, int date, std::vector<DC_KData>* out);

    IHisDataHost* m_host = nullptr;
    std::unique_ptr<CHisDownloader> m_downloader;
    std::atomic<bool> m_stopping{false};
    CRITICAL_SECTION m_lock;
    std::map<std::string, DayEntry> m_days;
    // Whether m_days holds any entry, set under m_lock with every change of
    // it: every live line of the session asks, and mostly nothing is kept.
    std::atomic<bool> m_keepsDays{false};
    std::atomic<unsigned> m_link{0};
    // Whether a quote link is open (QuoteLinkRenewed) rather than ended
    // (QuoteLinkEnded); set under m_lock.
    bool m_linkOpen = true;
};

// The 10th of the month before date's month (yyyymmdd).
int TenthOfPreviousMonth(int date);
