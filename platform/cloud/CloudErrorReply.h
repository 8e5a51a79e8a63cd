// The object store answers a refused request with a small XML document:
//   <Error><Code>NoSuchKey</Code><Message>...</Message><RequestId>...</RequestId></Error>
#pragma once

#include <string>

#include "platform/cloud/CloudApi.h"

struct CloudErrorReply {
    std::string Code;
    std::string Message;
    std::string RequestId;
};

// False when the text is not such a document; members that are missing stay empty.
WQCLOUD_API bool ParseCloudErrorReply(const std::string& body, CloudErrorReply* out);
