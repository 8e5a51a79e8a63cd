// Inflation of one gzip stream: the quote server's compressed packets, the
// history files and the web service's bill and album payloads.
#pragma once

#include <cstddef>

#include "include/DC_Records.h"
#include "platform/base/MappedMemory.h"

// Inflates one gzip member into out. On success out->Data holds out->Length
// bytes followed by a NUL; on failure (corrupt or truncated input) Length is 0
// and Data null. Bytes after the end of the first member are ignored. Nothing
// happens when out is null.
void Gunzip(const void* data, unsigned length, GunzipBuffer* out);

// The same into out, whose storage is pages of its own once large (the
// history files: large, short-lived and inflated on worker threads, whose
// heaps would keep them). On success out holds the inflated bytes (no NUL);
// on failure it is empty and false is returned.
bool GunzipToPages(const void* data, std::size_t length, MappedVector<char>* out);
