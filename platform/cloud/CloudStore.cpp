/*
 * Sends single-object GET and PUT requests to the store through libcurl, allocating every result
 * in the caller's APR pool. CloudHttpStart must run first: it initialises APR and libcurl once for
 * any number of callers, and until then Perform answers kCloudStatusNotStarted. Perform checks its
 * arguments, builds the address and the signed header list, and streams an upload from a block
 * list. It gathers the body and response headers into pool blocks and a table, then turns the HTTP
 * code and any XML error reply into a CloudStatus.
 */
#include "platform/cloud/CloudStore.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <apr_general.h>
#include <apr_strings.h>
#include <curl/curl.h>

#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudErrorReply.h"
#include "platform/cloud/CloudSignature.h"

namespace {

// Guards g_starts, the number of Start calls not yet matched by Stop; g_started mirrors count > 0
// so Perform can read it without the lock.
std::mutex g_startLock;
int g_starts = 0;
std::atomic<bool> g_started{false};

template <class T>
T* PoolNew(apr_pool_t* pool)
{
    // Placement new into pool memory: the object lives as long as the pool, and nothing here runs
    // its destructor.
    return new (apr_palloc(pool, sizeof(T))) T();
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HasLineBreak(const char* s)
{
    for (; s && *s; ++s) {
        if (*s == '\r' || *s == '\n')
            return true;
    }
    return false;
}

// Bucket names are lower-case letters, digits and hyphens: nothing that could
// change the host or the path a request goes to.
bool IsBucketName(const char* bucket)
{
    const std::string b = bucket ? bucket : "";
    if (b.size() < 3 || b.size() > 63)
        return false;
    for (char c : b) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

CloudStatus* MakeStatus(apr_pool_t* pool, int code)
{
    CloudStatus* s = PoolNew<CloudStatus>(pool);
    s->Code = code;
    return s;
}

// One request on the wire: what goes out and what comes back.
struct Exchange {
    apr_pool_t* Pool = nullptr;
    CloudBlockList Body;
    apr_table_t* Headers = nullptr;
    // The upload block being sent and the offset into it, both advanced by OnSend; Sending becomes
    // null once the whole list is sent.
    const CloudBlock* Sending = nullptr;
    std::size_t SendOffset = 0;
    const std::atomic<bool>* Cancel = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    // Each chunk is copied into a new pool block because libcurl reuses its buffer. Returning n
    // accepts the chunk; any other count would abort the transfer.
    if (n > 0)
        CloudListAppend(&x->Body, CloudBlockCreate(x->Pool, data, n));
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // Every status line starts a new response, so only the headers of the final one stay in the
    // table.
    if (line.compare(0, 5, "HTTP/") == 0) {
        apr_table_clear(x->Headers);  // a new response (after "100 Continue")
        return n;
    }
    const std::size_t colon = line.find(':');
    // Lines with no name before a colon, such as the blank line that ends the headers, are
    // skipped, and leading blanks of the value are dropped.
    if (colon != std::string::npos && colon > 0) {
        const std::size_t v = line.find_first_not_of(" \t", colon + 1);
        apr_table_add(x->Headers, line.substr(0, colon).c_str(), v == std::string::npos ? "" : line.c_str() + v);
    }
    return n;
}

size_t OnSend(char* buffer, size_t size, size_t count, void* user)
{
    auto* x = static_cast<Exchange*>(user);
    const std::size_t room = size * count;
    std::size_t written = 0;
    // Fills the buffer across block boundaries. Example: room 16 with two 10-byte blocks copies 10
    // bytes from the first and 6 from the second, leaving SendOffset at 6. The next call copies
    // the last 4 bytes, and the call after that returns 0, which ends the upload.
    while (written < room && x->Sending) {
        const std::size_t left = x->Sending->Length - x->SendOffset;
        const std::size_t n = left < room - written ? left : room - written;
        std::memcpy(buffer + written, x->Sending->Data + x->SendOffset, n);
        written += n;
        x->SendOffset += n;
        if (x->SendOffset == x->Sending->Length) {
            x->Sending = x->Sending->Next;
            x->SendOffset = 0;
        }
    }
    return written;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* x = static_cast<Exchange*>(user);
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Perform reports
    // as kCloudStatusCancelled.
    return x->Cancel && x->Cancel->load() ? 1 : 0;
}

std::string Joined(const CloudBlockList& list)
{
    std::string out;
    for (const CloudBlock* b = list.Head; b; b = b->Next)
        out.append(b->Data, b->Length);
    return out;
}

// The request headers to send and to sign. False for a header that would
// break the request apart.
struct RequestHeaders {
    std::string ContentType;
    std::string ContentMd5;
    std::map<std::string, std::string> Oss;   // lower-case names
    std::vector<std::string> Other;           // whole lines
};

bool CollectHeaders(apr_table_t* table, RequestHeaders* out)
{
    if (!table)
        return true;
    const apr_array_header_t* items = apr_table_elts(table);
    const auto* entries = reinterpret_cast<const apr_table_entry_t*>(items->elts);
    for (int i = 0; i < items->nelts; ++i) {
        if (!entries[i].key || HasLineBreak(entries[i].key) || HasLineBreak(entries[i].val))
            return false;
        const std::string name = Lower(entries[i].key);
        const std::string value = entries[i].val ? entries[i].val : "";
        // Names match in any case, and for these signed headers a later duplicate overwrites an
        // earlier one. Other headers keep their own spelling and are all sent.
        if (name == "content-type")
            out->ContentType = value;
        else if (name == "content-md5")
            out->ContentMd5 = value;
        else if (name.compare(0, 6, "x-oss-") == 0)
            out->Oss[name] = value;
        else if (name == "date" || name == "authorization" || name == "host")
            continue;  // the request sets these itself
        else
            out->Other.push_back(std::string(entries[i].key) + ": " + value);
    }
    return true;
}

std::string QueryOf(apr_table_t* params)
{
    if (!params)
        return {};
    std::string query;
    const apr_array_header_t* items = apr_table_elts(params);
    const auto* entries = reinterpret_cast<const apr_table_entry_t*>(items->elts);
    for (int i = 0; i < items->nelts; ++i) {
        if (!entries[i].key)
            continue;
        // Keys and values are encoded like object names, and a key with an empty value is sent
        // bare. Example: k="a b", f="" gives "?k=a%20b&f".
        query += query.empty() ? "?" : "&";
        query += CloudEncodeObjectName(entries[i].key);
        if (entries[i].val && *entries[i].val)
            query += "=" + CloudEncodeObjectName(entries[i].val);
    }
    return query;
}

struct Call {
    const char* Verb;
    const CloudRequestOptions* Options;
    const char* Bucket;
    const char* Object;
    apr_table_t* Headers;
    apr_table_t* Params;
    const CloudBlockList* Upload;
};

curl_slist* BuildHeaderList(const Call& call, RequestHeaders& h)
{
    const CloudRequestOptions& o = *call.Options;
    // Added before signing, so the token header is part of the string to sign.
    if (o.SecurityToken && *o.SecurityToken)
        h.Oss["x-oss-security-token"] = o.SecurityToken;
    // An upload always carries a Content-Type and a Content-MD5. When the caller gave no MD5, it
    // is computed over all blocks joined into one string.
    if (call.Upload) {
        if (h.ContentType.empty())
            h.ContentType = "application/octet-stream";
        if (h.ContentMd5.empty())
            h.ContentMd5 = CloudContentMd5(Joined(*call.Upload));
    }
    CloudSignedParts parts;
    parts.Verb = call.Verb;
    parts.ContentMd5 = h.ContentMd5;
    parts.ContentType = h.ContentType;
    // One date serves both the signature and the Date header, so the two cannot differ.
    parts.Date = CloudHttpDate(static_cast<long long>(std::time(nullptr)));
    parts.OssHeaders = h.Oss;
    parts.Resource = CloudResource(call.Bucket, call.Object);

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) { list = curl_slist_append(list, line.c_str()); };
    add("Date: " + parts.Date);
    add("Authorization: " +
        CloudAuthorization(o.AccessKeyId ? o.AccessKeyId : "", o.AccessKeySecret ? o.AccessKeySecret : "", parts));
    // "Content-Type:" with nothing after it keeps the library from adding one of its own.
    add(h.ContentType.empty() ? "Content-Type:" : "Content-Type: " + h.ContentType);
    if (!h.ContentMd5.empty())
        add("Content-MD5: " + h.ContentMd5);
    for (const auto& [name, value] : h.Oss)
        add(name + ": " + value);
    for (const std::string& line : h.Other)
        add(line);
    // An empty Expect: keeps libcurl from sending Expect: 100-continue and waiting for the interim
    // reply before uploading.
    add("Expect:");
    return list;
}

CloudStatus* Perform(const Call& call, CloudBlockList* buffer, apr_table_t** respHeaders)
{
    const CloudRequestOptions* o = call.Options;
    // Without a pool there is nowhere to allocate a status, so the caller gets null.
    if (!o || !o->Pool)
        return nullptr;
    apr_pool_t* pool = o->Pool;
    // Arguments are checked before the start flag, so a bad argument is reported as invalid even
    // before CloudHttpStart.
    if (!o->Endpoint || !IsBucketName(call.Bucket) || !call.Object || !*call.Object || HasLineBreak(call.Object))
        return MakeStatus(pool, kCloudStatusInvalidArgument);
    if (!g_started.load())
        return MakeStatus(pool, kCloudStatusNotStarted);
    const std::string url = CloudObjectUrl(o->Endpoint, call.Bucket, call.Object, o->IsCname != 0);
    RequestHeaders headers;
    if (url.empty() || !CollectHeaders(call.Headers, &headers) || HasLineBreak(o->SecurityToken) ||
        HasLineBreak(o->AccessKeyId))
        return MakeStatus(pool, kCloudStatusInvalidArgument);
    const CloudHttpController defaults;
    const CloudHttpController& control = o->Controller ? *o->Controller : defaults;
    // A cancellation requested before the call returns at once, without opening a connection.
    if (control.Cancel && control.Cancel->load())
        return MakeStatus(pool, kCloudStatusCancelled);

    Exchange x;
    x.Pool = pool;
    x.Headers = apr_table_make(pool, 8);
    x.Cancel = control.Cancel;
    CURL* curl = curl_easy_init();
    if (!curl)
        return MakeStatus(pool, kCloudStatusTransportError);
    curl_slist* list = BuildHeaderList(call, headers);
    const std::string target = url + QueryOf(call.Params);
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Keeps libcurl from using signals for time-outs, which multi-threaded use of libcurl needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Loopback endpoints are reached directly, even when a proxy is configured in the environment.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, control.ConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, control.TotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
    // Progress reporting must be on for OnProgress, and so for cancellation, to run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x);
    if (call.Upload) {
        x.Sending = call.Upload->Head;
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnSend);
        curl_easy_setopt(curl, CURLOPT_READDATA, &x);
        // With the exact size known, libcurl sends a Content-Length instead of chunked encoding.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(CloudListByteCount(call.Upload)));
    }
    const CURLcode rc = curl_easy_perform(curl);
    long http = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);

    // After a transport error no response headers are handed out, and *respHeaders is left as it
    // was.
    if (rc != CURLE_OK)
        return MakeStatus(pool, rc == CURLE_ABORTED_BY_CALLBACK ? kCloudStatusCancelled : kCloudStatusTransportError);
    CloudStatus* status = MakeStatus(pool, static_cast<int>(http));
    // Response headers are returned for every HTTP status, whether it is a success or not.
    if (respHeaders)
        *respHeaders = x.Headers;
    if (CloudStatusIsOk(status)) {
        if (buffer) {
            // Received blocks are relinked onto the caller's list, not copied. next is read first
            // because CloudListAppend clears b->Next.
            for (CloudBlock* b = x.Body.Head; b;) {
                CloudBlock* next = b->Next;
                b->Next = nullptr;
                CloudListAppend(buffer, b);
                b = next;
            }
        }
        return status;
    }
    CloudErrorReply reply;
    // When a failed request's body is an XML error reply, its fields fill the status; apr_pstrdup
    // copies them into the pool so they outlive reply.
    if (ParseCloudErrorReply(Joined(x.Body), &reply)) {
        status->ErrorCode = apr_pstrdup(pool, reply.Code.c_str());
        status->ErrorMessage = apr_pstrdup(pool, reply.Message.c_str());
        status->RequestId = apr_pstrdup(pool, reply.RequestId.c_str());
    }
    return status;
}

}  // namespace

int CloudHttpStart()
{
    std::lock_guard<std::mutex> guard(g_startLock);
    // Only the first caller initialises. If libcurl fails, APR is undone and the count stays 0, so
    // a later call tries again.
    if (g_starts == 0) {
        if (apr_initialize() != APR_SUCCESS)
            return -1;
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            apr_terminate();
            return -1;
        }
        g_started = true;
    }
    ++g_starts;
    return 0;
}

void CloudHttpStop()
{
    std::lock_guard<std::mutex> guard(g_startLock);
    // A Stop with no matching Start is ignored. The last Stop clears the flag before the global
    // cleanup, so new requests report kCloudStatusNotStarted.
    if (g_starts == 0 || --g_starts > 0)
        return;
    g_started = false;
    curl_global_cleanup();
    apr_terminate();
}

bool CloudHttpIsStarted()
{
    return g_started.load();
}

CloudRequestOptions* CloudRequestOptionsCreate(apr_pool_t* pool)
{
    if (!pool)
        return nullptr;
    CloudRequestOptions* options = PoolNew<CloudRequestOptions>(pool);
    // The controller is allocated together with the options, so Perform always finds one to read.
    options->Controller = PoolNew<CloudHttpController>(pool);
    options->Pool = pool;
    return options;
}

void CloudListInit(CloudBlockList* list)
{
    if (list)
        *list = CloudBlockList();
}

CloudBlock* CloudBlockCreate(apr_pool_t* pool, const void* data, std::size_t length)
{
    CloudBlock* block = PoolNew<CloudBlock>(pool);
    // An empty block still gets one byte of pool memory, and nothing is copied into it.
    block->Data = static_cast<char*>(apr_palloc(pool, length ? length : 1));
    if (length)
        std::memcpy(block->Data, data, length);
    block->Length = length;
    return block;
}

void CloudListAppend(CloudBlockList* list, CloudBlock* block)
{
    if (!list || !block)
        return;
    // Next is cleared, so a block taken from another list ends this one; Tail makes each append
    // constant time.
    block->Next = nullptr;
    if (list->Tail)
        list->Tail->Next = block;
    else
        list->Head = block;
    list->Tail = block;
}

std::size_t CloudListByteCount(const CloudBlockList* list)
{
    std::size_t n = 0;
    for (const CloudBlock* b = list ? list->Head : nullptr; b; b = b->Next)
        n += b->Length;
    return n;
}

CloudStatus* CloudGetObjectToBuffer(const CloudRequestOptions* options, const char* bucket, const char* object,
                                    apr_table_t* headers, apr_table_t* params, CloudBlockList* buffer,
                                    apr_table_t** respHeaders)
{
    // With no upload list this is a plain GET; received blocks are appended to buffer only on
    // success.
    return Perform(Call{"GET", options, bucket, object, headers, params, nullptr}, buffer, respHeaders);
}

CloudStatus* CloudPutObjectFromBuffer(const CloudRequestOptions* options, const char* bucket, const char* object,
                                      CloudBlockList* buffer, apr_table_t* headers, apr_table_t** respHeaders)
{
    // A null buffer becomes an empty list, so the request is still an upload: Content-Length 0,
    // the default Content-Type and the MD5 of no bytes.
    static const CloudBlockList kEmpty;
    return Perform(Call{"PUT", options, bucket, object, headers, nullptr, buffer ? buffer : &kEmpty}, nullptr,
                   respHeaders);
}
