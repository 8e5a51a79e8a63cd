// One annotation of a trade, and the JSON text in which the web service and
// the bill replay manager keep it.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

struct NoteInfo {
    int soundsec = 0;           // voice length in seconds, 0 without voice
    std::int64_t noteId = 0;    // the service's id of the note
    CString title;              // breed name and month; not stored
    int stars = 0;              // 0 to 10, twice the filled stars
    CString txt;
    COLORREF color = 0;
    bool bold = false;
    bool italic = false;
    int fontsize = 0;           // tenths of a point
    CString img;                // picture object name; empty or "blank" without one
    CString sound;              // voice object name; empty without one
    std::int64_t datetime = 0;  // when the note was written
};

// The note JSON: members in a fixed order, no spaces except before the inner
// "detail" object; texts are JSON strings, so that any text reads back as it
// was written (quotes, backslashes and line breaks included).
CString WriteNoteJson(const NoteInfo& note);
// Fills the note from the base64 text of a note JSON; members that are
// missing (or a text that is no JSON) leave their fields as they were.
void ReadNoteJson(const CString& base64, NoteInfo& note);
// The base64 text of the note JSON, as the service and the manager keep it.
CString EncodeNote(const NoteInfo& note);
