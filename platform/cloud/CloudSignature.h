// The object store's request signature:
//   Authorization: OSS <access key id>:<base64(HMAC-SHA1(secret, string to sign))>
//   string to sign = VERB \n Content-MD5 \n Content-Type \n Date \n
//                    + every "x-oss-" header as "name:value\n" (name in lower
//                      case, names sorted, value trimmed)
//                    + the resource "/bucket/object"
#pragma once

#include <map>
#include <string>

#include "platform/cloud/CloudApi.h"

struct CloudSignedParts {
    std::string Verb;
    std::string ContentMd5;
    std::string ContentType;
    std::string Date;
    std::map<std::string, std::string> OssHeaders;  // names in lower case
    std::string Resource;
};

WQCLOUD_API std::string CloudStringToSign(const CloudSignedParts& parts);
// base64 of the HMAC-SHA1 of the text under the secret.
WQCLOUD_API std::string CloudSign(const std::string& secret, const std::string& stringToSign);
// "OSS id:signature".
WQCLOUD_API std::string CloudAuthorization(const std::string& accessKeyId, const std::string& secret,
                                           const CloudSignedParts& parts);
// base64 of the MD5 of the bytes, the Content-MD5 header value.
WQCLOUD_API std::string CloudContentMd5(const std::string& bytes);
// "Sun, 06 Nov 1994 08:49:37 GMT" of seconds since 1970.
WQCLOUD_API std::string CloudHttpDate(long long epochSeconds);
