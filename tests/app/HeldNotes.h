// The notes of a trade that the program holds, and those wqsim's web service
// holds, as the scenarios look them up.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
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

// The texts of the notes of a trade in wqsim's state (/_wqsim/state).
inline std::vector<CString> NoteTextsIn(const std::string& state, std::int64_t trade)
{
    Json::Value reply;
    std::vector<CString> texts;
    std::istringstream in(state);
    std::string errors;
    if (!Json::parseFromStream(Json::CharReaderBuilder(), in, &reply, &errors))
        return texts;
    for (const Json::Value& note : reply["data"]["notes"]) {
        if (note["contractid"].asString() != std::to_string(trade))
            continue;
        NoteInfo info;
        ReadNoteJson(CString(note["content"].asString().c_str()), info);
        texts.push_back(info.txt);
    }
    return texts;
}
