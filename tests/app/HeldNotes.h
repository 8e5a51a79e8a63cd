// The notes of a trade that the program holds, as the scenarios look them up.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/CString.h"
#include "replay/NoteJson.h"
#include "replay/OrderBackPlayManager.h"

// The ids of a trade's notes that the program holds with the given text.
inline std::vector<int> NotesWithText(std::int64_t trade, const CString& text)
{
    std::map<int, CString> held;
    COrderBackPlayManager::GetInstance().CopyNotes(trade, held);
    std::vector<int> ids;
    for (const auto& [id, encoded] : held) {
        NoteInfo note;
        ReadNoteJson(encoded, note);
        if (note.txt == text)
            ids.push_back(id);
    }
    return ids;
}
