// The object store's XML error replies.
#include <cstdint>
#include <string>

#include "platform/cloud/CloudErrorReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CloudErrorReply reply;
    ParseCloudErrorReply(std::string(reinterpret_cast<const char*>(data), size), &reply);
    return 0;
}
