/*
 * Wraps the cloud storage library's single-object get and put calls. Each request runs in its own
 * APR pool, which holds the request options and the copied credentials and is destroyed when the
 * call returns. No request is sent while the client's cancel flag is set or HTTP I/O has not been
 * started. Library statuses become ObjectStoreResult values, whose status and error code let
 * callers tell rejected credentials from other failures.
 */
#include "marketdata/ObjectStoreClient.h"

#include <apr_strings.h>

#include "platform/cloud/CloudStore.h"

namespace {

// A pool for one request, destroyed with it.
class RequestPool {
public:
    RequestPool()
    {
        // No pool is made while CloudHttpIsStarted reports false, and a failed creation leaves it
        // null; callers treat a null pool as not started.
        if (CloudHttpIsStarted() && apr_pool_create_ex(&m_pool, nullptr, nullptr, nullptr) != APR_SUCCESS)
            m_pool = nullptr;
    }
    ~RequestPool()
    {
        if (m_pool)
            apr_pool_destroy(m_pool);
    }
    RequestPool(const RequestPool&) = delete;
    RequestPool& operator=(const RequestPool&) = delete;
    apr_pool_t* get() const { return m_pool; }

private:
    apr_pool_t* m_pool = nullptr;
};

CloudRequestOptions* MakeOptions(apr_pool_t* pool, const CString& endpoint, const CloudCredentials& c,
                                 const std::atomic<bool>* cancel)
{
    CloudRequestOptions* o = CloudRequestOptionsCreate(pool);
    // The strings are copied into the pool, so they stay valid until the pool is destroyed. The
    // request's controller gets the client's cancel flag.
    o->Endpoint = apr_pstrdup(pool, endpoint.GetString());
    o->AccessKeyId = apr_pstrdup(pool, c.AccessKeyId.GetString());
    o->AccessKeySecret = apr_pstrdup(pool, c.AccessKeySecret.GetString());
    o->SecurityToken = apr_pstrdup(pool, c.SecurityToken.GetString());
    o->IsCname = 0;
    o->Controller->Cancel = cancel;
    return o;
}

ObjectStoreResult ResultOf(const CloudStatus* s)
{
    ObjectStoreResult r;
    // A null status maps to kCloudStatusInvalidArgument; the library's error code is copied only
    // when it has one.
    r.Status = s ? s->Code : kCloudStatusInvalidArgument;
    if (s && s->ErrorCode)
        r.ErrorCode = s->ErrorCode;
    return r;
}

}  // namespace

bool ObjectStoreResult::CredentialsRejected() const
{
    // Only a 403 carrying one of these two error codes counts as rejected credentials.
    return Status == 403 && (ErrorCode == "SecurityTokenExpired" || ErrorCode == "InvalidAccessKeyId");
}

ObjectStoreResult CObjectStoreClient::GetObject(const char* bucket, const CString& object,
                                                const CloudCredentials& credentials, std::vector<unsigned char>* out)
{
    RequestPool pool;
    if (m_cancel || !pool.get())
        return {kCloudStatusNotStarted, {}};
    CloudBlockList blocks;
    CloudListInit(&blocks);
    apr_table_t* replyHeaders = nullptr;
    const CloudStatus* s = CloudGetObjectToBuffer(MakeOptions(pool.get(), m_endpoint, credentials, &m_cancel), bucket,
                                                  object.GetString(), nullptr, nullptr, &blocks, &replyHeaders);
    ObjectStoreResult r = ResultOf(s);
    // out may be null to ask only for the status. On success it is cleared and filled by copying
    // each returned block in list order, after reserving their total byte count; on failure it is
    // left as it was.
    if (r.Succeeded() && out) {
        out->clear();
        out->reserve(CloudListByteCount(&blocks));
        for (const CloudBlock* b = blocks.Head; b; b = b->Next)
            out->insert(out->end(), b->Data, b->Data + b->Length);
    }
    return r;
}

ObjectStoreResult CObjectStoreClient::PutObject(const char* bucket, const CString& object,
                                                const CloudCredentials& credentials,
                                                const std::vector<unsigned char>& bytes,
                                                const std::vector<std::pair<std::string, std::string>>& headers)
{
    RequestPool pool;
    if (m_cancel || !pool.get())
        return {kCloudStatusNotStarted, {}};
    CloudBlockList blocks;
    CloudListInit(&blocks);
    // The bytes go as a single block. The header table is sized for the caller's headers plus one,
    // and apr_table_set keeps one value per name, the last one given.
    CloudListAppend(&blocks, CloudBlockCreate(pool.get(), bytes.data(), bytes.size()));
    apr_table_t* table = apr_table_make(pool.get(), static_cast<int>(headers.size()) + 1);
    for (const auto& [name, value] : headers)
        apr_table_set(table, name.c_str(), value.c_str());
    apr_table_t* replyHeaders = nullptr;
    return ResultOf(CloudPutObjectFromBuffer(MakeOptions(pool.get(), m_endpoint, credentials, &m_cancel), bucket,
                                             object.GetString(), &blocks, table, &replyHeaders));
}

int CObjectStoreClient::StartHttpIo()
{
    // Requests return kCloudStatusNotStarted while CloudHttpIsStarted reports false, because
    // RequestPool makes no pool then.
    return CloudHttpStart();
}

void CObjectStoreClient::StopHttpIo()
{
    CloudHttpStop();
}
