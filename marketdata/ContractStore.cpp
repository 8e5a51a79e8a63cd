#include "marketdata/ContractStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "marketdata/QuoteLine.h"
#include "marketdata/RLTRoter.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"

namespace {

constexpr std::int64_t kMinUpdateTime = DC_MIN_QUOTE_TIME;
constexpr int kFirstTickCap = 45;
constexpr double kMidStep = 1e-5;
constexpr double kPriceStep = 1e-6;

struct SeriesFactoryHolder {
    std::mutex lock;
    StoreSeriesFactory factory;
};

SeriesFactoryHolder& Factory()
{
    static SeriesFactoryHolder holder;
    return holder;
}

bool HasBothSides(const DC_Quote& q)
{
    return q.BidPrice[0] > 1e-5 && q.AskPrice[0] > 1e-6;
}

// The middle of the best prices, in float as the quote holds them, so that an
// unchanged book gives exactly the same middle every time.
double MidOr(const DC_Quote& q, double fallback)
{
    if (!HasBothSides(q))
        return fallback;
    float mid = (q.BidPrice[0] + q.AskPrice[0]) * 0.5f;
    return mid;
}

}  // namespace

CContractStore::CContractStore(const DC_Contract& contract, std::string key, CRLTRoter* router, IStoreHost* host)
    : m_key(std::move(key)), m_router(router), m_host(host)
{
    InitializeCriticalSection(&m_dataLock);
    InitializeCriticalSection(&m_listenerLock);
    m_record.Contract = contract;
    m_releaseTick = GetTickCount() + kListenerHoldMs;
}

CContractStore::~CContractStore()
{
    m_series.clear();
    DeleteCriticalSection(&m_dataLock);
    DeleteCriticalSection(&m_listenerLock);
}

void CContractStore::SetSeriesFactory(StoreSeriesFactory factory)
{
    std::lock_guard<std::mutex> guard(Factory().lock);
    Factory().factory = std::move(factory);
}

int CContractStore::Subscribe(DC_Quote* out)
{
    if (!Subscribed.exchange(true)) {
        m_subscribedTick.store(GetTickCount());
        // The trades since the release never reached the store: its next
        // quote must not count them all as one.
        if (m_released.exchange(false) && m_router && m_router->GetMode() == CRLTRoter::kModeLive) {
            ForgetLastVolume();
            m_resumed.store(true);
        }
        if (m_router)
            m_router->Subscribe(&m_record.Contract);
    }
    CScopeLock lock(m_dataLock);
    const DC_Quote& quote = m_useSnapshot ? m_snapshot.Quote : m_record.Quote;
    if (out)
        *out = quote;
    return quote.UpdateTime > 0 ? 0 : 1;
}

void CContractStore::AddListener(IDataCenterNotify* listener)
{
    if (!listener)
        return;
    CScopeLock lock(m_listenerLock);
    m_quoteListeners.insert(listener);
    m_releaseTick = GetTickCount() + kListenerHoldMs;
}

void CContractStore::RemoveListener(IDataCenterNotify* listener)
{
    if (!listener)
        return;
    // The series map belongs to the data lock, which comes before the
    // listener lock.
    CScopeLock data(m_dataLock);
    CScopeLock lock(m_listenerLock);
    bool hadListeners = !m_quoteListeners.empty();
    m_quoteListeners.erase(listener);
    for (auto& [key, series] : m_series)
        series->RemoveListener(listener);
    m_traceListeners.erase(listener);
    if (hadListeners && m_quoteListeners.empty())
        m_releaseTick = GetTickCount();
}

bool CContractStore::HasQuoteListeners()
{
    CScopeLock lock(m_listenerLock);
    return !m_quoteListeners.empty();
}

// Under the listener lock, as RemoveListener takes the series' listeners out:
// a listener that left meanwhile is not put back into a series that would
// tell it of its bars after its unsubscribe returned.
void CContractStore::AddQuoteListenersTo(IStoreSeries& series)
{
    CScopeLock lock(m_listenerLock);
    for (IDataCenterNotify* listener : m_quoteListeners)
        series.AddListener(listener);
}

bool CContractStore::IsReleaseDue(DWORD now, DWORD graceMs)
{
    CScopeLock lock(m_listenerLock);
    if (!m_quoteListeners.empty() || !Subscribed.load())
        return false;
    // Signed difference: correct across the wrap of the tick count.
    return static_cast<std::int32_t>(now - (m_releaseTick + graceMs)) > 0;
}

void CContractStore::ClearSubscription()
{
    m_released.store(true);
    HasLiveQuote.store(false);
    Subscribed.store(false);
    TickHistoryRequested.store(false);
}

// The data lock is held from the reading of the fields through the
// listeners' calls, so that each quote takes it once and every listener is
// told of exactly the quote the line made.
void CContractStore::ApplyLine(char* const* fields)
{
    if (!HasLiveQuote.load(std::memory_order_relaxed))
        HasLiveQuote.store(true);
    CScopeLock lock(m_dataLock);
    if (ApplyLineLocked([fields](DC_Quote& q) { ReadQuoteFields(fields, q); }))
        DeliverQuoteLocked();
}

void CContractStore::ApplyLine(const QuoteLineText& line)
{
    if (!HasLiveQuote.load(std::memory_order_relaxed))
        HasLiveQuote.store(true);
    CScopeLock lock(m_dataLock);
    if (ApplyLineLocked([&line](DC_Quote& q) { ReadQuoteLine(line, q); }))
        DeliverQuoteLocked();
}

// The fields are read straight over the stored quote, which is what a line
// is read over, so that the quote is not copied out and back for every line.
// A quote that is not stored leaves the record as it was: a kept copy puts it
// back (a new trading day leaves it zeroed, as the day's clearing does).
template <class Read>
bool CContractStore::ApplyLineLocked(const Read& read)
{
    DC_Quote& q = m_record.Quote;
    const DC_Quote kept = q;
    q.AveragePrice = 0;
    read(q);
    bool newDay = q.TradingDay != m_lastTradingDay;
    if (CompleteQuote(&q, false, false))
        return true;
    q = newDay ? DC_Quote{} : kept;
    return false;
}

void CContractStore::ClearDay()
{
    ClearDaySums();
    m_record.Quote = DC_Quote{};
}

void CContractStore::ClearDaySums()
{
    m_rows.clear();
    NoteNextRow();
    m_lastVolume = 0;
    m_lastTradingDay = 0;
    m_referencePrice = 0;
    m_previousMid = 0;
    m_innerVolume = 0;
    m_outerVolume = 0;
    m_turnover = 0;
    m_countedVolume = 0;
    m_sides = Sides::Partial;
}

void CContractStore::ApplyQuote(DC_Quote* q, bool resetDay, bool fromHistory)
{
    if (!fromHistory)
        HasLiveQuote.store(true);
    bool stored;
    {
        CScopeLock lock(m_dataLock);
        stored = CompleteQuote(q, resetDay, fromHistory);
    }
    if (stored && !fromHistory)
        DeliverQuote();
}

// The steps of completing a quote, in the order the sums depend on each
// other, under the data lock so that a reset from another thread never sees
// half-updated sums. False when the quote was not stored.
bool CContractStore::CompleteQuote(DC_Quote* q, bool resetDay, bool fromHistory)
{
    const bool inPlace = q == &m_record.Quote;
    const int lineTickVolume = q->TickVolume;
    if (q->TradingDay != m_lastTradingDay || resetDay) {
        // A quote read in place is the stored quote: its caller zeroes it if
        // it is not stored.
        if (inPlace)
            ClearDaySums();
        else
            ClearDay();
    }
    if (q->UpdateTime < kMinUpdateTime)
        return false;
    if (m_referencePrice == 0) {
        m_innerVolume = 0;
        m_outerVolume = 0;
        m_referencePrice = q->LastPrice;
        m_previousMid = MidOr(*q, q->LastPrice);
    }
    const bool afterGap = m_afterGap && !fromHistory;
    if (m_lastVolume > 0) {
        if (q->Volume < m_lastVolume) {
            if (q->TradingDay == m_lastTradingDay)
                return false;  // the cumulative volume went back: a stale quote
            m_lastVolume = 0;
        }
        q->TickVolume = afterGap ? TickVolumeAfterGap(*q, lineTickVolume)
                                 : static_cast<int>(q->Volume - m_lastVolume);
    } else if (q->TickVolume == 0) {
        q->TickVolume = std::min(q->Volume, kFirstTickCap);
    }
    if (q->TickVolume > 0) {
        q->CurrentVolume = q->TickVolume;
    } else if (q->CurrentVolume == 0 && !m_rows.empty() && m_rows.back().TradingDay == q->TradingDay) {
        // No trade since the last one held (the quote of the day's last tick,
        // a snapshot sent again): the current volume is still that trade's.
        q->CurrentVolume = m_rows.back().TickVolume;
    }
    if (q->PreSettlement > 0 && q->LastPrice > 0) {
        q->Change = q->LastPrice - q->PreSettlement;
        q->ChangeRatio = q->Change / q->PreSettlement;
    }
    const RowSide side = fromHistory ? RowSide::None : ClassifyLive(*q, MidOr(*q, m_previousMid));
    if (q->TickVolume > 0)
        AppendRow(*q, side);
    if (q->AveragePrice < 1e-4 && m_countedVolume > 0)
        q->AveragePrice = static_cast<float>(m_turnover / static_cast<double>(m_countedVolume));
    if (!inPlace)
        m_record.Quote = *q;
    PublishSides();
    m_referencePrice = q->LastPrice;
    m_previousMid = MidOr(*q, q->LastPrice);
    // A quote after a gap that brings no trade the day does not hold leaves
    // the series where they are: they hold its volume already.
    const bool resumes = afterGap && (m_lastVolume == 0 || q->TickVolume > 0);
    m_lastVolume = q->Volume;
    m_lastTradingDay = q->TradingDay;
    if (afterGap) {
        m_afterGap = false;
        if (resumes)
            ContinueSeriesAfterGap(*q, lineTickVolume);
    }
    // A day's ticks replayed from history build the rows and sums only: the
    // bar series took these trades live or take them from the history
    // loaded for them, and fed twice (a tick list refreshed after an
    // outage) a bar would count the same volume again.
    if (!fromHistory && (m_record.Quote.Volume > 0 || m_record.Quote.LastPrice > 1.0))
        FeedSeries(*q);
    return true;
}

// The first quote after a gap (a new link, a subscription taken up again)
// is the server's snapshot of the contract: when the day holds its
// cumulative volume already (the market closed meanwhile, or the gap was
// too short to miss a trade) it brings no trade. Otherwise it carries the
// trades the gap hid and its own: only its own lots, as its line gives them,
// become its row; the rest come with the reload that follows every gap,
// and until then the day's sides lack them.
int CContractStore::TickVolumeAfterGap(const DC_Quote& q, int lineTickVolume)
{
    const std::int64_t traded = q.Volume - m_lastVolume;
    if (traded <= 0)
        return 0;
    const std::int64_t own = lineTickVolume > 0 ? lineTickVolume : kFirstTickCap;
    const int tickVolume = static_cast<int>(std::min(traded, own));
    if (tickVolume < traded && m_sides == Sides::Whole)
        m_sides = Sides::Short;
    return tickVolume;
}

// Sides that lack trades a gap hid are no split of the day: they are shown
// as none until the day's ticks loaded again make them whole.
void CContractStore::PublishSides()
{
    const bool shown = m_sides != Sides::Short;
    m_record.Quote.InnerVolume = shown ? m_innerVolume : 0;
    m_record.Quote.OuterVolume = shown ? m_outerVolume : 0;
}

// The first quote after a gap carries in its cumulative volume every trade
// the gap hid, in minutes of their own: its bar takes only the trades its
// line gives as its own, and the minutes of the gap stay as they were until
// the reload that follows every gap brings them.
void CContractStore::ContinueSeriesAfterGap(const DC_Quote& q, int lineTickVolume)
{
    if (m_series.empty())
        return;
    DC_Quote before = q;
    const int own = std::clamp(lineTickVolume, 0, q.Volume);
    before.Volume = q.Volume - own;
    const DC_Breed* breed = m_record.Contract.Breed;
    if (breed && breed->Unit > 0)
        before.Turnover = static_cast<float>(q.Turnover - static_cast<double>(own) * q.LastPrice * breed->Unit);
    for (auto& [key, series] : m_series)
        series->ResumeAfterGap(before);
}

// Who started the trade: a rising middle means buyers lifted the offer, a
// falling one that sellers hit the bid; with the middle unchanged the side of
// the last price tells.
CContractStore::RowSide CContractStore::ClassifyLive(const DC_Quote& q, double mid)
{
    // Worked out without branches: which way a quote goes is as good as
    // random, and a guessed branch would miss half the time.
    const int volume = q.TickVolume;
    const int rising = mid - m_previousMid > kMidStep;
    const int falling = m_previousMid - mid > kMidStep;
    const int aboveMid = q.LastPrice - mid > kPriceStep;
    const int belowMid = mid - q.LastPrice > kPriceStep;
    // The first of the four that holds decides.
    const int outer = rising | ((1 - falling) & aboveMid);
    const int inner = (1 - rising) & (falling | ((1 - aboveMid) & belowMid));
    m_outerVolume += volume * outer;
    m_innerVolume += volume * inner;
    return static_cast<RowSide>(outer * static_cast<int>(RowSide::Outer) + inner * static_cast<int>(RowSide::Inner));
}

void CContractStore::AppendRow(const DC_Quote& q, RowSide side)
{
    // Every row of the trading day stays; the rows grow in large steps
    // rather than by many doublings.
    if (m_rows.size() == m_rows.capacity())
        m_rows.reserve(std::max(kDayRows, m_rows.capacity() * 2));
    // Filled where it lies: a row put together on the stack and copied in
    // is read back in wider pieces than it was written in, which stalls.
    StoreRow& row = m_rows.emplace_back();
    row.Time = static_cast<int>(q.UpdateTime);
    row.TickVolume = q.TickVolume;
    row.LastPrice = q.LastPrice;
    row.BidPrice = q.BidPrice[0];
    row.BidVolume = q.BidVolume[0];
    row.AskPrice = q.AskPrice[0];
    row.AskVolume = q.AskVolume[0];
    row.OpenInterest = q.OpenInterest;
    row.Volume = q.Volume;
    row.TradingDay = q.TradingDay;
    row.Side = side;
    NoteNextRow();
    int delta = q.Volume - static_cast<std::int32_t>(m_countedVolume);
    m_countedVolume += delta;
    m_turnover += static_cast<double>(delta) * q.LastPrice;
}

void CContractStore::PrefetchQuoteParts() const
{
    const char* first = reinterpret_cast<const char*>(this);
    const char* last = reinterpret_cast<const char*>(&m_quoteListeners + 1);
    for (const char* p = first; p < last; p += 64)
        __builtin_prefetch(p);
    __builtin_prefetch(last - 1);
}

// The next row lands on memory no quote has touched yet; asking for it well
// before the line is applied hides the wait for it.
void CContractStore::PrefetchNextRow() const
{
    if (const DC_TraceData* next = m_nextRow.load(std::memory_order_relaxed)) {
        const char* slot = reinterpret_cast<const char*>(next);
        __builtin_prefetch(slot, 1);
        __builtin_prefetch(slot + sizeof(StoreRow) - 1, 1);
    }
}

// Under the data lock, after the rows changed.
void CContractStore::NoteNextRow()
{
    m_nextRow.store(m_rows.size() < m_rows.capacity() ? m_rows.data() + m_rows.size() : nullptr,
                    std::memory_order_relaxed);
}

void CContractStore::FeedSeries(const DC_Quote& q)
{
    // The session test costs a little; a store without series skips it.
    if (m_series.empty() || !m_record.Contract.Breed)
        return;
    std::int64_t t = q.UpdateTime;
    if (!IsInSession(*m_record.Contract.Breed, &t, true))
        return;
    for (auto& [key, series] : m_series)
        series->OnQuote(q, t);
}

DC_Quote CContractStore::QuoteOfRow(const DC_TraceData& row) const
{
    DC_Quote q{};
    q.TradingDay = row.TradingDay;
    q.UpdateTime = row.Time;
    q.LastPrice = static_cast<float>(row.LastPrice);
    q.Open = m_record.Quote.TradingDay == row.TradingDay ? m_record.Quote.Open : q.LastPrice;
    q.Volume = static_cast<int>(row.Volume);
    q.TickVolume = row.TickVolume;
    q.OpenInterest = static_cast<int>(row.OpenInterest);
    return q;
}

void CContractStore::FeedCurrentQuote(IStoreSeries& series)
{
    std::int64_t t = m_record.Quote.UpdateTime;
    if (IsInSession(*m_record.Contract.Breed, &t, true))
        series.OnQuote(m_record.Quote, t);
}

void CContractStore::FeedRowsLocked(IStoreSeries& series, std::int64_t from)
{
    const DC_Breed* breed = m_record.Contract.Breed;
    if (!breed || from <= 0)
        return;
    series.CountFrom(from);
    bool fed = false;
    for (const DC_TraceData& row : m_rows) {
        std::int64_t t = row.Time;
        if (!IsInSession(*breed, &t, true) || t - ((t % 60) + 60) % 60 < from)
            continue;
        series.OnQuote(QuoteOfRow(row), t);
        fed = true;
    }
    if (fed)
        FeedCurrentQuote(series);
}

void CContractStore::FeedRowsAfterLocked(IStoreSeries& series, const DC_Quote& covered)
{
    const DC_Breed* breed = m_record.Contract.Breed;
    if (!breed || covered.UpdateTime < kMinUpdateTime)
        return;
    series.ContinueFrom(covered);
    for (const DC_TraceData& row : m_rows) {
        if (row.TradingDay < covered.TradingDay || (row.TradingDay == covered.TradingDay && row.Volume <= covered.Volume))
            continue;
        std::int64_t t = row.Time;
        if (!IsInSession(*breed, &t, true))
            continue;
        // Rows keep no turnover: the trades fed again add none, and the
        // current quote below sets the turnover the next quote counts from.
        DC_Quote q = QuoteOfRow(row);
        q.Turnover = covered.Turnover;
        series.OnQuote(q, t);
    }
    FeedCurrentQuote(series);
}

void CContractStore::KeepRowsForReloadLocked(IStoreSeries& series)
{
    const DC_Breed* breed = m_record.Contract.Breed;
    if (!breed)
        return;
    for (const DC_TraceData& row : m_rows) {
        std::int64_t t = row.Time;
        if (IsInSession(*breed, &t, true))
            series.KeepForReload(QuoteOfRow(row), t);
    }
}

void CContractStore::DeliverQuote()
{
    // A listener may read the store's data from its callback (a chart
    // refreshes its bars): the data lock is taken first here too, in the
    // order every other path takes the two, or a listener removed meanwhile
    // would wait for the listener lock while holding the data lock.
    CScopeLock data(m_dataLock);
    DeliverQuoteLocked();
}

// Under the data lock.
void CContractStore::DeliverQuoteLocked()
{
    CScopeLock lock(m_listenerLock);
    bool ready = Ready.load() != 0;
    for (IDataCenterNotify* listener : m_quoteListeners) {
        if (ready || listener->WantsEarlyQuotes())
            listener->OnQuote(0, &m_record);
    }
}

int CContractStore::GetTraces(IDataCenterNotify* listener, std::vector<DC_TraceData>* out)
{
    CScopeLock lock(m_dataLock);
    // The listener hears of every load of the day's ticks from now on: the
    // first, and a reload of the trades a gap in the quotes hid.
    if (listener) {
        CScopeLock listeners(m_listenerLock);
        m_traceListeners.insert(listener);
    }
    if (TicksLoaded.load()) {
        if (out) {
            std::size_t count = std::min(m_rows.size(), kMaxTraceCopy);
            out->assign(m_rows.end() - static_cast<std::ptrdiff_t>(count), m_rows.end());
        }
        return 0;
    }
    if (!TickHistoryRequested.exchange(true) && m_host)
        m_host->RequestTickHistory(m_record.Contract);
    return 1;
}

void CContractStore::DeliverTickHistory(bool error, const std::vector<DC_Quote>& quotes)
{
    Ready.store(0);
    if (!error) {
        ApplyTickHistory(quotes);
    } else {
        CScopeLock lock(m_dataLock);
        for (auto& [key, series] : m_series) {
            if (series->IsTickBased())
                series->OnTickHistoryFailed();
        }
    }
    Ready.store(1);
    {
        CScopeLock lock(m_dataLock);
        TicksLoaded.store(true);
    }
    NotifyTraces();
}

void CContractStore::NotifyTraces()
{
    CScopeLock lock(m_listenerLock);
    for (IDataCenterNotify* listener : m_traceListeners)
        listener->OnTraces(&m_record);
}

void CContractStore::ApplyTickHistory(const std::vector<DC_Quote>& quotes)
{
    CScopeLock lock(m_dataLock);
    m_snapshot = m_record;
    // A recorded day older than the trading day the store holds (asked for
    // just before the day turned) is not the store's day: its rows and sides
    // stay those of the quotes it holds.
    const DC_Quote& held = m_snapshot.Quote;
    if (quotes.empty() || (held.UpdateTime >= kMinUpdateTime && held.TradingDay > quotes.back().TradingDay)) {
        for (auto& [key, series] : m_series) {
            if (series->IsTickBased()) {
                series->MarkComplete();
                series->NotifyListeners(0);
            }
        }
        return;
    }
    int inner = 0;
    int outer = 0;
    ClassifyHistory(quotes, inner, outer);
    // The trades that came live after the history was answered: the history
    // ends before them, and the day's rows it rebuilds would lose them.
    std::vector<StoreRow> later;
    for (const StoreRow& row : m_rows) {
        if (row.TradingDay == quotes.back().TradingDay && row.Volume > quotes.back().Volume)
            later.push_back(row);
    }
    Ready.store(0);
    m_useSnapshot = true;
    ReplayHistory(quotes);
    float average = m_record.Quote.AveragePrice;
    m_useSnapshot = false;
    Ready.store(1);
    AppendLaterRows(later, inner, outer);
    // The newer of the two stays the quote: the one held when the recorded
    // day ends before it (its later trades were kept above), else the
    // recorded day's newest, where the replay left the store. An older quote
    // put back over a newer day (held from before a lost link) would show
    // fewer lots than the day's sides hold, and the live quotes still on
    // their way behind the recorded day would count its trades again.
    const DC_Quote& recorded = m_record.Quote;
    const bool heldIsNewer =
        held.UpdateTime >= kMinUpdateTime && held.TradingDay == recorded.TradingDay &&
        (held.Volume > recorded.Volume || (held.Volume == recorded.Volume && held.UpdateTime >= recorded.UpdateTime));
    if (heldIsNewer) {
        // The contract is the store's for its life and is read without the
        // lock (the router's subscription): only the quote goes back.
        m_record.Quote = held;
        m_record.Quote.AveragePrice = average;
        // The next live quote is judged against the newest quote held, as
        // every live quote is against the one before it.
        if (held.LastPrice > 0) {
            m_referencePrice = held.LastPrice;
            m_previousMid = MidOr(held, held.LastPrice);
        }
    }
    m_innerVolume = inner;
    m_outerVolume = outer;
    m_sides = Sides::Whole;
    PublishSides();
    HandTickBars();
}

// After the history's rows, the live ones newer than its last trade, the
// first of them with the volume traded since; the next live quote counts
// from the newest quote held. Each keeps the side it was given live: every
// lot of the day is on one side once, the recorded day's by the recorded
// rule, the later ones by the live rule.
void CContractStore::AppendLaterRows(const std::vector<StoreRow>& later, int& inner, int& outer)
{
    for (StoreRow row : later) {
        if (row.TradingDay != m_lastTradingDay || row.Volume <= m_lastVolume)
            continue;
        row.TickVolume = static_cast<int>(row.Volume - m_lastVolume);
        if (m_rows.size() == m_rows.capacity())
            m_rows.reserve(std::max(kDayRows, m_rows.capacity() * 2));
        m_rows.push_back(row);
        if (row.Side == RowSide::Outer)
            outer += row.TickVolume;
        else if (row.Side == RowSide::Inner)
            inner += row.TickVolume;
        const std::int64_t delta = row.Volume - m_countedVolume;
        m_countedVolume += delta;
        m_turnover += static_cast<double>(delta) * row.LastPrice;
        m_lastVolume = row.Volume;
    }
    NoteNextRow();
    const DC_Quote& held = m_snapshot.Quote;
    if (held.TradingDay == m_lastTradingDay && held.Volume > m_lastVolume)
        m_lastVolume = held.Volume;
}

// A recorded day has no book history to compare middles with: each trade is
// classified by whether it printed at the offer or at the bid.
void CContractStore::ClassifyHistory(const std::vector<DC_Quote>& quotes, int& inner, int& outer)
{
    std::int64_t previous = 0;
    for (const DC_Quote& q : quotes) {
        if (q.BidPrice[0] < 1.0 && q.AskPrice[0] < 1.0)
            continue;
        if (q.Volume <= previous)
            continue;
        int delta = static_cast<int>(q.Volume - previous);
        previous = q.Volume;
        if (q.LastPrice > q.AskPrice[0] - 1e-4)
            outer += delta;
        else if (q.LastPrice < q.BidPrice[0] + 1e-4)
            inner += delta;
    }
}

void CContractStore::ReplayHistory(const std::vector<DC_Quote>& quotes)
{
    int lastApplied = 0;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        if (i > 0 && quotes[i].Volume <= lastApplied)
            continue;
        DC_Quote q = quotes[i];
        lastApplied = q.Volume;
        ApplyQuote(&q, i == 0, true);
    }
}

void CContractStore::HandTickBars()
{
    std::vector<IStoreSeries*> tickSeries;
    for (auto& [key, series] : m_series) {
        if (series->IsTickBased())
            tickSeries.push_back(series.get());
    }
    if (tickSeries.empty()) {
        StoreSeriesFactory factory;
        {
            std::lock_guard<std::mutex> guard(Factory().lock);
            factory = Factory().factory;
        }
        if (!factory)
            return;
        std::unique_ptr<IStoreSeries> created = factory(*this, 1, 1, 1);
        if (!created)
            return;
        tickSeries.push_back(created.get());
        m_series["1_1_0"] = std::move(created);
    }
    std::size_t first = m_rows.size() > kMaxTickBars ? m_rows.size() - kMaxTickBars : 0;
    std::vector<DC_KData> bars;
    bars.reserve(m_rows.size() - first);
    for (std::size_t i = first; i < m_rows.size(); ++i) {
        const DC_TraceData& row = m_rows[i];
        DC_KData bar;
        bar.Time = row.Time;
        bar.Open = bar.High = bar.Low = bar.Close = static_cast<float>(row.LastPrice);
        bar.Volume = row.TickVolume;
        bar.Turnover = 0;
        bar.OpenInterest = static_cast<int>(row.OpenInterest);
        bar.TradingDay = row.TradingDay;
        bars.push_back(bar);
    }
    for (IStoreSeries* series : tickSeries) {
        series->MergeTickHistory(bars);
        series->MarkComplete();
        // A chart of the ticks that is open already (the day's ticks asked
        // for again after a reconnection) reads them whole.
        AddQuoteListenersTo(*series);
        series->NotifyListeners(0);
    }
}

void CContractStore::Reset(std::int64_t time)
{
    // A reset is followed by a load of everything anyway.
    m_released.store(false);
    m_resumed.store(false);
    {
        CScopeLock lock(m_dataLock);
        m_afterGap = false;
    }
    if (time <= 0) {
        CScopeLock lock(m_dataLock);
        m_series.clear();
        ClearDay();
        // A day's rows keep their room from one day to the next; emptied for
        // good, the store gives it back.
        decltype(m_rows)().swap(m_rows);
        NoteNextRow();
        {
            CScopeLock listeners(m_listenerLock);
            m_traceListeners.clear();
        }
        TicksLoaded.store(false);
        HasLiveQuote.store(false);
        Subscribed.store(false);
        TickHistoryRequested.store(false);
        return;
    }
    int day = m_record.Contract.Breed ? TradingDayOf(*m_record.Contract.Breed, time) : 0;
    CScopeLock lock(m_dataLock);
    m_rows.clear();
    NoteNextRow();
    m_lastTradingDay = 0;
    m_referencePrice = 0;
    m_previousMid = 0;
    m_lastVolume = 0;
    m_innerVolume = 0;
    m_outerVolume = 0;
    m_sides = Sides::Partial;
    m_record.Quote = DC_Quote{};
    for (auto& [key, series] : m_series)
        series->TrimFromDay(day);
}

void CContractStore::PrimeLastQuote(const DC_Quote& previous)
{
    CScopeLock lock(m_dataLock);
    if (m_lastTradingDay == previous.TradingDay && m_lastVolume > 0)
        return;  // the store counts from quotes of its own
    ClearDay();
    m_lastVolume = previous.Volume;
    m_lastTradingDay = previous.TradingDay;
    m_referencePrice = previous.LastPrice;
    m_previousMid = MidOr(previous, previous.LastPrice);
    m_countedVolume = previous.Volume;
    m_turnover = static_cast<double>(previous.AveragePrice) * static_cast<double>(previous.Volume);
}

void CContractStore::ForgetLastVolume()
{
    CScopeLock lock(m_dataLock);
    m_afterGap = true;
}

void CContractStore::AddSeries(const std::string& key, std::unique_ptr<IStoreSeries> series)
{
    CScopeLock lock(m_dataLock);
    m_series[key] = std::move(series);
}

IStoreSeries* CContractStore::FindOrAddSeries(const std::string& key,
                                              const std::function<std::unique_ptr<IStoreSeries>()>& make)
{
    CScopeLock lock(m_dataLock);
    auto it = m_series.find(key);
    if (it != m_series.end())
        return it->second.get();
    std::unique_ptr<IStoreSeries> series = make();
    IStoreSeries* raw = series.get();
    if (series)
        m_series[key] = std::move(series);
    return raw;
}

std::vector<IStoreSeries*> CContractStore::SeriesInKeyOrder()
{
    CScopeLock lock(m_dataLock);
    std::vector<IStoreSeries*> out;
    out.reserve(m_series.size());
    for (auto& entry : m_series)
        out.push_back(entry.second.get());
    return out;
}

IStoreSeries* CContractStore::FindSeries(const std::string& key)
{
    CScopeLock lock(m_dataLock);
    auto it = m_series.find(key);
    return it == m_series.end() ? nullptr : it->second.get();
}

DC_ContractQuote CContractStore::QuoteCopy()
{
    CScopeLock lock(m_dataLock);
    return m_record;
}

std::vector<DC_TraceData> CContractStore::RowsCopy()
{
    CScopeLock lock(m_dataLock);
    return {m_rows.begin(), m_rows.end()};
}

std::size_t CContractStore::RowCapacity()
{
    CScopeLock lock(m_dataLock);
    return m_rows.capacity();
}
