// Where a request for an object goes. Loopback and numeric hosts have no
// per-bucket host names, so they are addressed path-style
// (http://127.0.0.1:9000/bucket/object); named hosts take the bucket as the
// first label (http://bucket.host/object), or are the bucket's own domain
// when the CNAME flag is set.
#pragma once

#include <string>

#include "platform/cloud/CloudApi.h"

// The object name percent-encoded for a path: letters, digits, "-_.~" and '/'
// stay, every other byte becomes %XX.
WQCLOUD_API std::string CloudEncodeObjectName(const std::string& object);
// The full address, or empty when the endpoint has no host or an unknown scheme.
WQCLOUD_API std::string CloudObjectUrl(const std::string& endpoint, const std::string& bucket,
                                       const std::string& object, bool isCname);
// The signed resource: always "/bucket/object", however the address is formed.
WQCLOUD_API std::string CloudResource(const std::string& bucket, const std::string& object);
