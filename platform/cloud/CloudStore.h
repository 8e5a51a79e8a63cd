// The object-store operations the market-data centre calls: start and stop of
// the HTTP I/O, request options made in an APR pool, get an object into a list
// of byte blocks and put one from such a list. Every request is signed with
// the temporary credentials in its options and bounded in time.
//
//   apr_pool_t* pool = nullptr;
//   apr_pool_create_ex(&pool, nullptr, nullptr, nullptr);
//   CloudRequestOptions* options = CloudRequestOptionsCreate(pool);
//   options->Endpoint = apr_pstrdup(pool, "http://127.0.0.1:9000");  ... credentials ...
//   CloudBlockList blocks;
//   CloudListInit(&blocks);
//   apr_table_t* replyHeaders = nullptr;
//   CloudStatus* s = CloudGetObjectToBuffer(options, "bucket", "a/b", nullptr, nullptr, &blocks, &replyHeaders);
//   if (CloudStatusIsOk(s)) ... the blocks in list order are the object ...
//   apr_pool_destroy(pool);
//
// Everything a request returns lives in the caller's pool.
#pragma once

#include <atomic>
#include <cstddef>

#include <apr_pools.h>
#include <apr_tables.h>

#include "platform/cloud/CloudApi.h"

// Status codes of failures that never reached an answer of the store.
constexpr int kCloudStatusInvalidArgument = -1;  // missing options, bucket or object, or a header with a line break
constexpr int kCloudStatusNotStarted = -2;       // CloudHttpStart was not called
constexpr int kCloudStatusTransportError = -3;   // no connection, time-out, broken reply
constexpr int kCloudStatusCancelled = -4;        // the controller's cancel flag turned true

struct CloudBlock {
    CloudBlock* Next = nullptr;
    char* Data = nullptr;
    std::size_t Length = 0;
};

struct CloudBlockList {
    CloudBlock* Head = nullptr;
    CloudBlock* Tail = nullptr;
};

// Bounds of one request; made in the options' pool with these defaults.
struct CloudHttpController {
    long ConnectTimeoutMs = 10000;
    long TotalTimeoutMs = 120000;
    // Optional; a request ends within about a second after it turns true.
    const std::atomic<bool>* Cancel = nullptr;
};

struct CloudRequestOptions {
    // "host[:port]", optionally with "http://" or "https://". A loopback or
    // numeric host is addressed path-style ("/bucket/object"), any other as
    // "bucket.host/object"; with IsCname the host is the bucket's own domain.
    const char* Endpoint = nullptr;
    const char* AccessKeyId = nullptr;
    const char* AccessKeySecret = nullptr;
    const char* SecurityToken = nullptr;  // sent as x-oss-security-token when not empty
    int IsCname = 0;
    CloudHttpController* Controller = nullptr;
    apr_pool_t* Pool = nullptr;
};

struct CloudStatus {
    int Code = 0;                        // the HTTP status, or one of kCloudStatus* above
    const char* ErrorCode = nullptr;     // from the store's XML error reply, else null
    const char* ErrorMessage = nullptr;
    const char* RequestId = nullptr;
};

inline bool CloudStatusIsOk(const CloudStatus* s)
{
    return s && s->Code > 0 && s->Code / 100 == 2;
}

// Once per process before any request (counted: every successful start needs
// one stop). 0 on success.
WQCLOUD_API int CloudHttpStart();
// Undoes one start; the last one releases the HTTP I/O. No request may run then.
WQCLOUD_API void CloudHttpStop();
// True between the first start and the last stop; APR pools can be made then.
WQCLOUD_API bool CloudHttpIsStarted();

// Options with their controller, both in pool; every text still null.
WQCLOUD_API CloudRequestOptions* CloudRequestOptionsCreate(apr_pool_t* pool);

WQCLOUD_API void CloudListInit(CloudBlockList* list);
// A block holding a copy of the bytes, in pool.
WQCLOUD_API CloudBlock* CloudBlockCreate(apr_pool_t* pool, const void* data, std::size_t length);
WQCLOUD_API void CloudListAppend(CloudBlockList* list, CloudBlock* block);
WQCLOUD_API std::size_t CloudListByteCount(const CloudBlockList* list);

// GET. On success the object's bytes are appended to buffer as blocks; the
// reply's headers go to *respHeaders (when given). headers adds request
// headers ("x-oss-" ones are signed); params adds query parameters.
WQCLOUD_API CloudStatus* CloudGetObjectToBuffer(const CloudRequestOptions* options, const char* bucket,
                                                const char* object, apr_table_t* headers, apr_table_t* params,
                                                CloudBlockList* buffer, apr_table_t** respHeaders);
// PUT of the blocks in list order as one object. headers adds request headers,
// such as user metadata "x-oss-meta-<name>".
WQCLOUD_API CloudStatus* CloudPutObjectFromBuffer(const CloudRequestOptions* options, const char* bucket,
                                                  const char* object, CloudBlockList* buffer, apr_table_t* headers,
                                                  apr_table_t** respHeaders);
