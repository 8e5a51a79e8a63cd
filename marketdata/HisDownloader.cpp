/*
 * Fetches gzip history files (day bars, minute bars and a day's ticks) from the object store, or
 * from a local cached copy, through a small pool of worker threads. LoadBars and LoadDayTicks are
 * polled: they answer from parsed results, report the object's state, or queue a job and return 1.
 * Workers take jobs, gunzip and parse the text, then store the results under m_lock. Credentials
 * are renewed when stale or rejected, with a doubling pause after failures. Failures and growing
 * files are tracked per object so that they are retried or read again at the right time.
 */
#include "marketdata/HisDownloader.h"

#include <algorithm>

#include "common/ContractKey.h"
#include "common/Log.h"
#include "marketdata/BarFileParser.h"
#include "marketdata/Gunzip.h"
#include "marketdata/HistoryFiles.h"
#include "marketdata/HttpTransfer.h"
#include "marketdata/LocalTime.h"
#include "marketdata/TickFileParser.h"
#include "marketdata/TradingSessions.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"

namespace {

// yyyymmdd divided by 100 is yyyymm; for example 20240315 gives 202403.
int YearMonthOf(std::int64_t t)
{
    return localtime64::Yyyymmdd(t) / 100;
}

}  // namespace

// Without a server clock the downloader falls back to local time for every trading-day and expiry
// check.
CHisDownloader::CHisDownloader(ICloudCredentialSource* credentials, std::unique_ptr<CObjectStoreClient> store,
                               std::function<std::int64_t()> serverNow)
    : m_source(credentials), m_store(std::move(store)), m_serverNow(std::move(serverNow))
{
    if (!m_serverNow)
        m_serverNow = [] { return static_cast<std::int64_t>(GetLocalTime64()); };
}

CHisDownloader::~CHisDownloader()
{
    Stop();
}

// Returns at once when already started. Otherwise it creates the events once, starts the HTTP I/O,
// then authorises with force (skipping the failure pause), and only then starts the workers. While
// m_stop is set it answers AuthorizeFailed.
CHisDownloader::StartResult CHisDownloader::Start()
{
    if (m_started)
        return StartResult::Started;
    if (m_stop || !m_store)
        return StartResult::AuthorizeFailed;
    if (!m_jobEvent) {
        m_jobEvent = std::make_unique<CEvent>(FALSE, FALSE, "OSS");
        m_stopEvent = std::make_unique<CEvent>(TRUE, FALSE);
    }
    if (!m_httpStarted) {
        // If the HTTP I/O cannot start, the answer is KitFailed and no worker runs.
        if (CObjectStoreClient::StartHttpIo() != 0)
            return StartResult::KitFailed;
        m_httpStarted = true;
    }
    bool authorized;
    {
        CScopeLock lock(m_lock);
        authorized = AuthorizeLocked(true);
    }
    if (!authorized)
        return StartResult::AuthorizeFailed;
    // A worker whose thread does not start is skipped; m_started is set even if none started.
    for (int i = 0; i < kWorkerCount; ++i) {
        if (auto worker = StartThread([this] { WorkerLoop(); }))
            m_workers.push_back(std::move(worker));
    }
    m_started = true;
    return StartResult::Started;
}

void CHisDownloader::Stop()
{
    // m_stop is set first so that WorkerLoop, Download and new loads see it; Cancel then cuts
    // short requests in flight.
    m_stop = true;
    if (m_store)
        m_store->Cancel();
    if (m_stopEvent)
        m_stopEvent->SetEvent();
    // The HTTP I/O may go down only when no worker can still be inside a request.
    const DWORD start = GetTickCount();
    bool allEnded = true;
    for (auto& worker : m_workers) {
        // All joins share one kStopWaitMs budget. For example, if the first join uses 4000 of 5000
        // ms, the second may wait 1000 ms and any later one 0.
        const DWORD spent = GetTickCount() - start;
        if (!worker->Join(spent < kStopWaitMs ? kStopWaitMs - spent : 0))
            allEnded = false;
    }
    if (allEnded) {
        m_workers.clear();
        if (m_httpStarted)
            CObjectStoreClient::StopHttpIo();
        m_httpStarted = false;
    } else {
        WriteLog("history download workers did not end; the object store stays up");
    }
    m_started = false;
}

bool CHisDownloader::CredentialsFresh() const
{
    // Fresh means authorised within kCredentialLifetimeMs of local ticks, and server time still
    // short of the expiration by kExpiryMarginSeconds. An expiration that reads as 0 is treated as
    // having no end.
    if (!m_authorized || GetTickCount() - m_authTick >= kCredentialLifetimeMs)
        return false;
    const std::int64_t expires = CredentialExpirationTime(m_credentials.Expiration);
    return expires == 0 || m_serverNow() < expires - kExpiryMarginSeconds;
}

bool CHisDownloader::Authorize()
{
    CScopeLock lock(m_lock);
    return AuthorizeLocked(false);
}

void CHisDownloader::LoginRenewed()
{
    CScopeLock lock(m_lock);
    // A renewed login clears the authorisation pause, so the next Authorize asks at once.
    m_authFailures = 0;
    // Files that failed while no credentials were good are asked for again
    // at once too; those the store does not have, or that are broken, stay.
    std::erase_if(m_failed, [](const auto& entry) { return !entry.second.Final && !entry.second.Missing; });
    m_failuresInRow.clear();
}

bool CHisDownloader::AuthorizeLocked(bool force)
{
    if (CredentialsFresh())
        return true;
    // Unless forced, a retry waits kAuthorizeRetryFirstMs doubled once per earlier failure, at
    // most five doublings, capped at kAuthorizeRetryMaxMs. For example, the third failure in a row
    // waits first<<2.
    if (!force && m_authFailures > 0 &&
        GetTickCount() - m_authFailedTick <
            std::min<DWORD>(kAuthorizeRetryFirstMs << std::min(m_authFailures - 1, 5), kAuthorizeRetryMaxMs))
        return false;
    CloudCredentials fresh;
    if (m_stop || !m_source || !m_source->FetchCloudCredentials(CloudGrant::History, &fresh) || fresh.IsEmpty()) {
        // An empty or unreadable reply is logged as it came (secrets masked);
        // a refusal the service answered in order is not.
        if (fresh.Unread)
            WriteLog("OSS授权失败:" + fresh.UnreadReply);
        // m_refused records whether the service itself refused; it is reset on success.
        m_refused = fresh.Refused;
        ++m_authFailures;
        m_authFailedTick = GetTickCount();
        return false;
    }
    m_refused = false;
    m_authFailures = 0;
    Sleep(100);
    m_credentials = fresh;
    m_authTick = GetTickCount();
    m_authorized = true;
    // The secret and the token stay out of the log.
    WriteLog("OSS授权成功:" + fresh.AccessKeyId + " " + fresh.Expiration);
    return true;
}

CloudCredentials CHisDownloader::CurrentCredentials()
{
    CScopeLock lock(m_lock);
    return m_credentials;
}

void CHisDownloader::ForgetCredentials(const CString& accessKeyId)
{
    CScopeLock lock(m_lock);
    if (m_credentials.AccessKeyId == accessKeyId)
        m_authorized = false;
}

// Returns the HTTP status, or 0 when no credentials could be had. Rejected credentials allow one
// renewal per call. A 404 or a stop ends at once, and other errors are retried every kRetryPauseMs
// until kRetryWindowMs has passed since the first try.
int CHisDownloader::Download(const char* bucket, const CString& object, std::vector<unsigned char>* out)
{
    const DWORD first = GetTickCount();
    bool renewed = false;
    // Credentials the store rejected (or none yet) are not tried on it again
    // until new ones came.
    if (!Authorize())
        return 0;
    for (;;) {
        const CloudCredentials credentials = CurrentCredentials();
        const ObjectStoreResult result = m_store->GetObject(bucket, object, credentials, out);
        if (result.Succeeded())
            return result.Status;
        CString line;
        line.Format("Oss Error:%d  %s", result.Status, object.GetString());
        WriteLog(line);
        if (result.Status == 404 || m_stop)
            return result.Status;
        if (result.CredentialsRejected()) {
            // Only clears authorisation while the rejected key is still current, so credentials
            // another thread already renewed are kept.
            ForgetCredentials(credentials.AccessKeyId);
            if (renewed || !Authorize())
                return result.Status;
            renewed = true;
            continue;
        }
        if (GetTickCount() - first >= kRetryWindowMs)
            return result.Status;
        Sleep(kRetryPauseMs);
    }
}

bool CHisDownloader::DownloadObject(const char* bucket, const CString& object, std::vector<unsigned char>* out)
{
    if (!m_store || !out)
        return false;
    const int status = Download(bucket, object, out);
    // Success means any 2xx status.
    return status > 0 && status / 100 == 2;
}

// Any failure (empty name, stop, no credentials, download or gunzip) yields an empty string.
CString CHisDownloader::DownloadText(const CString& object)
{
    std::vector<unsigned char> gz;
    MappedVector<char> text;
    if (object.IsEmpty() || m_stop || !Authorize() ||
        !DownloadObject(CObjectStoreClient::kHistoryBucket, object, &gz) || !GunzipToPages(gz.data(), gz.size(), &text))
        return {};
    return CString(std::string(text.begin(), text.end()));
}

// Called with m_lock held. Answers 1 for an object a worker holds. A recorded failure still inside
// its pause answers missing or failed, while an expired one is erased and checking goes on. A
// queued job for the same local path answers loading, and otherwise none.
int CHisDownloader::ObjectState(const CString& object, const CString& localPath)
{
    if (m_inProgress.count(object))
        return 1;
    auto failed = m_failed.find(object);
    if (failed != m_failed.end()) {
        const Failure& f = failed->second;
        // A missing object waits the fixed kMissingRetryAfterMs; other failures wait longer the
        // more times in a row they failed.
        const DWORD pause = f.Missing ? kMissingRetryAfterMs : FailedRetryPause(m_failuresInRow[object]);
        if (f.Final || GetTickCount() - f.Tick < pause)
            return f.Missing ? kStateMissing : kStateFailed;
        m_failed.erase(failed);
    }
    for (const Job& job : m_jobs) {
        if (job.LocalPath == localPath)
            return kStateLoading;
    }
    return kStateNone;
}

// Returns 0 with bars filled, 1 once a job is queued, -1 on bad input, no start or no credentials,
// or else the object's state. A missing file counts as delivered with no bars.
int CHisDownloader::LoadBars(int barKind, const DC_Contract* contract, int date, std::vector<DC_KData>* out)
{
    if (!contract || !contract->Breed || !out || !m_started || m_stop)
        return -1;
    if (!Authorize())
        return -1;
    DC_Contract copy = *contract;
    const std::string key = GetContractKey(copy);
    const bool day = barKind == kDayBars;
    Job job;
    job.Object = day ? DayObjectName(copy) : MinuteObjectName(copy, date);
    job.LocalPath = HistoryCachePath(job.Object);
    if (job.LocalPath.IsEmpty())
        return -1;
    CScopeLock lock(m_lock);
    // Stale reads of growing files are dropped before the caches are consulted, so an out-of-date
    // result is never returned.
    ForgetIfStale(job.Object, key, *copy.Breed, m_serverNow());
    const auto& byDate = day ? m_dayBars : m_minuteBars;
    auto cached = byDate.find({key, date});
    if (cached != byDate.end()) {
        *out = cached->second;
        return 0;
    }
    // Any parsed file, whatever the date, serves the request when no cache entry for (key, date)
    // exists.
    auto parsed = m_barsByObject.find(job.Object);
    if (parsed != m_barsByObject.end()) {
        *out = parsed->second;
        return 0;
    }
    const int state = ObjectState(job.Object, job.LocalPath);
    if (state == kStateMissing) {
        out->clear();
        return 0;
    }
    if (state != kStateNone)
        return state;
    job.Kind = day ? kDayJob : kMinuteJob;
    job.Date = date;
    job.Contract = copy;
    job.Key = key;
    QueueJob(std::move(job));
    return 1;
}

// Parsed ticks are handed to one reader by move and then erased, so a second call queues a new
// job. Unlike bars, a missing tick file answers -1.
int CHisDownloader::LoadDayTicks(const DC_Contract* contract, int date, DC_DayTicks* out)
{
    if (!contract || !contract->Breed || !out || !m_started || m_stop)
        return -1;
    if (!Authorize())
        return -1;
    DC_Contract copy = *contract;
    Job job;
    job.Key = GetContractKey(copy);
    job.Object = TickObjectName(copy, date);
    job.LocalPath = HistoryCachePath(job.Object);
    if (job.LocalPath.IsEmpty())
        return -1;
    CScopeLock lock(m_lock);
    // A reader asking again cancels an earlier ForgetDayTicks for this object, so a job already
    // running keeps its result.
    m_unwantedTicks.erase(job.Object);
    auto parsed = m_ticksByObject.find(job.Object);
    if (parsed != m_ticksByObject.end()) {
        *out = std::move(parsed->second.Quotes);
        m_ticksByObject.erase(parsed);
        return 0;
    }
    const int state = ObjectState(job.Object, job.LocalPath);
    if (state == kStateMissing)
        return -1;
    if (state != kStateNone)
        return state;
    job.Kind = kTickJob;
    job.Date = date;
    job.Contract = copy;
    QueueJob(std::move(job));
    return 1;
}

void CHisDownloader::QueueJob(Job job)
{
    // Both callers hold m_lock here.
    m_jobs.push_back(std::move(job));
    m_jobEvent->SetEvent();
}

void CHisDownloader::WorkerLoop()
{
    for (;;) {
        WaitForMultiple({m_jobEvent.get(), m_stopEvent.get()});
        if (m_stop)
            return;
        Job job;
        // Drains the queue until it is empty or a stop comes, then waits again.
        while (!m_stop && TakeJob(&job))
            RunJob(job);
    }
}

bool CHisDownloader::TakeJob(Job* out)
{
    CScopeLock lock(m_lock);
    if (m_jobs.empty())
        return false;
    *out = std::move(m_jobs.front());
    m_jobs.erase(m_jobs.begin());
    // Marking the object in progress makes ObjectState answer 1, so it is not queued twice while
    // it downloads.
    m_inProgress.insert(out->Object);
    // Signals of jobs queued together merge into one wake-up; pass it on so
    // that the other workers share the rest.
    if (!m_jobs.empty())
        m_jobEvent->SetEvent();
    return true;
}

void CHisDownloader::RunJob(const Job& job)
{
    MappedVector<char> text;
    Failure failure;
    const std::int64_t fetchedAt = m_serverNow();
    if (!FetchText(job, &text, &failure)) {
        Fail(job, failure);
        // Failures pause longer than successes before the next job is taken.
        Sleep(30);
        return;
    }
    Store(job, text, fetchedAt);
    Sleep(1);
}

// The file, its text and the parsed records are large and live only while
// the job runs (or until their reader claims them, on another thread): they
// are kept on pages of their own, which go back to the system when freed,
// instead of staying resident in this worker's heap.
bool CHisDownloader::FetchText(const Job& job, MappedVector<char>* text, Failure* failure)
{
    {
        MappedVector<unsigned char> local;
        // A local copy is tried first; a copy that does not unzip is deleted and downloaded
        // instead.
        if (ReadLocalFile(job.LocalPath, &local)) {
            if (GunzipToPages(local.data(), local.size(), text))
                return true;
            DeleteFile(job.LocalPath);  // a broken copy is fetched again
        }
    }
    std::vector<unsigned char> gz;
    const int status = Download(CObjectStoreClient::kHistoryBucket, job.Object, &gz);
    if (!(status > 0 && status / 100 == 2)) {
        // A 404 is recorded as missing; any other status stays a transient failure that counts
        // toward the retry pause.
        failure->Missing = status == 404;
        return false;
    }
    if (!GunzipToPages(gz.data(), gz.size(), text)) {
        // A downloaded file that does not unzip is final and is not fetched again until
        // LoginRenewed clears it, which it does not.
        failure->Final = true;
        return false;
    }
    if (KeepsLocalCopy(job))
        WriteBytesToFile(job.LocalPath, gz);
    return true;
}

// Tick files and minute files of past months never change again; the current
// month's minute file and the day files grow, so they are fetched every run.
bool CHisDownloader::KeepsLocalCopy(const Job& job) const
{
    if (job.Kind == kTickJob)
        return true;
    // For example, minute file 20240215 read in March 2024: 202402 < 202403, so it is kept.
    return job.Kind == kMinuteJob && job.Date / 100 < YearMonthOf(m_serverNow());
}

DWORD CHisDownloader::FailedRetryPause(int failures)
{
    // failures 1 waits kFailedRetryFirstMs, 2 waits twice that, and 6 or more wait 32 times that;
    // every pause is capped at kFailedRetryAfterMs.
    const int doublings = std::clamp(failures - 1, 0, 5);
    return std::min<DWORD>(kFailedRetryFirstMs << doublings, kFailedRetryAfterMs);
}

void CHisDownloader::Store(const Job& job, const MappedVector<char>& text, std::int64_t fetchedAt)
{
    // Ticks are parsed outside the lock. They are kept only if no ForgetDayTicks marked the object
    // unwanted meanwhile.
    if (job.Kind == kTickJob) {
        DC_DayTicks ticks = ParseTickFile(text.data(), text.size(), job.Date);
        CScopeLock lock(m_lock);
        DropUnclaimedTicks();
        if (!m_unwantedTicks.erase(job.Object))
            m_ticksByObject[job.Object] = ParsedTicks{std::move(ticks), GetTickCount()};
        m_inProgress.erase(job.Object);
        return;
    }
    std::vector<DC_KData> bars = job.Kind == kDayJob ? ParseDayBarFile(text.data(), text.size())
                                                     : ParseMinuteBarFile(text.data(), text.size());
    const DC_Breed& breed = *job.Contract.Breed;
    // The file holds what the store had when it was asked for.
    const int tradingDay = TradingDayOf(breed, fetchedAt);
    const std::int64_t end = TradingDayEnd(breed, tradingDay);
    CScopeLock lock(m_lock);
    if (job.Kind == kDayJob)
        m_dayBars[{job.Key, job.Date}] = bars;
    else if (job.Date / 100 == YearMonthOf(m_serverNow()))
        m_minuteBars[{job.Key, job.Date}] = bars;
    // Day files and the minute files of this month or later still grow.
    if (job.Kind == kDayJob || job.Date / 100 >= tradingDay / 100) {
        const bool holdsTheDay = !bars.empty() && bars.back().TradingDay >= tradingDay;
        // A read counts as after the close when it came at or after the day's end and the file
        // already holds the day, or kClosedFileSettleSeconds have passed since the end.
        const bool afterClose =
            end > 0 && fetchedAt >= end && (holdsTheDay || fetchedAt >= end + kClosedFileSettleSeconds);
        m_growing[job.Object] = {tradingDay, afterClose, fetchedAt};
    }
    m_barsByObject[job.Object] = std::move(bars);
    m_inProgress.erase(job.Object);
    m_unwantedTicks.erase(job.Object);
    m_failuresInRow.erase(job.Object);
}

// Under the lock. A growing file read on an earlier trading day lacks the days
// since, and one read before its day closed lacks that day, which the store
// holds from the close: it is forgotten, so that the next load reads it again.
void CHisDownloader::ForgetIfStale(const CString& object, const std::string& key, const DC_Breed& breed,
                                   std::int64_t now)
{
    auto growing = m_growing.find(object);
    if (growing == m_growing.end())
        return;
    const GrowingRead& read = growing->second;
    const std::int64_t end = TradingDayEnd(breed, read.TradingDay);
    // Read before the close, or after it but before the store took the day in.
    const bool closedSince = !read.AfterClose && end > 0 && now >= end &&
                             (read.ReadAt < end || now >= read.ReadAt + kClosedFileRetrySeconds);
    // The read is kept only on the same trading day and when no close has happened since.
    if (read.TradingDay == TradingDayOf(breed, now) && !closedSince)
        return;
    m_growing.erase(growing);
    m_barsByObject.erase(object);
    // Drops every cached date of this contract key, for day and minute bars alike, starting from
    // date 0.
    for (auto* byDate : {&m_dayBars, &m_minuteBars}) {
        for (auto it = byDate->lower_bound({key, 0}); it != byDate->end() && it->first.first == key;)
            it = byDate->erase(it);
    }
}

void CHisDownloader::DropUnclaimedTicks()
{
    const DWORD now = GetTickCount();
    // Parsed ticks that no reader claims within kUnclaimedTicksMs are dropped; the unsigned
    // subtraction handles tick-count wrap.
    std::erase_if(m_ticksByObject, [now](const auto& entry) { return now - entry.second.Tick >= kUnclaimedTicksMs; });
}

void CHisDownloader::ForgetDayTicks()
{
    CScopeLock lock(m_lock);
    m_ticksByObject.clear();
    std::erase_if(m_jobs, [](const Job& job) { return job.Kind == kTickJob; });
    // Jobs running now are marked unwanted, so Store discards their ticks when they finish.
    m_unwantedTicks = m_inProgress;
}

std::size_t CHisDownloader::HeldTickFiles()
{
    CScopeLock lock(m_lock);
    return m_ticksByObject.size();
}

std::size_t CHisDownloader::PendingJobs()
{
    CScopeLock lock(m_lock);
    // Counts queued jobs plus those a worker holds.
    return m_jobs.size() + m_inProgress.size();
}

void CHisDownloader::Fail(const Job& job, const Failure& failure)
{
    CScopeLock lock(m_lock);
    m_inProgress.erase(job.Object);
    m_unwantedTicks.erase(job.Object);
    // During a stop the failure is not recorded, so the object is not held back later.
    if (m_stop)
        return;
    Failure& entry = m_failed[job.Object];
    entry = failure;
    entry.Tick = GetTickCount();
    // Only transient failures lengthen the retry pause.
    if (!failure.Missing && !failure.Final)
        ++m_failuresInRow[job.Object];
}
