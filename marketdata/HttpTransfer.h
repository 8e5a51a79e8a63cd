// The centre's own requests beside the client's plain GET: one with request
// headers, one into a file, and the file writer that the downloads share.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "common/ZolvaHttpClient.h"
#include "platform/base/CString.h"

// GET with the headers, in key order; the reply in the ANSI code page, empty
// when the address could not be opened. A header whose name or value holds a
// line break is left out, so that no value can add headers of its own.
CString HttpGetWithHeaders(ZolvaHttpClient* session, const std::map<std::string, std::string>& headers, CString url,
                           const std::atomic<bool>* cancel = nullptr);

// GET the address and write the bytes to the file; nothing when it cannot be
// opened or sends no bytes.
void HttpGetToFile(ZolvaHttpClient* session, CString localPath, CString url, const std::atomic<bool>* cancel = nullptr);

// Creates the missing folders up to the last separator, then creates or
// truncates the file and writes all bytes. An empty vector writes nothing.
bool WriteBytesToFile(CString localPath, const std::vector<unsigned char>& bytes);
