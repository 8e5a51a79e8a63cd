// One contract's live data: its current quote, the listeners of its quotes
// and of its tick list, the day's tick rows, the running sums that complete a
// raw quote, and its bar series. Every quote, live or simulated, ends here.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "include/DC_Records.h"
#include "include/ITickvault.h"
#include "marketdata/QuoteLine.h"
#include "platform/base/MappedMemory.h"
#include "platform/base/Sync.h"

class CContractStore;
class CRLTRoter;

// A bar series as the store drives it. The store owns its series, feeds them
// every quote inside a trading session, trims or drops them on a reset and
// hands them the tick bars of a tick history.
class IStoreSeries {
public:
    virtual ~IStoreSeries() = default;
    virtual void OnQuote(const DC_Quote& quote, std::int64_t time) = 0;
    virtual void TrimFromDay(int tradingDay) = 0;
    // The series' bars were built from the day's quotes up to covered: the
    // next quote counts its trades from covered's cumulative volume.
    virtual void ContinueFrom(const DC_Quote& covered) = 0;
    // The first quote after a gap: the series' bars hold every trade up to
    // before (its cumulative volume less the lots its line gives as its
    // own) and the next quote counts from there, unless the bars already
    // count from a later point of that day (a reload that landed first).
    virtual void ResumeAfterGap(const DC_Quote& before) = 0;
    // The series' bars hold every trade before minute (a replay's history,
    // cut at the clock's minute): quotes of earlier minutes that reach it
    // later (released after the history task read the clock) only set where
    // the next quote counts from.
    virtual void CountFrom(std::int64_t minute) = 0;
    // A trade that reached the store before the series had bars, kept for the
    // reload that brings the day's quotes (rows keep no turnover).
    virtual void KeepForReload(const DC_Quote& quote, std::int64_t time) = 0;
    virtual void RemoveListener(IDataCenterNotify* listener) = 0;
    // Adds a listener to those told when the series' bars arrive next.
    virtual void AddListener(IDataCenterNotify* listener) = 0;
    // Whether the series takes its history in ticks.
    virtual bool IsTickBased() const = 0;
    // Takes the day's tick bars (base period (1, 1), key tag 1) in place of
    // what it held up to the last of them: a day's ticks delivered again
    // after a reconnection replace the day instead of being put in front of it.
    virtual void MergeTickHistory(const std::vector<DC_KData>& bars) = 0;
    virtual void MarkComplete() = 0;
    virtual void NotifyListeners(int flag) = 0;
    // The tick history failed: nothing is pending any more and the waiting
    // listeners are told (tick-based series only).
    virtual void OnTickHistoryFailed() = 0;
};

// Makes a series of the given period and key tag for a store (the tick
// series that a tick history creates when the store has none).
using StoreSeriesFactory =
    std::function<std::unique_ptr<IStoreSeries>(CContractStore& store, int periodType, int periodCount, int keyTag)>;

// What a store asks of the centre.
class IStoreHost {
public:
    // Queues a request for the day's tick history of the contract; the answer
    // comes back through CContractStore::DeliverTickHistory.
    virtual void RequestTickHistory(const DC_Contract& contract) = 0;

protected:
    ~IStoreHost() = default;
};

class CContractStore {
public:
    static constexpr DWORD kListenerHoldMs = 3600000;
    static constexpr std::size_t kMaxTraceCopy = 100;
    static constexpr std::size_t kMaxTickBars = 20000;
    // Rows reserved at once when the day's rows need room.
    static constexpr std::size_t kDayRows = 1024;

    // router and host may be null (nothing is subscribed or requested then).
    CContractStore(const DC_Contract& contract, std::string key, CRLTRoter* router, IStoreHost* host);
    CContractStore(const CContractStore&) = delete;
    CContractStore& operator=(const CContractStore&) = delete;
    ~CContractStore();

    const std::string& Key() const { return m_key; }
    // The contract part never changes after construction.
    const DC_Contract& Contract() const { return m_record.Contract; }

    // Subscribes the contract through the router the first time, then copies
    // the quote (the snapshot while a tick history is applied) into out.
    // 0 when it holds a quote, 1 when the first quote is still to come.
    // Subscribed again after a live release, the store's next quote follows
    // a gap (ForgetLastVolume) and Resumed is set for the centre, which
    // loads what the store holds again.
    int Subscribe(DC_Quote* out);
    void AddListener(IDataCenterNotify* listener);
    void RemoveListener(IDataCenterNotify* listener);
    bool HasQuoteListeners();
    // Every quote listener of the store joins the listeners of the series
    // that are told of their bars next: the open charts of a series whose
    // bars were loaded again read them whole.
    void AddQuoteListenersTo(IStoreSeries& series);
    // Whether the housekeeping should release the server subscription: no
    // listener, subscribed, and the release tick plus grace has passed.
    bool IsReleaseDue(DWORD now, DWORD graceMs);
    // After the server subscription was released.
    void ClearSubscription();
    // Whether the store was subscribed again after a live release and is
    // still to be loaded again; cleared by the call.
    bool TakeResumed() { return m_resumed.exchange(false); }
    // The tick count at which the server subscription was last taken up.
    DWORD SubscribedTick() const { return m_subscribedTick.load(); }

    // Reads 40 quote-line fields over the current quote and applies them.
    void ApplyLine(char* const* fields);
    // The same for a line as it lies in its batch (QuoteLineText).
    void ApplyLine(const QuoteLineText& line);
    // Asks for the parts of the store that ApplyLine touches to be brought
    // into the cache; reads nothing.
    void PrefetchQuoteParts() const;
    // Asks for the memory of the next row; reads only its address.
    void PrefetchNextRow() const;
    // Completes one quote with the day's sums and applies it; see the .cpp.
    void ApplyQuote(DC_Quote* quote, bool resetDay, bool fromHistory);

    // Registers listener for OnTraces (told of every load of the day's
    // ticks until it leaves); then the newest rows (at most 100, oldest
    // first) into out and 0 once the day's ticks are loaded; otherwise
    // queues the tick history once and returns 1.
    int GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out);
    // The history task's answer to RequestTickHistory.
    void DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes);
    void NotifyTraces();
    // time <= 0: everything goes; time > 0: the data of time's trading day on.
    void Reset(std::int64_t time);
    // The quotes that come next follow a gap (a lost link, a released
    // subscription): the first of them (the server's snapshot) is no trade
    // when the day holds its cumulative volume already and stale when it
    // holds more; otherwise it takes its tick volume from its line instead
    // of counting every trade the gap hid as one, and the day's sides,
    // short of those trades, are shown as none until the day's ticks load.
    void ForgetLastVolume();
    // The quotes that come next continue a recorded day from this quote on (a
    // replay that starts within a day): the first of them counts its trades
    // from its cumulative volume, as any later quote does.
    void PrimeLastQuote(const DC_Quote& previous);
    // Feeds the day's rows from the minute of from on into the series, as
    // their quotes would have been (a replay's history ends before that
    // minute; the rows hold the quotes released before the series had bars),
    // and the series counts no trade of an earlier minute that comes later.
    // The caller holds the data lock.
    void FeedRowsLocked(IStoreSeries& series, std::int64_t from);
    // A live first load's bars were built from the day's quotes up to
    // covered: the series counts on from there, and the day's rows of later
    // trades (their quotes reached it before it had bars) are fed into it as
    // their quotes would have been. The caller holds the data lock.
    void FeedRowsAfterLocked(IStoreSeries& series, const DC_Quote& covered);
    // A live first load came without the day's quotes and a reload brings
    // them later: the day's rows so far (their quotes reached the store before
    // the series had bars) are kept for that reload, which applies those after
    // what its day's quotes cover. The caller holds the data lock.
    void KeepRowsForReloadLocked(IStoreSeries& series);

    void AddSeries(const std::string& key, std::unique_ptr<IStoreSeries> series);
    IStoreSeries* FindSeries(const std::string& key);
    // Finds the series of key, or enters the one that make builds, in one step
    // under the data lock.
    IStoreSeries* FindOrAddSeries(const std::string& key, const std::function<std::unique_ptr<IStoreSeries>()>& make);
    // The series, in key order; they live as long as the store (or a full reset).
    std::vector<IStoreSeries*> SeriesInKeyOrder();
    static void SetSeriesFactory(StoreSeriesFactory factory);

    // Copies for readers outside the store's threads.
    DC_ContractQuote QuoteCopy();
    std::vector<DC_TraceData> RowsCopy();
    // For tests: the rows the store has room for.
    std::size_t RowCapacity();
    CRITICAL_SECTION& DataLock() { return m_dataLock; }

    // 1: quotes go to every listener; 0: only to early listeners (while a
    // tick history or a replay batch is applied).
    std::atomic<unsigned char> Ready{1};
    std::atomic<bool> Subscribed{false};
    std::atomic<bool> TickHistoryRequested{false};
    std::atomic<bool> HasLiveQuote{false};
    std::atomic<bool> TicksLoaded{false};

private:
    template <class Read>
    bool ApplyLineLocked(const Read& read);
    bool CompleteQuote(DC_Quote* quote, bool resetDay, bool fromHistory);
    void ClearDay();
    void ClearDaySums();
    // The side a live trade was given: kept with its row, so that trades that
    // came live after a day's recorded ticks keep their side when those
    // ticks replace the rows before them.
    enum class RowSide : std::uint8_t { None = 0, Outer = 1, Inner = 2 };
    // A day's row with the side its trade was given live (None for a
    // recorded day's rows), kept in the row's own tail padding: the side
    // costs no memory and no allocation of its own.
    struct StoreRow : DC_TraceData {
        RowSide Side = RowSide::None;
    };
    static_assert(sizeof(StoreRow) == sizeof(DC_TraceData), "the side must fit the row's tail padding");
    RowSide ClassifyLive(const DC_Quote& q, double mid);
    void AppendRow(const DC_Quote& q, RowSide side);
    void NoteNextRow();
    void FeedSeries(const DC_Quote& q);
    void ContinueSeriesAfterGap(const DC_Quote& q, int lineTickVolume);
    int TickVolumeAfterGap(const DC_Quote& q, int lineTickVolume);
    // The sums into the stored quote, or none while they lack trades.
    void PublishSides();
    DC_Quote QuoteOfRow(const DC_TraceData& row) const;
    // The current quote carries no new trade: fed after rows, it sets where
    // the next quote counts its volume and turnover from.
    void FeedCurrentQuote(IStoreSeries& series);
    void DeliverQuote();
    void DeliverQuoteLocked();
    void ApplyTickHistory(const std::vector<DC_Quote>& quotes);
    // The live rows newer than the recorded day, each with the side it was
    // given live, added to the sides of the recorded day.
    void AppendLaterRows(const std::vector<StoreRow>& later, int& inner, int& outer);
    void ClassifyHistory(const std::vector<DC_Quote>& quotes, int& inner, int& outer);
    void ReplayHistory(const std::vector<DC_Quote>& quotes);
    void HandTickBars();

    // What every quote line touches comes first, together with the flags
    // above, so that a line reaches few cache lines of its store.
    CRITICAL_SECTION m_dataLock;
    double m_turnover = 0;
    std::int64_t m_countedVolume = 0;
    int m_lastTradingDay = 0;
    int m_innerVolume = 0;
    int m_outerVolume = 0;
    double m_referencePrice = 0;
    double m_previousMid = 0;
    std::int64_t m_lastVolume = 0;
    // The next live quote follows a gap (ForgetLastVolume).
    bool m_afterGap = false;
    // How much of the day the inner and outer volume cover: the live trades
    // since the store's first quote of the day (Partial), every lot of the
    // day (Whole, since the day's ticks were loaded), or every lot but those
    // a gap hid since (Short, shown as none until the ticks load again).
    enum class Sides : std::uint8_t { Partial, Whole, Short };
    Sides m_sides = Sides::Partial;
    // The day's rows, megabytes by the close, on pages of their own: given
    // back to the system when the store lets them go, whichever thread
    // filled them.
    std::vector<StoreRow, MappedAllocator<StoreRow>> m_rows;
    // Where the next row goes while the rows have room for it, else null:
    // set under the data lock, read without it to have that memory fetched
    // before a line is applied (a stale value costs only a wasted fetch).
    std::atomic<const StoreRow*> m_nextRow{nullptr};
    DC_ContractQuote m_record{};
    std::map<std::string, std::unique_ptr<IStoreSeries>> m_series;
    CRITICAL_SECTION m_listenerLock;
    std::set<IDataCenterNotify*> m_quoteListeners;
    // From here on: what quote lines do not touch.
    std::string m_key;
    bool m_useSnapshot = false;
    DC_ContractQuote m_snapshot{};
    DWORD m_releaseTick = 0;
    // The server subscription was released (no quotes since) / taken up again.
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_resumed{false};
    std::atomic<DWORD> m_subscribedTick{0};
    std::set<IDataCenterNotify*> m_traceListeners;
    CRLTRoter* m_router;
    IStoreHost* m_host;
};
