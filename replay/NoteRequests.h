// The web calls that add and delete a trade's notes on the service.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/base/CString.h"
#include "replay/NoteJson.h"
#include "replay/TradeDetail.h"

// The add request: the note's base64 JSON goes into "content", percent-encoded
// like every value of a query.
CString AddNoteUrl(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note);
CString DeleteNoteUrl(const CString& baseUrl, std::int64_t noteId);

// Sends the note synchronously; the service's new note id, or 0 when the
// reply failed (or *cancel became true). *encoded receives the base64 text
// that was sent.
std::int64_t SendAddNote(const CString& baseUrl, const TradeDetail& trade, const NoteInfo& note, CString* encoded,
                         const std::atomic<bool>* cancel = nullptr);
// A note saved for a trade: titled with the breed's name and the trade's
// month (no length without a sound), sent, and kept under the trade's id
// with the id the service gave it (note.noteId). False when not stored.
bool SaveTradeNote(const CString& baseUrl, const TradeDetail& trade, const CString& breedName, NoteInfo& note,
                   const std::atomic<bool>* cancel = nullptr);
// Sends the delete; true only when the service confirms it.
bool SendDeleteNote(const CString& baseUrl, std::int64_t noteId);
