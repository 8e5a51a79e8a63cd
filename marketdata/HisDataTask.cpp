#include "marketdata/HisDataTask.h"

#include <algorithm>
#include <mutex>

#include "common/ContractKey.h"
#include "marketdata/BarSeries.h"
#include "marketdata/LocalTime.h"
#include "marketdata/MinuteBarBuilder.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"

namespace {

constexpr int kMonthsToStop = 11;

std::string KeyOf(const DC_Contract& contract)
{
    DC_Contract copy = contract;
    return GetContractKey(copy);
}

// The answer to the series of a bar request that failed.
DC_HistoryResult FailedResult(const CHisDataTask::Request& r)
{
    DC_HistoryResult result;
    result.Error = true;
    result.Key = KeyOf(r.Contract);
    result.BaseType = r.BaseType;
    result.BaseCount = r.BaseCount;
    result.KeyTag = 1;
    return result;
}

std::int64_t MinuteStart(std::int64_t t)
{
    return t - ((t % 60) + 60) % 60;
}

void CutToMinute(DC_KData& bar)
{
    bar.Time -= ((bar.Time % 60) + 60) % 60;
}

template <class T, class Pred>
void EraseIf(std::vector<T>& items, Pred pred)
{
    items.erase(std::remove_if(items.begin(), items.end(), pred), items.end());
}

// The day bar that the last quote of today stands for; it stands at the
// day's start, as every day bar does, whichever quote was the last.
bool DayBarOf(const DC_Quote& q, DC_KData* bar)
{
    if (q.Volume < 1 || q.Open <= 0.001f || q.High <= 0.001f || q.Low <= 0.001f || q.LastPrice <= 0.001f)
        return false;
    *bar = DC_KData();
    bar->Time = localtime64::DateAt(q.TradingDay, 0);
    bar->Open = q.Open;
    bar->High = q.High;
    bar->Low = q.Low;
    bar->Close = q.LastPrice;
    bar->Volume = q.Volume;
    bar->Turnover = static_cast<int>(q.Turnover);
    bar->OpenInterest = q.OpenInterest;
    bar->TradingDay = q.TradingDay;
    return true;
}

struct DeliveryHookHolder {
    std::mutex lock;
    CHisDataTask::DeliveryHook hook;
    CHisDataTask::TakeUpHook takeUp;
};

DeliveryHookHolder& Hook()
{
    static DeliveryHookHolder holder;
    return holder;
}

}  // namespace

void CHisDataTask::SetDeliveryHook(DeliveryHook hook)
{
    std::lock_guard<std::mutex> guard(Hook().lock);
    Hook().hook = std::move(hook);
}

void CHisDataTask::RunDeliveryHook(int kind, const DC_Contract& contract, const DC_Quote& newest)
{
    DeliveryHook hook;
    {
        std::lock_guard<std::mutex> guard(Hook().lock);
        hook = Hook().hook;
    }
    if (hook)
        hook(kind, KeyOf(contract), newest);
}

void CHisDataTask::SetTakeUpHook(TakeUpHook hook)
{
    std::lock_guard<std::mutex> guard(Hook().lock);
    Hook().takeUp = std::move(hook);
}

void CHisDataTask::RunTakeUpHook(const Request& request)
{
    TakeUpHook hook;
    {
        std::lock_guard<std::mutex> guard(Hook().lock);
        hook = Hook().takeUp;
    }
    if (hook)
        hook(request.Kind, KeyOf(request.Contract));
}

CHisDataTask* CHisDataTask::Instance()
{
    static CHisDataTask* task = new CHisDataTask;  // its thread may outlive static destruction
    return task;
}

CHisDataTask::~CHisDataTask()
{
    m_stop = true;
    m_wake->SetEvent();
    if (m_worker)
        m_worker->Join(kStopWaitMs);
}

void CHisDataTask::Attach(IHisTaskHost* host, CHisDataCenter* data)
{
    if (m_started)
        return;
    // What a centre that shut down still asked for (a late thread of it, after
    // the stop) is not this centre's to run.
    DropQueued();
    m_host = host;
    m_data = data;
}

void CHisDataTask::DropQueued()
{
    CScopeLock lock(m_lock);
    m_queue.clear();
}

bool CHisDataTask::Start()
{
    if (!m_host || !m_data)
        return false;
    switch (m_data->StartDownloader()) {
    case CHisDownloader::StartResult::KitFailed:
        m_host->ReportNetworkStartFailure();
        return false;
    case CHisDownloader::StartResult::AuthorizeFailed:
        return false;
    case CHisDownloader::StartResult::Started:
        break;
    }
    if (!m_started.exchange(true))
        m_worker = StartThread([this] { WorkerLoop(); });
    return true;
}

void CHisDataTask::Stop()
{
    m_stop = true;
    m_wake->SetEvent();
    // Stopped for good once no worker runs (or none ever started): a later
    // centre may attach and start it afresh. A worker that outlived the wait
    // keeps the stop flag set, so it ends at its next look at it.
    if (!m_worker || m_worker->Join(kStopWaitMs)) {
        m_worker.reset();
        m_started = false;
        m_stop = false;
    }
    // The requests still queued go with the centre that stops: the next
    // centre of the process would run them with contracts that point into
    // the model of this one, and answer stores and listeners that are gone.
    DropQueued();
    if (m_data)
        m_data->Stop();
}

void CHisDataTask::Queue(Request request)
{
    request.CreationTick = GetTickCount();
    {
        CScopeLock lock(m_lock);
        m_queue.push_back(request);
    }
    m_wake->SetEvent();
}

// A request asked for once more: a new id, so that answers to the old one are
// stale, and a fresh life from when the worker takes it up.
void CHisDataTask::QueueAgain(Request request)
{
    request.Id = request.Kind == kTicks ? m_nextTickId++ : m_nextBarId++;
    request.Started = false;
    Queue(request);
}

void CHisDataTask::QueueTicks(const DC_Contract& contract, bool refill)
{
    if (!contract.Breed || !m_data)
        return;
    m_data->EnsureDayQuotes(contract);
    Request r;
    r.Id = m_nextTickId++;
    r.Contract = contract;
    r.Kind = kTicks;
    r.BaseType = 1;
    r.BaseCount = 1;
    r.Count = 1000;
    r.Refill = refill;
    Queue(r);
}

void CHisDataTask::QueueBars(const DC_Contract& contract, int baseType, int baseCount, int count, int beforeDate,
                             bool noBars)
{
    if (!contract.Breed || !m_data)
        return;
    const bool minutes = baseType == 0 || baseType == 3;
    Request r;
    r.Id = m_nextBarId++;
    r.Contract = contract;
    r.Kind = minutes ? kMinuteBars : baseType == 1 ? kTicks : kDayBars;
    r.BaseType = baseType;
    r.BaseCount = baseCount;
    r.Count = minutes ? count * baseCount : count;
    r.Date = beforeDate;
    r.NoBars = noBars;
    Queue(r);
    m_data->EnsureDayQuotes(contract);
}

void CHisDataTask::QueueRefill(const DC_Contract& contract, int baseType, int baseCount, int count)
{
    if (!contract.Breed || !m_data || count <= 0)
        return;
    Request r;
    r.Id = m_nextBarId++;
    r.Contract = contract;
    r.Kind = baseType == 3 ? kMinuteBars : kDayBars;
    r.BaseType = baseType;
    r.BaseCount = baseCount;
    r.Count = baseType == 3 ? count * baseCount : count;
    r.NoBars = true;
    r.Refill = true;
    Queue(r);
}

int CHisDataTask::RequestBarsByDate(IDataCenterNotify* listener, const DC_Contract* contract, int date, int count,
                                    int type, int periodCount)
{
    if (!contract || !contract->Breed || !m_host)
        return -1;
    if (listener)
        m_host->AddListener(listener);
    Request r;
    r.ByDate = true;
    r.Type = type;
    r.PeriodCount = periodCount;
    r.Id = m_nextByDateId++;
    r.Contract = *contract;
    r.Kind = type == 5 ? kDayBars : kMinuteBars;
    r.BaseType = type == 5 ? 5 : 3;
    r.BaseCount = 1;
    r.Count = count * periodCount;
    r.Date = date > 0 ? date : 0;
    r.Listener = listener;
    Queue(r);
    return 1;
}

void CHisDataTask::SetReplayClock(std::int64_t clock)
{
    m_replayClock = clock;
    m_live = false;
}

void CHisDataTask::ClearReplayClock()
{
    m_live = true;
    m_replayClock = 0;
}

std::int64_t CHisDataTask::Now()
{
    if (!IsLive())
        return m_replayClock.load();
    return m_host ? m_host->ServerTime() : static_cast<std::int64_t>(GetLocalTime64());
}

void CHisDataTask::WorkerLoop()
{
    while (!m_stop) {
        m_wake->Wait(kIdleWaitMs);
        if (m_stop)
            return;
        RunQueue();
    }
}

void CHisDataTask::RunQueue()
{
    for (;;) {
        std::vector<Request> copy;
        {
            CScopeLock lock(m_lock);
            copy = m_queue;
        }
        bool loading = false;
        for (Request& r : copy) {
            if (m_stop)
                return;
            if (!r.Started)
                MarkStarted(r);
            RunTakeUpHook(r);
            const int answer = Execute(r);
            if (answer > 0) {
                loading = true;
                continue;
            }
            RemoveRequest(r.Id);
            if (answer < 0)
                Fail(r);
        }
        if (!loading || m_stop)
            return;
        Sleep(kPollMs);
    }
}

void CHisDataTask::MarkStarted(Request& r)
{
    r.Started = true;
    r.StartTick = GetTickCount();
    CScopeLock lock(m_lock);
    for (Request& queued : m_queue) {
        if (queued.Id == r.Id) {
            queued.Started = true;
            queued.StartTick = r.StartTick;
        }
    }
}

void CHisDataTask::RemoveRequest(int id)
{
    CScopeLock lock(m_lock);
    EraseIf(m_queue, [id](const Request& r) { return r.Id == id; });
}

// A failed or expired request still answers, so that nobody waits for it for
// ever: the store's tick list is marked loaded, the bar series get the error
// (and may ask again), a by-date listener gets an empty answer and leaves.
void CHisDataTask::Fail(const Request& r)
{
    DC_HistoryResult failed = FailedResult(r);
    failed.Refused = m_data && m_data->Downloader() && m_data->Downloader()->AccessRefused();
    // A reload, and today's tick list, mostly fail because the day's quotes
    // came late (a busy machine, a slow link, an answer lost): the series and
    // the tick list keep what they hold, their charts learn that the day is
    // missing, and the centre asks for the day anew on its next pass.
    if (r.Refill || (r.Kind == kTicks && !r.ByDate)) {
        if (r.Kind == kTicks)
            m_host->DeliverTickHistory(true, {}, KeyOf(r.Contract));
        else
            m_host->RefillHistory(failed);
        if (!m_stop && !m_host->IsStopping())
            m_host->RetryOnHousekeeping(r.Contract);
        return;
    }
    if (r.ByDate) {
        if (r.Listener) {
            if (!m_host->IsStopping())
                m_host->DeliverHistoryBars(r.Listener, &r.Contract, r.Date, nullptr, 0, true);
            m_host->RemoveListener(r.Listener);
        }
    } else {
        m_host->DeliverHistory(failed);
    }
}

int CHisDataTask::Execute(const Request& r)
{
    if (GetTickCount() - r.StartTick > kRequestLifetimeMs)
        return -1;
    if (!r.Contract.Breed || !m_data || !m_host || !m_data->Downloader())
        return -1;
    const int day = TradingDayOf(*r.Contract.Breed, Now());
    // Today by the market's clock: a local clock that is off by hours would
    // otherwise send today's requests to tick files that do not exist yet.
    const bool today = day == TradingDayOf(*r.Contract.Breed, m_host->ServerTime()) && !r.ByDate;
    if (r.Kind != kTicks)
        return ExecuteBars(r, day, today);
    if (today && IsLive()) {
        // A contract whose day has closed lists that day's ticks, as it did
        // while it traded: the quote server's day answer holds only the
        // day's last quote by then, its tick file the whole day.
        int closed = 0;
        if (!ClosedDay(r.Contract, &closed))
            return 1;
        if (closed > 0) {
            const int answer = ExecuteTicks(r, closed, false, true);
            if (answer >= 0)
                return answer;
        }
    }
    return ExecuteTicks(r, day, today);
}

bool CHisDataTask::ClosedDay(const DC_Contract& contract, int* day)
{
    *day = 0;
    const std::int64_t now = m_host->ServerTime();
    std::int64_t t = now;
    DC_Quote quote;
    if (!m_host->ReadSnapshot(contract, &quote) || quote.TradingDay <= 0) {
        // Outside every session the first quote tells which day closed last:
        // it is on its way.
        return IsInSession(*contract.Breed, &t, false);
    }
    const std::int64_t end = TradingDayEnd(*contract.Breed, quote.TradingDay);
    if (quote.Volume > 0 && end > 0 && now >= end)
        *day = quote.TradingDay;
    return true;
}

int CHisDataTask::LoadFiltered(const Request& r, int date, int day, std::vector<DC_KData>* bars)
{
    // A renewal of the credentials waits for the web service: not under the
    // lock that the quote session's thread needs for today's quotes.
    m_data->Downloader()->Authorize();
    int answer;
    {
        CScopeLock lock(m_data->Lock());
        answer = m_data->Downloader()->LoadBars(
            r.Kind == kDayBars ? CHisDownloader::kDayBars : CHisDownloader::kMinuteBars, &r.Contract, date, bars);
    }
    if (answer != 0)
        return answer;
    if (r.ByDate) {
        EraseIf(*bars, [day](const DC_KData& b) { return b.TradingDay > day; });
    } else if (r.NoBars && !IsLive() && r.Kind == kDayBars) {
        // The replay day's bar would tell the rest of that day: its quotes build it.
        EraseIf(*bars, [day](const DC_KData& b) { return b.TradingDay >= day; });
    }
    // Minute bars of the replay day stay: the quotes of a past day are not in
    // today's cache, and the bars up to the replay clock are what a chart
    // opened during the replay must show; later ones are cut at the clock.

    if (r.Kind == kMinuteBars) {
        const DC_Breed& breed = *r.Contract.Breed;
        for (DC_KData& b : *bars)
            CutToMinute(b);
        EraseIf(*bars, [&breed](const DC_KData& b) {
            std::int64_t t = b.Time;
            return !IsInSession(breed, &t, false);
        });
    }
    return 0;
}

int CHisDataTask::ReplayDayBar(const Request& r, int day, std::int64_t from, DC_KData* bar)
{
    *bar = DC_KData();
    Request minutes = r;
    minutes.Kind = kMinuteBars;
    minutes.NoBars = false;
    std::vector<DC_KData> bars;
    const int answer = LoadFiltered(minutes, day, day, &bars);
    if (answer > 0)
        return 1;
    if (answer < 0)
        return 0;  // without the day's minutes the replayed quotes build the bar
    for (const DC_KData& b : bars) {
        if (b.TradingDay != day || b.Time >= from)
            continue;
        if (bar->Volume == 0) {
            *bar = b;
            bar->Time = localtime64::DateAt(day, 0);
            bar->Turnover = 0;
            continue;
        }
        bar->High = std::max(bar->High, b.High);
        bar->Low = std::min(bar->Low, b.Low);
        bar->Close = b.Close;
        bar->Volume += b.Volume;
        bar->OpenInterest = b.OpenInterest;
    }
    return 0;
}

int CHisDataTask::ClosedDayQuotes(const DC_Contract& contract, int day, std::vector<DC_Quote>* quotes)
{
    DC_DayTicks ticks;
    const int answer = m_data->Downloader()->LoadDayTicks(&contract, day, &ticks);
    if (answer == 1)
        return 1;
    // Without the tick file (missing, damaged or empty) the day stays out:
    // its last quote alone is no picture of it.
    if (answer == 0)
        quotes->assign(ticks.begin(), ticks.end());
    return 0;
}

int CHisDataTask::ExecuteBars(const Request& r, int day, bool today)
{
    // In a replay the history ends before the clock's minute: the replayed
    // quotes build that minute and what follows (the buffers start there), so
    // no trade counts twice and none after the clock shows.
    const std::int64_t replayFrom = IsLive() ? 0 : MinuteStart(ReplayClock());
    std::vector<DC_Quote> quotes;
    bool quotesLoading = false;
    // A first load does not wait longer than the centre waits for the day's
    // quotes: it shows the history at once, and a reload follows with them.
    bool dayToFollow = false;
    DC_Quote snapshot;
    bool fromSnapshot = false;
    // From its close until the trading day turns, today is read from the
    // files that hold it whole (live, and in a replay of it up to the clock):
    // the server's answer of the day is its last quote alone by then, which
    // would make one bar of the day's volume.
    const bool closed = today && IsClosedToday(*r.Contract.Breed, day, m_host->ServerTime());
    // A reload after missed quotes takes today from the day's quotes it asked
    // for anew: the snapshot may still be the one from before the outage.
    if (r.Kind == kDayBars && today && IsLive() && !r.Refill && m_host->ReadSnapshot(r.Contract, &snapshot) &&
        snapshot.LastPrice > 1e-4f) {
        quotes.push_back(snapshot);
        fromSnapshot = true;
    } else if (r.NoBars) {
        DC_DayTicks dayQuotes;
        const int answer = m_data->GetDayQuotes(r.Contract, &dayQuotes, day);
        // A reload without the day's quotes would take the day's trades from
        // the series, and a load during a replay would lack the day up to the
        // clock (the replayed quotes start there): they wait for a late answer
        // as long as they live. (Another trading day's quotes, -1, say the
        // day has none yet: it goes on.)
        quotesLoading = answer == 1 || ((r.Refill || !IsLive()) && answer == CHisDataCenter::kDayQuotesLate);
        dayToFollow = !r.Refill && !r.ByDate && IsLive() && answer == CHisDataCenter::kDayQuotesLate;
        if (answer == 0)
            quotes.assign(dayQuotes.begin(), dayQuotes.end());
    }
    // What a reload covers: live quotes after it are applied again over it.
    DC_Quote covered = quotes.empty() ? DC_Quote{} : quotes.back();
    // After the close the day's answer tells only what the bars cover: up
    // to the day's last quote, which is all it holds.
    if (closed && !fromSnapshot)
        quotes.clear();
    const int date = r.Date >= 1 ? r.Date : day;
    std::vector<DC_KData> bars;
    const int answer = LoadFiltered(r, date, date, &bars);
    if (answer < 0)
        return -1;
    // A day-based chart opened during a replay shows the replay day whole up
    // to the clock, as its minute chart does; the replayed quotes go on from there.
    DC_KData replayDay;
    const bool replayDayBar = r.Kind == kDayBars && r.NoBars && !r.ByDate && !IsLive();
    const int replayAnswer = replayDayBar ? ReplayDayBar(r, day, replayFrom, &replayDay) : 0;
    // The earlier months load while the day's quotes are awaited: once the
    // wait ends, what is left of the request's life need not cover them.
    if (answer > 0 || replayAnswer > 0)
        return 1;
    if (replayDayBar && replayDay.Volume > 0 && (bars.empty() || bars.back().TradingDay < day))
        bars.push_back(replayDay);

    if (r.Kind == kMinuteBars && static_cast<int>(bars.size()) < r.Count) {
        int month = date, gave = 0, empty = 0;
        while (static_cast<int>(bars.size()) < r.Count && gave < kMonthsToStop && empty < kMonthsToStop && !m_stop) {
            month = TenthOfPreviousMonth(month);
            std::vector<DC_KData> earlier;
            const int a = LoadFiltered(r, month, date, &earlier);
            if (a > 0)
                return 1;
            if (a < 0 || earlier.empty()) {
                ++empty;
                continue;
            }
            ++gave;
            bars.insert(bars.begin(), earlier.begin(), earlier.end());
        }
    }
    if (quotesLoading)
        return 1;
    if (closed && IsLive() && !covered.UpdateTime && m_host->ReadSnapshot(r.Contract, &snapshot) &&
        snapshot.TradingDay == day)
        covered = snapshot;
    if (closed && r.NoBars && quotes.empty() && (bars.empty() || bars.back().TradingDay < day)) {
        // The history files were read before they took the day in: the
        // day's tick file holds it.
        if (ClosedDayQuotes(r.Contract, day, &quotes) > 0)
            return 1;
        if (!quotes.empty())
            covered = quotes.back();
    }

    const DC_Breed& breed = *r.Contract.Breed;
    EraseIf(quotes, [&breed, replayFrom](DC_Quote& q) {
        std::int64_t t = q.UpdateTime;
        if (!IsInSession(breed, &t, true) || (replayFrom > 0 && MinuteStart(t) >= replayFrom))
            return true;
        q.UpdateTime = t;
        return false;
    });
    if (replayFrom > 0 && r.Kind == kMinuteBars)
        EraseIf(bars, [replayFrom](const DC_KData& b) { return b.Time >= replayFrom; });

    if (r.Kind == kMinuteBars && r.NoBars) {
        BuildMinuteBars(quotes, bars);
    } else if (r.Kind == kDayBars && !quotes.empty() &&
               (bars.empty() || bars.back().TradingDay < quotes.back().TradingDay)) {
        DC_KData bar;
        if (DayBarOf(quotes.back(), &bar))
            bars.push_back(bar);
    }
    Deliver(r, bars, replayFrom, covered, dayToFollow);
    if (dayToFollow) {
        // The charts show the history without the day and say so; the reload
        // waits for the late answer as long as a reload does.
        m_host->ReportDayMissing(KeyOf(r.Contract), r.BaseType, r.BaseCount, 1);
        Request reload = r;
        reload.Refill = true;
        QueueAgain(reload);
    }
    return 0;
}

void CHisDataTask::Deliver(const Request& r, std::vector<DC_KData>& bars, std::int64_t replayFrom,
                           const DC_Quote& covered, bool dayToFollow)
{
    const bool more = static_cast<int>(bars.size()) < r.Count;
    if (r.ByDate) {
        if (!r.Listener)
            return;
        if (!m_host->IsStopping()) {
            std::vector<DC_KData> grouped;
            GroupMinuteBars(grouped, bars.data(), static_cast<int>(bars.size()), std::max(1, r.PeriodCount),
                            r.Contract.Breed);
            m_host->DeliverHistoryBars(r.Listener, &r.Contract, r.Date, grouped.data(),
                                       static_cast<int>(grouped.size()), more);
        }
        m_host->RemoveListener(r.Listener);
        return;
    }
    RunDeliveryHook(r.Kind, r.Contract, covered);
    DC_HistoryResult result;
    result.Key = KeyOf(r.Contract);
    result.BaseType = r.BaseType;
    result.BaseCount = r.BaseCount;
    result.KeyTag = 1;
    result.Bars = std::move(bars);
    result.NoMore = more;
    // The bars of a series that asks for the newest end at the clock's minute;
    // the quotes replayed before they arrived make up the rest.
    result.Newest = r.NoBars;
    if (r.NoBars && !r.Refill)
        result.ReplayFrom = replayFrom;
    result.Covered = covered;
    result.DayToFollow = dayToFollow;
    if (r.Refill)
        m_host->RefillHistory(result);
    else
        m_host->DeliverHistory(result);
}

int CHisDataTask::ExecuteTicks(const Request& r, int day, bool today, bool closed)
{
    DC_DayTicks dayQuotes;
    int answer = -1;
    if (today) {
        answer = m_data->GetDayQuotes(r.Contract, &dayQuotes, day);
        // Today has no tick file yet: a late answer is still awaited.
        if (answer == 1 || answer == CHisDataCenter::kDayQuotesLate)
            return 1;
    }
    if (answer != 0) {
        dayQuotes.clear();
        answer = m_data->Downloader()->LoadDayTicks(&r.Contract, r.Date >= 1 ? r.Date : day, &dayQuotes);
        if (answer != 0)
            return answer;
        // A closed day traded: a tick file without a quote is no picture of it.
        if (closed && dayQuotes.empty())
            return -1;
    }
    std::vector<DC_Quote> quotes(dayQuotes.begin(), dayQuotes.end());
    if (!IsLive()) {
        const std::int64_t clock = ReplayClock();
        EraseIf(quotes, [clock](const DC_Quote& q) { return q.UpdateTime > clock; });
    }
    RunDeliveryHook(kTicks, r.Contract, quotes.empty() ? DC_Quote{} : quotes.back());
    m_host->DeliverTickHistory(false, quotes, KeyOf(r.Contract));
    return 0;
}
