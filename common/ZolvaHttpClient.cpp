/*
 * Runs HTTP GET requests through HttpGet, either on the caller's thread or on one detached worker
 * per request, and masks secret values in the URLs it logs. Each request's cancel callback also
 * checks a client-wide abort flag, which CancelAll raises while it waits. An asynchronous request
 * lives as a shared Job in m_pending from before its thread starts until after its single
 * delivery. Each Job's own lock orders that delivery against CancelRequests.
 */
#include "common/ZolvaHttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "common/CodePages.h"
#include "common/Log.h"
#include "platform/base/Thread.h"
#include "platform/net/HttpGet.h"

namespace {

constexpr const char* kUserAgent = "ZolvaHttpClient";
constexpr std::size_t kReadBlock = 1023;
constexpr const char* kMask = "***";

// Query parameters and JSON members whose values never reach a log.
constexpr const char* kSecretParameters[] = {"password", "pwd", "random", "code", "token", "nuvoratoken",
                                             "accesskeysecret", "securitytoken"};
constexpr const char* kSecretMembers[] = {"password", "pwd", "random", "token", "nuvoratoken",
                                          "accesskeysecret", "securitytoken"};

// The word is lowercase, so only the text side is folded; the result is false when the word would
// run past the end.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* word)
{
    std::size_t n = std::strlen(word);
    if (at + n > text.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i])
            return false;
    }
    return true;
}

// "name=value" after '?', '&' or the start of the text.
void MaskParameters(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i - 1] != '?' && text[i - 1] != '&')
            continue;
        for (const char* name : kSecretParameters) {
            std::size_t n = std::strlen(name);
            // The name must be followed directly by '=', so "pwdx=1" does not match, and the first
            // name that matches wins.
            if (!StartsWithNoCase(text, i, name) || i + n >= text.size() || text[i + n] != '=')
                continue;
            std::size_t begin = i + n + 1;
            // Example: "?pwd=abc&x=1" becomes "?pwd=***&x=1"; an empty value, as in "pwd=&", is
            // left as it is.
            std::size_t end = text.find_first_of("&# \t\r\n\"'", begin);
            if (end == std::string::npos)
                end = text.size();
            if (end > begin)
                text.replace(begin, end - begin, kMask);
            break;
        }
    }
}

// "name" : "value" (or a bare value) inside JSON text.
void MaskMembers(std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"')
            continue;
        for (const char* name : kSecretMembers) {
            std::size_t n = std::strlen(name);
            if (!StartsWithNoCase(text, i + 1, name) || i + n + 1 >= text.size() || text[i + n + 1] != '"')
                continue;
            std::size_t at = text.find_first_not_of(" \t\r\n", i + n + 2);
            // A matching quoted string with no colon after it is a value rather than a key, so no
            // other name is tried at this quote.
            if (at == std::string::npos || text[at] != ':')
                break;
            at = text.find_first_not_of(" \t\r\n", at + 1);
            if (at == std::string::npos)
                break;
            std::size_t begin = at;
            std::size_t end;
            if (text[at] == '"') {
                begin = at + 1;
                end = begin;
                // Each backslash is stepped over together with the character after it, so an
                // escaped quote does not end the value: "token": "a\"b" becomes "token": "***".
                while (end < text.size() && text[end] != '"')
                    end += text[end] == '\\' ? 2 : 1;
                end = std::min(end, text.size());
            } else {
                end = text.find_first_of(",}] \t\r\n", begin);
                if (end == std::string::npos)
                    end = text.size();
            }
            if (end > begin)
                text.replace(begin, end - begin, kMask);
            // Scanning resumes from the start of the masked value rather than inside the old,
            // longer value.
            i = begin;
            break;
        }
    }
}

}  // namespace

struct ZolvaHttpClient::Job {
    CString url;
    IUrlListener* listener = nullptr;
    // It is recursive so that an OnUrlResponse that calls CancelRequests for its own listener, on
    // the same worker thread, does not deadlock.
    std::recursive_mutex deliver;  // held while the listener is called
    // Set after the single delivery as well as on withdrawal, so a job's listener is called at
    // most once.
    bool withdrawn = false;
};

ZolvaHttpClient* ZolvaHttpClient::Instance()
{
    // Workers may still run while the process exits, so the client is never destroyed.
    static ZolvaHttpClient* client = new ZolvaHttpClient;
    return client;
}

CString ZolvaHttpClient::OpenUrl(CString url)
{
    return OpenUrl(url, nullptr);
}

CString ZolvaHttpClient::OpenUrl(CString url, const std::atomic<bool>* cancel)
{
    WriteLog("OpenUrl:" + MaskSecrets(url));
    ZolvaHttpReply reply = Fetch(url, {}, cancel);
    if (!reply.Opened) {
        WriteLog("Open Url Error");
        return CString();
    }
    CString text = ReplyText(reply.Bytes);
    if (text.IsEmpty())
        WriteLog("Response text empty");
    return text;
}

ZolvaHttpReply ZolvaHttpClient::Fetch(const CString& url, const std::vector<std::string>& headers,
                                      const std::atomic<bool>* cancel)
{
    HttpRequest request;
    request.Url = url.ToStdString();
    request.UserAgent = kUserAgent;
    request.Headers = headers;
    // Timeouts are read for each request, so SetTimeouts only affects requests fetched after it.
    request.ConnectTimeoutMs = m_connectMs.load();
    request.TotalTimeoutMs = m_totalMs.load();
    // The request polls this; it is true once CancelAll raises m_abort or once the caller's flag,
    // when one is given, becomes true. Capturing this relies on the instance living until the
    // process ends.
    request.Cancelled = [this, cancel] { return m_abort.load() || (cancel && cancel->load()); };
    HttpResponse response = HttpGet(request);
    ZolvaHttpReply reply;
    reply.Opened = response.Opened;
    reply.Bytes = std::move(response.Body);
    return reply;
}

void ZolvaHttpClient::OpenUrlAsync(CString url, IUrlListener* listener)
{
    auto job = std::make_shared<Job>();
    job->url = url;
    job->listener = listener;
    {
        std::lock_guard<std::mutex> guard(m_jobsLock);
        // The job is registered before its thread starts, so CancelRequests and CancelAll see it
        // from the start.
        m_pending.push_back(job);
    }
    // The lambda's copy of the shared pointer keeps the job alive after it leaves m_pending.
    std::unique_ptr<CThread> thread = StartThread([this, job] { RunJob(job); });
    if (thread) {
        thread->Detach();
        return;
    }
    // No thread could be started: the listener still hears once, with an empty reply.
    WriteLog("Open Url Error");
    FinishJob(job);
}

void ZolvaHttpClient::RunJob(const std::shared_ptr<Job>& job)
{
    CString reply = OpenUrl(job->url);
    {
        std::lock_guard<std::recursive_mutex> guard(job->deliver);
        if (!job->withdrawn && job->listener)
            job->listener->OnUrlResponse(job->url, reply);
        job->withdrawn = true;
    }
    // The job leaves m_pending only after its delivery, and the notification wakes CancelAll's
    // wait.
    std::lock_guard<std::mutex> guard(m_jobsLock);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), job), m_pending.end());
    m_jobsDone.notify_all();
}

void ZolvaHttpClient::FinishJob(const std::shared_ptr<Job>& job)
{
    {
        std::lock_guard<std::recursive_mutex> guard(job->deliver);
        if (!job->withdrawn && job->listener)
            job->listener->OnUrlResponse(job->url, CString());
        job->withdrawn = true;
    }
    std::lock_guard<std::mutex> guard(m_jobsLock);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), job), m_pending.end());
    m_jobsDone.notify_all();
}

void ZolvaHttpClient::CancelRequests(IUrlListener* listener)
{
    std::vector<std::shared_ptr<Job>> jobs;
    {
        std::lock_guard<std::mutex> guard(m_jobsLock);
        // Matching jobs are only copied under m_jobsLock, which is released before any delivery
        // lock is taken. RunJob likewise releases the delivery lock before taking m_jobsLock, so
        // the two locks are never held in opposite order.
        for (const auto& job : m_pending) {
            if (job->listener == listener)
                jobs.push_back(job);
        }
    }
    // Taking each job's delivery lock waits for a reply being delivered right now.
    for (const auto& job : jobs) {
        std::lock_guard<std::recursive_mutex> guard(job->deliver);
        job->withdrawn = true;
    }
}

bool ZolvaHttpClient::CancelAll(DWORD waitMs)
{
    // Every Fetch in flight sees the abort through its cancel callback, synchronous calls and any
    // request started during the wait included.
    m_abort = true;
    std::unique_lock<std::mutex> lock(m_jobsLock);
    bool idle = m_jobsDone.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_pending.empty(); });
    m_abort = false;
    return idle;
}

void ZolvaHttpClient::SetTimeouts(DWORD connectMs, DWORD totalMs)
{
    m_connectMs = connectMs;
    m_totalMs = totalMs;
}

CString ZolvaHttpClient::MaskSecrets(const CString& text)
{
    std::string masked = text.ToStdString();
    MaskParameters(masked);
    MaskMembers(masked);
    return CString(masked);
}

CString ZolvaHttpClient::ReplyText(const std::string& body)
{
    std::string collected;
    collected.reserve(body.size());
    // Example: a 2000-byte body with a NUL at byte 10 keeps bytes 0 to 9, drops the rest of the
    // first 1023-byte block, and keeps the second block whole if it has no NUL.
    for (std::size_t at = 0; at < body.size(); at += kReadBlock) {
        std::size_t length = std::min(kReadBlock, body.size() - at);
        const char* block = body.data() + at;
        const void* nul = std::memchr(block, '\0', length);
        collected.append(block, nul ? static_cast<const char*>(nul) - block : length);
    }
    return CString(Utf8ToAnsi(collected.c_str()));
}
