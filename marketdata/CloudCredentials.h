// Temporary object-store credentials as the web service issues them, and the
// source the history downloads and the user-file store take them from. The
// secret and the token never leave memory: no log line, file or message
// carries them.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"

struct CloudCredentials {
    CString AccessKeyId;
    CString AccessKeySecret;
    CString SecurityToken;
    CString Expiration;  // ISO 8601 in UTC, "2018-09-03T03:00:00Z"
    // After a failed fetch: the web service's reply when it was empty or not
    // readable, with any secret in it masked, for the log.
    CString UnreadReply;
    bool Unread = false;
    // After a failed fetch: the service answered in order and refused (it
    // knows no login of this program any more).
    bool Refused = false;

    bool IsEmpty() const { return AccessKeyId.IsEmpty(); }
};

// What the credentials may do: read history, write or read the user's files.
enum class CloudGrant { History, UserWrite, UserRead };

class ICloudCredentialSource {
public:
    // One request to the web service on the calling thread. False when there
    // was no usable reply or the service refused.
    virtual bool FetchCloudCredentials(CloudGrant grant, CloudCredentials* out) = 0;

protected:
    ~ICloudCredentialSource() = default;
};

// Seconds since 1970 of the expiration text; 0 when it does not read as
// "yyyy-mm-ddThh:mm:ss" with an optional fraction and a trailing 'Z'.
std::int64_t CredentialExpirationTime(const CString& expiration);
