#include "marketdata/SimRLTServer.h"

#include <algorithm>
#include <limits>

#include "common/ContractKey.h"
#include "common/Log.h"
#include "marketdata/ContractStore.h"
#include "marketdata/ReplayBuffer.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"
#include "platform/base/Process.h"

namespace {

// The replay's threads check the stop flag at least this often, so a thread
// still running after the stop wait is stuck in a listener; the destructor
// gives it this much more before it lets it go.
constexpr DWORD kLastWaitMs = 10000;

}  // namespace

CSimRLTServer::CSimRLTServer(ISimServerHost* host, bool startThreads)
    : m_host(host), m_startThreads(startThreads), m_queryEvent(FALSE, FALSE, "SimQueryData"),
      m_stopEvent(TRUE, FALSE, "SRSTOP")
{
    InitializeCriticalSection(&m_lock);
}

CSimRLTServer::~CSimRLTServer()
{
    Stop();
    if (ThreadsRemain()) {
        if (m_clockThread)
            m_clockThread->Join(kLastWaitMs);
        if (m_queryThread)
            m_queryThread->Join(kLastWaitMs);
        // A thread that is still stuck keeps its buffers: freeing them under it would crash.
        if (!ThreadsRemain())
            FreeBuffers();
    }
    DeleteCriticalSection(&m_lock);
}

// ---- subscriptions ----

void CSimRLTServer::Subscribe(const DC_Contract* contract)
{
    if (!contract || !contract->Breed)
        return;
    CContractStore* store = m_host->FindReplayStore(*contract);
    if (!store)
        return;
    {
        CScopeLock lock(m_lock);
        if (m_buffers.count(store->Key()))
            return;
        auto* buffer = new CReplayBuffer(store, store->Contract());
        const std::int64_t clock = m_clock.load();
        buffer->SetNextDay(clock, m_host->ServerNow());
        buffer->SetJoinClock(clock);
        buffer->SetEnd(m_wholeEnd.load());
        m_buffers.emplace(store->Key(), buffer);
        // A contract that joins a running replay loads its day at once, and
        // the clock waits for it: its quotes from here on reach its charts
        // whole. Set under the lock, so that a pass counting the buffers
        // cannot end the wait before it counted this one.
        if (m_running.load()) {
            m_busy = true;
            m_position = static_cast<int>(100 * LoadedCountLocked() / m_buffers.size());
        }
    }
    m_queryEvent.SetEvent();
}

void CSimRLTServer::Unsubscribe(const DC_Contract* contract)
{
    if (!contract || !contract->Breed)
        return;
    DC_Contract copy = *contract;
    const std::string key = GetContractKey(copy);
    CScopeLock lock(m_lock);
    auto it = m_buffers.find(key);
    if (it == m_buffers.end())
        return;
    it->second->Stop();
    // The threads may still hold it in this pass: it is freed at stop.
    m_retired.insert(it->second);
    m_buffers.erase(it);
}

std::size_t CSimRLTServer::BufferCount()
{
    CScopeLock lock(m_lock);
    return m_buffers.size();
}

std::vector<CReplayBuffer*> CSimRLTServer::BuffersInKeyOrder()
{
    CScopeLock lock(m_lock);
    std::vector<CReplayBuffer*> out;
    out.reserve(m_buffers.size());
    for (auto& entry : m_buffers)
        out.push_back(entry.second);
    return out;
}

void CSimRLTServer::FreeBuffers()
{
    CScopeLock lock(m_lock);
    for (auto& entry : m_buffers)
        delete entry.second;
    for (CReplayBuffer* buffer : m_retired)
        delete buffer;
    m_buffers.clear();
    m_retired.clear();
}

// ---- start, stop and steps ----

void CSimRLTServer::Start(int speed, std::int64_t start, std::int64_t end)
{
    speed = std::clamp(speed, 0, kSpeedCount - 1);
    m_finished = false;
    m_steppedBack = false;
    const std::int64_t wholeEnd = end > 0 ? std::min(end, m_host->ServerNow()) : 0;
    if (start == m_start.load() && m_running.load() && !m_stop.load()) {
        m_speed = speed;
        m_end = end;
        if (wholeEnd != m_wholeEnd.exchange(wholeEnd))
            for (CReplayBuffer* buffer : BuffersInKeyOrder())
                buffer->SetEnd(wholeEnd);
        return;
    }
    Stop();
    if (ThreadsRemain())
        return;
    m_speed = speed;
    m_end = end;
    m_wholeEnd = wholeEnd;
    m_start = start;
    m_steppedBackOnce = false;
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_stop = false;
        m_clock = start;
        m_milliseconds = 0;
    }
    m_stopEvent.ResetEvent();
    Publish();
    std::vector<DC_Contract> contracts;
    m_host->CollectListenedContracts(&contracts);
    m_position = contracts.empty() ? 100 : 0;
    m_busy = !contracts.empty();
    m_running = true;
    for (const DC_Contract& contract : contracts)
        Subscribe(&contract);
    if (m_startThreads) {
        m_clockThread = StartThread([this] { ClockThread(); });
        m_queryThread = StartThread([this] { QueryThread(); });
    }
}

bool CSimRLTServer::AnyToppingUp()
{
    CScopeLock lock(m_lock);
    for (auto& entry : m_buffers)
        if (entry.second->IsToppingUp())
            return true;
    return false;
}

bool CSimRLTServer::ThreadsRemain()
{
    return (m_clockThread && m_clockThread->IsRunning()) || (m_queryThread && m_queryThread->IsRunning());
}

void CSimRLTServer::Stop()
{
    {
        // After this no pass publishes a clock.
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_stop = true;
    }
    // The stop event is named, so it is signalled only for threads of this server.
    const bool threads = m_clockThread || m_queryThread;
    if (threads)
        m_stopEvent.SetEvent();
    const DWORD begin = GetTickCount();
    for (CThread* thread : {m_clockThread.get(), m_queryThread.get()}) {
        const DWORD spent = GetTickCount() - begin;
        if (thread)
            thread->Join(spent < kStopWaitMs ? kStopWaitMs - spent : 0);
    }
    const bool wasRunning = m_running.exchange(false);
    if (wasRunning)
        m_host->ClearReplayClock();
    if (ThreadsRemain()) {
        WriteLog("replay threads did not end in time");
        m_running = true;  // the next stop waits for them again and frees what they use
        return;
    }
    m_clockThread.reset();
    m_queryThread.reset();
    if (threads)
        m_stopEvent.ResetEvent();
    m_busy = false;
    FreeBuffers();
}

void CSimRLTServer::Step(int seconds)
{
    if (!m_running.load() || m_stop.load())
        return;
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        m_finished = false;
        m_clock = m_clock.load() + seconds;
        m_milliseconds = 0;
        if (!m_stop.load())
            m_host->SetReplayClock(m_clock.load());
    }
    if (seconds < 0) {
        m_backStepTick = GetTickCount();
        m_steppedBackOnce = true;
        m_steppedBack = true;
    }
}

void CSimRLTServer::SetClock(std::int64_t clock, int milliseconds)
{
    std::lock_guard<std::mutex> guard(m_clockLock);
    m_clock = clock;
    m_milliseconds = milliseconds;
    if (!m_stop.load())
        m_host->SetReplayClock(clock);
}

void CSimRLTServer::Publish()
{
    std::lock_guard<std::mutex> guard(m_clockLock);
    if (!m_stop.load())
        m_host->SetReplayClock(m_clock.load());
}

// ---- the clock thread ----

void CSimRLTServer::ClockThread()
{
    // Passes start every kPassMs, however long each one works: the replay
    // keeps its pace. One that ran past the next start is followed at once,
    // and the schedule starts afresh from there instead of catching up.
    DWORD due = GetTickCount();
    while (!m_stop.load()) {
        ClockPass();
        due += kPassMs;
        const DWORD now = GetTickCount();
        int wait = static_cast<int>(due - now);
        if (wait < 0) {
            due = now;
            wait = 0;
        }
        if (m_stopEvent.Wait(static_cast<DWORD>(wait)) == WAIT_OBJECT_0)
            break;
    }
}

void CSimRLTServer::ClockPass()
{
    if (m_busy.load())
        UpdateProgress();
    if (m_busy.load())
        return;
    AdvanceClock();
    ReleaseQuotes();
}

std::size_t CSimRLTServer::LoadedCountLocked()
{
    std::size_t loaded = 0;
    for (auto& entry : m_buffers)
        loaded += entry.second->IsLoaded() ? 1 : 0;
    return loaded;
}

void CSimRLTServer::UpdateProgress()
{
    CScopeLock lock(m_lock);
    const std::size_t count = m_buffers.size();
    const std::size_t loaded = LoadedCountLocked();
    if (loaded == count) {
        m_position = 100;
        m_busy = false;
    } else {
        m_position = static_cast<int>(100 * loaded / count);
    }
}

void CSimRLTServer::AdvanceClock()
{
    if (m_steppedBack.exchange(false))
        RewindStores();
    const int factor = Factor();
    if (m_backward.load() || factor == 0 || AnyToppingUp())
        return;
    std::lock_guard<std::mutex> guard(m_clockLock);
    if (m_stop.load())
        return;
    std::int64_t clock = m_clock.load();
    const std::int64_t end = m_end.load();
    // An end of 0 or less sets no end: the replay runs up to the present.
    if (end > 0 && clock >= end) {
        m_finished = true;
        m_milliseconds = 0;
        if (clock != end) {
            m_clock = end;
            m_host->SetReplayClock(end);
        }
        return;
    }
    int milliseconds = m_milliseconds.load() + kPassStepMs * factor;
    const int seconds = milliseconds / 1000;
    milliseconds %= 1000;
    clock += seconds;
    const std::int64_t now = m_host->ServerNow();
    bool quiet = false;
    if (end > 0 && clock >= end && end <= now) {
        // The last pass stops at the end: nothing after it is played.
        clock = end;
        milliseconds = 0;
    } else if (clock > now) {
        clock = now;
        milliseconds = 999;
    } else {
        // Publishing four times a simulated second is enough for the readers of "now".
        quiet = milliseconds != 0 && milliseconds % 250 != 0 && seconds == 0;
    }
    m_clock = clock;
    m_milliseconds = milliseconds;
    if (!quiet)
        m_host->SetReplayClock(clock);
}

// After a backward step every store forgets the clock's trading day and the
// buffers go back to its first quote, so the day is built again up to the clock.
void CSimRLTServer::RewindStores()
{
    const std::int64_t clock = m_clock.load();
    m_host->ResetStores(clock);
    m_host->BroadcastDataReset(1, clock);
    for (CReplayBuffer* buffer : BuffersInKeyOrder())
        buffer->Rewind(clock);
}

void CSimRLTServer::ReleaseQuotes()
{
    std::vector<CReplayBuffer*> buffers = BuffersInKeyOrder();
    std::int64_t clock;
    int milliseconds;
    {
        std::lock_guard<std::mutex> guard(m_clockLock);
        clock = m_clock.load();
        milliseconds = m_milliseconds.load();
    }
    const std::int64_t now = m_host->ServerNow();
    const int factor = Factor();
    bool released = false;
    bool wake = false;
    bool allFinished = true;
    // One release per thread, emptied and used again on every pass: its room
    // (thousands of quotes at the highest speeds) is taken once, not on every
    // pass, and goes with the clock thread when the replay ends.
    thread_local CReplayBuffer::Release release;
    for (CReplayBuffer* buffer : buffers) {
        if (!buffer->IsFinished()) {
            release.Due.clear();
            release.WakeLoader = false;
            release.HasPrimer = false;
            buffer->TakeDue(clock, milliseconds, factor, now, &release);
            wake |= release.WakeLoader;
            if (!release.Due.empty()) {
                released = true;
                // Quotes of the simulated source count only while it is the current one.
                if (m_host->IsSimulatedMode()) {
                    if (release.HasPrimer)
                        buffer->Store()->PrimeLastQuote(release.Primer);
                    ApplyRelease(buffer->Store(), release.Due);
                }
            }
        }
        allFinished &= buffer->IsFinished();
    }
    if (wake)
        m_queryEvent.SetEvent();
    // With no buffer the replay is not over: contracts may be subscribed later.
    if (!buffers.empty() && allFinished) {
        const std::int64_t end = m_end.load();
        SetClock(end > 0 ? end : clock, 0);
        m_speed = 0;
        m_finished = true;
        return;
    }
    // A paused clock holds still, gap or not, and so does one that waits
    // for today's quotes asked for once more.
    const bool paused = m_backward.load() || factor == 0 || AnyToppingUp();
    const DWORD sinceBackStep = GetTickCount() - m_backStepTick.load();
    if (!released && !paused && (!m_steppedBackOnce.load() || sinceBackStep >= kBackStepQuietMs))
        JumpGap();
}

// A batch goes to the early listeners quote by quote while the store is not
// ready; its last quote is applied when the store is ready again, so every
// listener gets one OnQuote per store and pass.
void CSimRLTServer::ApplyRelease(CContractStore* store, std::span<DC_Quote> due)
{
    store->Ready.store(0);
    for (std::size_t i = 0; i + 1 < due.size(); ++i)
        store->ApplyQuote(&due[i], false, false);
    store->Ready.store(1);
    store->ApplyQuote(&due.back(), false, false);
}

// Nothing was due: move the clock to where quotes come next -- the first
// quote of the clock's trading day when it is far ahead, else the next session
// start; over a day that failed for every contract, to the next weekday.
void CSimRLTServer::JumpGap()
{
    std::vector<CReplayBuffer*> buffers = BuffersInKeyOrder();
    if (buffers.empty())
        return;
    const std::int64_t clock = m_clock.load();
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
    std::int64_t firstQuote = 0;
    std::int64_t nextSession = kNone;
    std::int64_t nextWeekday = kNone;
    bool inSession = false;
    bool anyDayLoaded = false;
    for (CReplayBuffer* buffer : buffers) {
        const DC_Breed* breed = buffer->Contract().Breed;
        if (!breed)
            continue;
        const int day = buffer->TradingDayOf(clock);
        if (!buffer->IsFailedDay(day)) {
            anyDayLoaded = true;
            const std::int64_t first = buffer->FirstQuoteTime(day);
            if (first > 0 && (firstQuote == 0 || first < firstQuote))
                firstQuote = first;
        }
        const std::int64_t next = NextSessionStart(*breed, clock);
        if (next == 0)
            inSession = true;
        else
            nextSession = std::min(nextSession, next);
        nextWeekday = std::min(nextWeekday, TradingDayStart(*breed, NextTradingDayAfter(day)));
    }
    std::int64_t target = 0;
    if (anyDayLoaded) {
        if (firstQuote > 0 && firstQuote - clock > kFirstQuoteJumpSeconds)
            target = firstQuote;
        else if (!inSession && nextSession != kNone)
            target = nextSession;
    } else if (nextWeekday != kNone) {
        target = nextWeekday;
    }
    // Never backwards: that would replay quotes twice.
    if (target > clock)
        SetClock(target, 0);
}

// ---- the query thread ----

void CSimRLTServer::QueryThread()
{
    for (;;) {
        WaitForMultiple({&m_queryEvent, &m_stopEvent}, false, kQueryWaitMs);
        if (m_stop.load())
            break;
        // Days were loaded: the texts and quotes of their tick files, which
        // the download workers parsed and this thread copied into the
        // buffers, are freed by now; their pages go back to the system here,
        // once a replayed day and off the window thread, instead of staying
        // with each worker's heap.
        if (LoadRequestedDays() > 0)
            ReturnFreeMemory();
    }
}

std::size_t CSimRLTServer::LoadRequestedDays()
{
    const std::int64_t now = m_host->ServerNow();
    std::vector<LoadRequest> pending;
    for (CReplayBuffer* buffer : BuffersInKeyOrder()) {
        LoadRequest request;
        if (buffer->WantsDay(now, &request.Day, &request.AnsweredSince)) {
            request.Contract = buffer->Contract();
            request.Today = buffer->TradingDayOf(now);
            request.Closed = request.Day == request.Today && request.Contract.Breed &&
                             IsClosedToday(*request.Contract.Breed, request.Day, now);
            request.Buffer = buffer;
            pending.push_back(request);
        }
    }
    std::size_t loaded = 0;
    while (!pending.empty() && !m_stop.load()) {
        // A few days at a time: every day asked for is read, inflated and
        // parsed at once by the history workers and waits, whole and
        // unpacked, until this thread takes it; asked for all at once, the
        // days of every contract would be in memory together. The days in
        // progress stay at the front, so the next is asked for as one ends.
        std::vector<LoadRequest> again;
        std::size_t asked = 0;
        for (const LoadRequest& request : pending) {
            if (m_stop.load())
                return loaded;
            if (asked >= kLoadsAtOnce)
                again.push_back(request);
            else if (LoadOne(request) == 0) {
                again.push_back(request);
                ++asked;
            } else
                ++loaded;
        }
        pending.swap(again);
        if (!pending.empty() && m_stopEvent.Wait(kRetryMs) == WAIT_OBJECT_0)
            return loaded;
    }
    return loaded;
}

int CSimRLTServer::LoadOne(const LoadRequest& request)
{
    DC_DayTicks quotes;
    int answer = -1;
    std::int64_t askedAt = 0;
    if (request.Closed) {
        // Today has closed: its tick file holds the whole day, the server's
        // answer of the day only its last quote.
        answer = m_host->LoadDayTicks(request.Contract, request.Day, &quotes);
        if (answer == 1)
            return 0;
        if (answer == 0 && !quotes.empty()) {
            askedAt = CReplayBuffer::kWholeDay;
        } else {
            DC_Contract contract = request.Contract;
            const std::string text = "replay: the tick file of the closed day " + std::to_string(request.Day) +
                                     " of " + GetContractKey(contract) +
                                     " is missing or damaged; the server's answer of the day is played";
            WriteLog(CString(text.c_str()));
            answer = -1;
        }
    }
    if (answer != 0 && request.Day >= request.Today) {
        quotes.clear();
        answer = m_host->GetDayQuotes(request.Contract, &quotes, request.Day, request.AnsweredSince, &askedAt);
        if (answer == 1)
            return 0;
    }
    if (answer != 0 && !request.Closed) {
        quotes.clear();
        answer = m_host->LoadDayTicks(request.Contract, request.Day, &quotes);
        if (answer == 1)
            return 0;
    }
    if (answer == 0)
        request.Buffer->Append(quotes, m_host->HistoryNow());
    request.Buffer->EndLoad(request.Day, answer != 0, askedAt);
    return -1;
}
