/*
 * Sends GET requests through a shared HTTP session, either with request headers or into a file,
 * and writes byte buffers to files, creating their folders first.
 */
#include "marketdata/HttpTransfer.h"

#include <algorithm>
#include <cstdio>

#include "common/Paths.h"
#include "platform/base/FileSystem.h"

namespace {

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

CString HttpGetWithHeaders(ZolvaHttpClient* session, const std::map<std::string, std::string>& headers, CString url,
                           const std::atomic<bool>* cancel)
{
    std::vector<std::string> lines;
    for (const auto& [name, value] : headers) {
        // Empty header names are dropped as well as ones with line breaks, so every line sent has
        // the form "name: value".
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value))
            continue;
        lines.push_back(name + ": " + value);
    }
    ZolvaHttpReply reply = session->Fetch(url, lines, cancel);
    // A reply that could not be opened and an opened reply with no body both give an empty text.
    if (!reply.Opened)
        return CString();
    return ZolvaHttpClient::ReplyText(reply.Bytes);
}

void HttpGetToFile(ZolvaHttpClient* session, CString localPath, CString url, const std::atomic<bool>* cancel)
{
    ZolvaHttpReply reply = session->Fetch(url, {}, cancel);
    if (!reply.Opened)
        return;
    WriteBytesToFile(localPath, std::vector<unsigned char>(reply.Bytes.begin(), reply.Bytes.end()));
}

bool WriteBytesToFile(CString localPath, const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return false;
    // Either separator counts. With no separator, or one at index 0, no folders are created.
    int slash = std::max(localPath.ReverseFind('\\'), localPath.ReverseFind('/'));
    if (slash > 0)
        CreateDirectoryPath(localPath.Left(slash));
    FILE* file = OpenFile(localPath, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed fclose also counts as failure, since bytes still buffered are written out there.
    return std::fclose(file) == 0 && written;
}
