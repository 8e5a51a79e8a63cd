/*
 * Runs blocking GET requests with libcurl, each on its own easy handle joined to one process-wide
 * share of cookies and resolved host names. SharedStore creates that share once, after libcurl's
 * global initialisation, and guards each kind of shared data with its own mutex. HttpGet sets
 * common limits, the header lines, body collection and, when a cancel test is given, a progress
 * hook that aborts the transfer; the reply's status code decides whether it counts as opened.
 * ClearHttpCookies uses a short-lived handle on the same share to erase all cookies.
 */
#include "platform/net/HttpGet.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// The process-wide share: cookies (the web service knows its logged-in user by
// a session cookie) and resolved host names. libcurl calls these hooks around
// every use of the shared data, from any thread.
class SharedStore {
public:
    static SharedStore& Get()
    {
        static SharedStore* store = new SharedStore;  // requests may still run while the process exits
        return *store;
    }

    CURLSH* Handle() const { return m_share; }

private:
    SharedStore()
    {
        // Global initialisation has to come before any easy handle; EasyHandle calls Get first for
        // this reason.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedStore::Lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedStore::Unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<SharedStore*>(self)->MutexFor(data).lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* self) { static_cast<SharedStore*>(self)->MutexFor(data).unlock(); }

    std::mutex& MutexFor(curl_lock_data data)
    {
        int index = static_cast<int>(data);
        // Any lock kind outside the table falls back to the first mutex rather than indexing out
        // of range.
        if (index < 0 || index >= CURL_LOCK_DATA_LAST)
            index = 0;
        return m_locks[index];
    }

    CURLSH* m_share = nullptr;
    // One mutex per kind of shared data, so cookie and name-lookup users do not wait for each
    // other.
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

size_t Collect(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    // Returning the full count tells libcurl that every byte was taken; any other count would
    // abort the transfer.
    return size * count;
}

int CheckCancel(void* request, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<const HttpRequest*>(request)->Cancelled() ? 1 : 0;
}

struct EasyHandle {
    // The comma operator builds the shared store, and with it the global libcurl initialisation,
    // before curl_easy_init runs.
    EasyHandle() : handle((SharedStore::Get(), curl_easy_init())) {}
    ~EasyHandle()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }
    CURL* handle;
};

struct HeaderList {
    ~HeaderList() { curl_slist_free_all(list); }
    curl_slist* list = nullptr;
};

void SetCommonOptions(CURL* curl, const HttpRequest& request)
{
    curl_easy_setopt(curl, CURLOPT_SHARE, SharedStore::Get().Handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on, reading no file
    // Without signals libcurl does not use them for its time-outs, which matters when requests run
    // on many threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Both the first address and every redirect target are limited to http and https.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.TotalTimeoutMs));
    if (!request.UserAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent.c_str());
}

}  // namespace

HttpResponse HttpGet(const HttpRequest& request)
{
    HttpResponse response;
    // A request cancelled before it starts returns with Opened false and an empty body.
    if (request.Cancelled && request.Cancelled())
        return response;
    EasyHandle easy;
    if (!easy.handle)
        return response;
    CURL* curl = easy.handle;
    SetCommonOptions(curl, request);
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);

    HeaderList headers;
    for (const std::string& line : request.Headers)
        headers.list = curl_slist_append(headers.list, line.c_str());
    if (headers.list)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.Body);
    if (request.Cancelled) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckCancel);
        // The cast only fits the callback's parameter type; CheckCancel just reads the request.
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<HttpRequest*>(&request));
    }

    // The transfer's result code is not used; the response code read next decides the outcome.
    curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.Status = status;
    // libcurl reports code 0 when no reply arrived, so any positive code means the request was
    // opened.
    response.Opened = status > 0;
    if (!response.Opened)
        response.Body.clear();
    return response;
}

void ClearHttpCookies()
{
    EasyHandle easy;
    if (!easy.handle)
        return;
    curl_easy_setopt(easy.handle, CURLOPT_SHARE, SharedStore::Get().Handle());
    curl_easy_setopt(easy.handle, CURLOPT_COOKIEFILE, "");
    // The cookie engine must be on for this handle before "ALL" can erase every cookie in the
    // shared store.
    curl_easy_setopt(easy.handle, CURLOPT_COOKIELIST, "ALL");
}
