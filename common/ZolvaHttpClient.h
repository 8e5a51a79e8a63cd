// The HTTP client of a deliverable: plain GET requests whose reply bodies come
// back as text in the ANSI code page, either on the calling thread or on a
// worker thread of their own that answers an IUrlListener.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Receiver of an asynchronous reply; called on the request's worker thread.
class IUrlListener {
public:
    virtual void OnUrlResponse(CString url, CString reply) = 0;
};

// A raw reply for the callers that need headers or bytes.
struct ZolvaHttpReply {
    bool Opened = false;  // the server answered (whatever the status)
    std::string Bytes;
};

class ZolvaHttpClient {
public:
    // The deliverable's client, created on the first call (from any thread) and
    // kept until the process ends.
    static ZolvaHttpClient* Instance();

    // GET with the query already encoded by the caller. The reply body in the
    // ANSI code page; empty when the request could not be opened.
    CString OpenUrl(CString url);
    // The same, ended at once when *cancel becomes true (the owner shuts down).
    CString OpenUrl(CString url, const std::atomic<bool>* cancel);
    // One GET with extra header lines ("Name: value"); bytes as sent. Not logged.
    ZolvaHttpReply Fetch(const CString& url, const std::vector<std::string>& headers,
                         const std::atomic<bool>* cancel = nullptr);

    // Starts the request on a thread of its own and returns at once; the
    // listener gets the reply (empty when it failed) exactly once, unless it
    // was withdrawn by CancelRequests first.
    void OpenUrlAsync(CString url, IUrlListener* listener);
    // Withdraws the listener from every reply still pending. When this returns,
    // no reply is being delivered to it and none will be; a listener calls it
    // in its destructor, before it takes locks that its OnUrlResponse takes.
    void CancelRequests(IUrlListener* listener);
    // Ends every running request at once and waits up to waitMs for the
    // asynchronous workers to finish; true when none is left. Requests started
    // afterwards run normally.
    bool CancelAll(DWORD waitMs);

    // Bounds of every later request.
    void SetTimeouts(DWORD connectMs, DWORD totalMs);

    // The text with the values of secret query parameters and JSON members
    // (passwords, SMS codes, tokens, key secrets) replaced by "***", for logs.
    static CString MaskSecrets(const CString& text);
    // A reply body as the client hands it out: each block of 1023 bytes up to
    // its first NUL (replies are text), converted from UTF-8.
    static CString ReplyText(const std::string& body);

private:
    struct Job;
    ZolvaHttpClient() = default;
    void RunJob(const std::shared_ptr<Job>& job);
    void FinishJob(const std::shared_ptr<Job>& job);

    std::atomic<DWORD> m_connectMs{10000};
    std::atomic<DWORD> m_totalMs{30000};
    std::atomic<bool> m_abort{false};
    std::mutex m_jobsLock;  // guards the pending jobs
    std::condition_variable m_jobsDone;
    std::vector<std::shared_ptr<Job>> m_pending;
};
