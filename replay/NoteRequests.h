// The web calls that add and delete a trade's notes on the service.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "replay/NoteJson.h"
#include "replay/TradeDetail.h"

// The add request: the note's base64 JSON goes into "content", percent-encoded
// like every value of a query.
CString AddNoteUrl(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note);
CString DeleteNoteUrl(const CString& baseUrl, std::int64_t noteId);

// Sends the note synchronously; the service's new note id, or 0 when the
// reply failed. *encoded receives the base64 text that was sent.
std::int64_t SendAddNote(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note, CString* encoded);
// Sends the delete; true only when the service confirms it.
bool SendDeleteNote(const CString& baseUrl, std::int64_t noteId);
