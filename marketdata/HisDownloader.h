// The history downloads: a job list served by eight worker threads that fetch
// history files from the object store (or their local copies below "\data\"),
// inflate and parse them and keep the results in memory, the temporary
// credentials they sign with, and the loads that answer 0 (copied), 1 (queued
// or loading: ask again) or -1 (failed).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "include/DC_Records.h"
#include "marketdata/DayTicks.h"
#include "marketdata/CloudCredentials.h"
#include "marketdata/ObjectStoreClient.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

class CHisDownloader {
public:
    enum BarKind { kDayBars = 0, kMinuteBars = 1 };
    enum JobKind { kTickJob = 0, kMinuteJob = 1, kDayJob = 2 };
    enum class StartResult { Started, KitFailed, AuthorizeFailed };

    static constexpr int kWorkerCount = 8;
    static constexpr DWORD kCredentialLifetimeMs = 1500000;  // reused for 25 minutes
    static constexpr std::int64_t kExpiryMarginSeconds = 60;  // renewed this long before they expire
    static constexpr DWORD kRetryWindowMs = 1000;             // failed gets are tried again this long
    static constexpr DWORD kRetryPauseMs = 10;
    // An object that failed for a reason other than "does not exist" or "not
    // a gzip file" is not asked for again for a while, then it is: the pause
    // starts at kFailedRetryFirstMs and doubles with every failure in a row,
    // up to kFailedRetryAfterMs, so that a chart waiting for it fills in soon
    // after the store answers again without the store being pressed meanwhile.
    static constexpr DWORD kFailedRetryFirstMs = 2000;
    static constexpr DWORD kFailedRetryAfterMs = 60000;
    // The pause after the given number of failures in a row.
    static DWORD FailedRetryPause(int failures);
    // An object the store does not have (404) is "no history" rather than a
    // failure: bar loads answer 0 with no bars, and the store is asked again
    // once this time has passed (the current month's file may come later).
    static constexpr DWORD kMissingRetryAfterMs = 300000;
    static constexpr DWORD kStopWaitMs = 5000;
    // The files that grow take in a trading day once it has closed. A read
    // counts as made after the close only when the file holds that day: the
    // store's clock may lag ours by any amount, and a file read before the
    // store closed the day lacks it. One read before the close is read again
    // by the first load after it; one read after the close without the day
    // is read again by the first load at least kClosedFileRetrySeconds after
    // that read. A file that still lacks the day kClosedFileSettleSeconds
    // after the close has none to hold (a contract that did not trade).
    static constexpr std::int64_t kClosedFileRetrySeconds = 5;
    static constexpr std::int64_t kClosedFileSettleSeconds = 600;
    // A parsed tick file waits this long for the load that asked for it, which
    // asks again every fraction of a second; one whose asker went away (a
    // replay that moved past the day, or closed) is dropped then.
    static constexpr DWORD kUnclaimedTicksMs = 30000;

    // serverNow: the market's clock (local time minus the server offset),
    // against which the credentials' expiration and the current month are read.
    CHisDownloader(ICloudCredentialSource* credentials, std::unique_ptr<CObjectStoreClient> store,
                   std::function<std::int64_t()> serverNow);
    ~CHisDownloader();
    CHisDownloader(const CHisDownloader&) = delete;
    CHisDownloader& operator=(const CHisDownloader&) = delete;

    // Once: the events, the object store's HTTP I/O, the first authorisation
    // and the eight workers. A failed start can be tried again.
    StartResult Start();
    // Ends the workers and waits for all of them before the HTTP I/O goes
    // down; the downloader is not started again.
    void Stop();
    bool IsStarted() const { return m_started.load(); }

    // Valid credentials: reused while young and not about to expire, else
    // fetched anew. Holds the lock during the web request. After a fetch
    // that failed (the login lapsed, the service refused or did not answer)
    // the service is not asked again until a pause has passed, which starts
    // at kAuthorizeRetryFirstMs and doubles with every failure in a row up to
    // kAuthorizeRetryMaxMs: every load of every chart asks for credentials,
    // and meanwhile they all answer "failed" at once.
    bool Authorize();
    // A new login of the program: the credentials, and the files that
    // failed for a reason other than being missing or broken, are asked for
    // at the next need, whatever pause the failures before it set.
    void LoginRenewed();
    static constexpr DWORD kAuthorizeRetryFirstMs = 2000;
    static constexpr DWORD kAuthorizeRetryMaxMs = 60000;
    // The last authorisation was refused by the service in order (not left
    // without an answer): no history comes until the user logs in again.
    bool AccessRefused() const { return m_refused.load(); }
    // Gets an object into out; 404 ends at once, other failures are tried
    // again for about a second, credentials the store rejects are renewed
    // once (a store that rejects them while none can be had is not asked
    // again). Without valid credentials the store is not asked: 0.
    bool DownloadObject(const char* bucket, const CString& object, std::vector<unsigned char>* out);
    // A configuration object inflated to text; empty when missing or broken.
    CString DownloadText(const CString& object);

    // 0 with the bars (none for a missing object), 1 loading, -1 failed.
    int LoadBars(int barKind, const DC_Contract* contract, int date, std::vector<DC_KData>* out);
    // A parsed tick file is handed out once; a second load fetches it again.
    // A missing tick file fails (-1): a day without ticks is a failed day.
    int LoadDayTicks(const DC_Contract* contract, int date, DC_DayTicks* out);
    // Drops the parsed tick files nobody took and the tick jobs not started
    // yet: whoever still waits for one queues it again.
    void ForgetDayTicks();

    // For tests: parsed tick files not taken yet; jobs queued or being fetched.
    std::size_t HeldTickFiles();
    std::size_t PendingJobs();

private:
    struct Job {
        CString LocalPath;
        CString Object;
        int Kind = kTickJob;
        int Date = 0;
        DC_Contract Contract;
        std::string Key;
    };
    struct Failure {
        DWORD Tick = 0;
        bool Final = false;
        bool Missing = false;  // the store has no such object (404)
    };
    enum ObjectStates { kStateLoading = 1, kStateFailed = -1, kStateNone = 2, kStateMissing = 3 };
    using DateKey = std::pair<std::string, int>;

    int Download(const char* bucket, const CString& object, std::vector<unsigned char>* out);
    CloudCredentials CurrentCredentials();
    // Authorize, under the lock; force asks the service even while the pause
    // after a failure runs (an explicit start).
    bool AuthorizeLocked(bool force);
    void ForgetCredentials(const CString& accessKeyId);
    bool CredentialsFresh() const;
    // The state of an object (ObjectStates): being fetched or queued, failed,
    // missing, or none of these. Under the lock.
    int ObjectState(const CString& object, const CString& localPath);
    void QueueJob(Job job);
    void WorkerLoop();
    bool TakeJob(Job* out);
    void RunJob(const Job& job);
    // The inflated text of the job's object, from its local copy or the store.
    bool FetchText(const Job& job, MappedVector<char>* text, Failure* failure);
    bool KeepsLocalCopy(const Job& job) const;
    // fetchedAt: the server time the object was asked for.
    void Store(const Job& job, const MappedVector<char>& text, std::int64_t fetchedAt);
    void Fail(const Job& job, const Failure& failure);
    void ForgetIfStale(const CString& object, const std::string& key, const DC_Breed& breed, std::int64_t now);
    // Under the lock.
    void DropUnclaimedTicks();

    ICloudCredentialSource* m_source;
    std::unique_ptr<CObjectStoreClient> m_store;
    std::function<std::int64_t()> m_serverNow;

    CRITICAL_SECTION m_lock;  // credentials, job list and caches
    CloudCredentials m_credentials;
    DWORD m_authTick = 0;
    bool m_authorized = false;
    std::atomic<bool> m_refused{false};
    // Failed credential fetches in a row, and when the last one failed.
    int m_authFailures = 0;
    DWORD m_authFailedTick = 0;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::unique_ptr<CEvent> m_jobEvent;   // auto-reset, "OSS"
    std::unique_ptr<CEvent> m_stopEvent;  // manual-reset, wakes every worker
    std::vector<std::unique_ptr<CThread>> m_workers;
    bool m_httpStarted = false;

    std::vector<Job> m_jobs;
    std::map<DateKey, std::vector<DC_KData>> m_minuteBars;  // current month's minute files
    std::map<DateKey, std::vector<DC_KData>> m_dayBars;
    std::map<CString, std::vector<DC_KData>> m_barsByObject;
    // Files that still grow (day files, the current month's minutes): the
    // trading day they were read on, whether they hold that day closed (or
    // were read long enough after its close), and when they were read.
    struct GrowingRead {
        int TradingDay = 0;
        bool AfterClose = false;
        std::int64_t ReadAt = 0;
    };
    std::map<CString, GrowingRead> m_growing;
    struct ParsedTicks {
        DC_DayTicks Quotes;
        DWORD Tick = 0;  // when it was parsed
    };
    std::map<CString, ParsedTicks> m_ticksByObject;
    // Objects being fetched when the tick files were forgotten: a tick file
    // among them is not kept unless it was asked for again meanwhile.
    std::set<CString> m_unwantedTicks;
    std::set<CString> m_inProgress;
    std::map<CString, Failure> m_failed;
    std::map<CString, int> m_failuresInRow;  // by object, until it is read
};
