// Inflation of one gzip stream: the quote server's compressed packets, the
// history files and the web service's bill and album payloads.
#pragma once

#include "include/DC_Records.h"

// Inflates one gzip member into out. On success out->Data holds out->Length
// bytes followed by a NUL; on failure (corrupt or truncated input) Length is 0
// and Data null. Bytes after the end of the first member are ignored. Nothing
// happens when out is null.
void Gunzip(const void* data, unsigned length, GunzipBuffer* out);
