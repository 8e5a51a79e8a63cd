// The centre's requests to the object store: each one makes its own APR pool
// and request options (endpoint, credentials, no CNAME), gets an object into
// memory or puts one from memory, and destroys the pool again. Virtual so that
// tests can stand in for the store.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "marketdata/CloudCredentials.h"
#include "platform/base/CString.h"

struct ObjectStoreResult {
    int Status = 0;         // HTTP status, or a negative code when no answer came
    std::string ErrorCode;  // the store's own error code ("NoSuchKey", ...), when it sent one

    bool Succeeded() const { return Status > 0 && Status / 100 == 2; }
    // The store refused the credentials as out of date or unknown.
    bool CredentialsRejected() const;
};

class CObjectStoreClient {
public:
    static constexpr const char* kHistoryBucket = "nuvora";
    static constexpr const char* kUserBucket = "duvadiva";

    explicit CObjectStoreClient(const CString& endpoint) : m_endpoint(endpoint) {}
    virtual ~CObjectStoreClient() = default;
    CObjectStoreClient(const CObjectStoreClient&) = delete;
    CObjectStoreClient& operator=(const CObjectStoreClient&) = delete;

    // On success the object's bytes replace *out.
    virtual ObjectStoreResult GetObject(const char* bucket, const CString& object, const CloudCredentials& credentials,
                                        std::vector<unsigned char>* out);
    // headers: extra request headers such as user metadata.
    virtual ObjectStoreResult PutObject(const char* bucket, const CString& object,
                                        const CloudCredentials& credentials, const std::vector<unsigned char>& bytes,
                                        const std::vector<std::pair<std::string, std::string>>& headers);

    // Ends running requests at once and refuses later ones (shut-down).
    void Cancel() { m_cancel = true; }
    bool IsCancelled() const { return m_cancel.load(); }

    // The process's HTTP I/O of the object store (counted starts): 0 on success.
    static int StartHttpIo();
    static void StopHttpIo();

private:
    CString m_endpoint;
    std::atomic<bool> m_cancel{false};
};
